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

// Also at the end of every command's help.
constexpr const char* kExitStatusFooter =
    "Exit status:\n"
    "  0      success\n"
    "  1      a file could not be read or written\n"
    "  2      usage error (unknown command or option, bad or missing value, output format unknown,\n"
    "         a picture for a terminal)\n"
    "  128+N  stopped by signal N (130 for Ctrl-C); no partial file is left";

// The option a parser message is about: its first word that starts with a
// dash, up to a colon or a space; empty when there is none.
std::string OptionNamed(const std::string& message) {
    const auto start = message.rfind("--", 0) == 0 ? 0 : message.find(" -");
    if (start == std::string::npos) return std::string();
    const auto from = message[start] == ' ' ? start + 1 : start;
    return message.substr(from, message.find_first_of(": ", from) - from);
}

// The parser's refusal in the tool's words, naming the option: a value
// missing, a value a check refused ("NAME: must be ..." from the checks in
// whole_number.h and --format's), a flag given a value.
std::string ParseProblem(const CLI::ParseError& error) {
    const std::string message = error.what();
    const std::string option = OptionNamed(message);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        return option + (message.find("flag override") != std::string::npos ? " takes no value" : " needs a value");
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr && message.rfind(option + ": must be", 0) == 0) {
        return option + message.substr(option.size() + 1);
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr ||
        dynamic_cast<const CLI::RequiresError*>(&error) != nullptr) {
        return message;  // "--a excludes --b", "--a requires --b"
    }
    return option.empty() ? "bad arguments" : "bad value for " + option;
}

// Reports what the parser refused, naming the command when one was chosen.
int ReportParseError(CLI::App& app, const CLI::ParseError& error) {
    const std::vector<std::string> unexpected = app.remaining(true);
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    const std::string command = chosen.empty() ? "" : chosen.front()->get_name();
    if (unexpected.empty()) {
        return ReportUsageError(
            command, chosen.empty() ? "florwash needs a command: paint, convert, info or resize" : ParseProblem(error));
    }
    const std::string& first = unexpected.front();
    if (first.size() > 1 && first.front() == '-') return ReportUsageError(command, "unknown option '" + first + "'");
    return ReportUsageError(command, (chosen.empty() ? "unknown command '" : "unexpected argument '") + first + "'");
}

}  // namespace

int main(int argc, char** argv) {
    PrepareOutput();
    try {
        CLI::App app{
            "Paint pictures with the oil-paint effect or the module's filter, and inspect, convert and resize "
            "BMP, PNG and JPEG files.",
            "florwash"};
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
            return ReportParseError(app, error);
        }
        return exitCode;
    } catch (const std::exception& error) {
        ReportError(error.what());
        return 1;
    }
}
