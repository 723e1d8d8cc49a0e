#pragma once

#include <string>

namespace florwash {

// One line on standard error, prefixed with the program's name.
void ReportError(const std::string& message);

// The exit status of a usage error: an unknown command or option, a bad or
// missing value, an output format that cannot be told.
inline constexpr int kUsageErrorStatus = 2;

// Reports a usage problem of command ("paint"; empty for none chosen) with
// where to read more, and returns kUsageErrorStatus.
int ReportUsageError(const std::string& command, const std::string& problem);

// "cannot read 'path': reason" and "cannot write 'path': reason".
std::string CannotRead(const std::string& path, const std::string& reason);
std::string CannotWrite(const std::string& path, const std::string& reason);
// "warning: 'path': what", for what went wrong without failing the file.
std::string Warning(const std::string& path, const std::string& what);

}  // namespace florwash
