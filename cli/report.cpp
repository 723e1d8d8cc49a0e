/*
 * Builds the program's one-line messages. ReportError prints to standard error with the program's
 * prefix; ReportUsageError adds where to read more and returns the usage status; the other three
 * only build strings for a caller to report.
 */
#include "cli/report.h"

#include <cstdio>

namespace florwash {

void ReportError(const std::string& message) { std::fprintf(stderr, "florwash: %s\n", message.c_str()); }

int ReportUsageError(const std::string& command, const std::string& problem) {
    ReportError(problem + " (see florwash " + (command.empty() ? "" : command + " ") + "--help)");
    return kUsageErrorStatus;
}

std::string CannotRead(const std::string& path, const std::string& reason) {
    return "cannot read '" + path + "': " + reason;
}

std::string Warning(const std::string& path, const std::string& what) { return "warning: '" + path + "': " + what; }

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return "cannot write '" + path + "': " + reason;
}

}  // namespace florwash
