// florwash: the BMP paint filter and BMP tools from the shell.

#include <cstdio>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/report.h"

using namespace florwash;

#if !defined(FLORWASH_VERSION) || !defined(FLORWASH_MODULE_NAME) || !defined(FLORWASH_MODULE_VERSION)
#error "FLORWASH_VERSION, FLORWASH_MODULE_NAME and FLORWASH_MODULE_VERSION must be defined by the build"
#endif

namespace {

// Exit statuses, also listed in --help.
constexpr int kUsageError = 2;

constexpr const char* kExitStatusFooter =
    "Exit status:\n"
    "  0      success\n"
    "  1      a file could not be read or written\n"
    "  2      usage error (unknown command or option, bad or missing value)\n"
    "  128+N  stopped by signal N (130 for Ctrl-C); no partial file is left";

// The parser's message, except where it leaves the user guessing: an unknown
// command or option is named, and a missing command says which there are.
std::string UsageMessage(CLI::App& app, const CLI::ParseError& error) {
    const std::vector<std::string> unexpected = app.remaining(true);
    const bool commandChosen = !app.get_subcommands().empty();
    if (unexpected.empty()) {
        return commandChosen ? error.what() : "a command is required: paint, convert, info or resize";
    }
    const std::string& first = unexpected.front();
    if (first.size() > 1 && first.front() == '-') return "unknown option '" + first + "'";
    return (commandChosen ? "unexpected argument '" : "unknown command '") + first + "'";
}

}  // namespace

int main(int argc, char** argv) {
    PrepareOutput();
    try {
        CLI::App app{"Paint BMP files with a neighbourhood filter, and inspect and convert them.", "florwash"};
        app.set_version_flag("--version", "florwash " FLORWASH_VERSION
                                          "\n"
                                          "module " FLORWASH_MODULE_NAME " " FLORWASH_MODULE_VERSION);
        app.require_subcommand(1);
        app.footer(kExitStatusFooter);
        int exitCode = 0;
        AddPaintCommand(app, exitCode);
        AddConvertCommand(app, exitCode);
        AddInfoCommand(app, exitCode);
        AddResizeCommand(app, exitCode);
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& error) {
            // --help and --version arrive this way too, with status 0.
            if (error.get_exit_code() == 0) return app.exit(error);
            ReportError(UsageMessage(app, error) + " (see florwash --help)");
            return kUsageError;
        }
        return exitCode;
    } catch (const std::exception& error) {
        ReportError(error.what());
        return 1;
    }
}
