// florwash info FILE...: what the headers of each file say, whether the tool
// reads it and whether the module loads it, as an aligned block for people or
// one JSON object per line. Only headers are read: no pixel is allocated.

#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "cli/commands.h"
#include "cli/file_facts.h"
#include "cli/json_object.h"
#include "cli/report.h"
#include "cli/utf8_text.h"

namespace florwash {

namespace {

struct InfoOptions {
    std::vector<std::string> files;
    bool json = false;
};

void PrintBlock(const FileFacts& file) {
    std::printf("%s\n", file.path.c_str());
    auto row = [](const std::string& label, const std::string& text) {
        // Labels padded to the longest, "palette entries".
        std::printf("  %-16s %s\n", label.c_str(), text.c_str());
    };
    for (const Fact& fact : file.facts) {
        if (!fact.label.empty()) row(fact.label, fact.text);
    }
    row("reads", file.reads ? (file.reason.empty() ? "yes" : "yes, but " + file.reason) : "no: " + file.reason);
}

}  // namespace

std::string FileFactsJson(const FileFacts& file) {
    JsonObject object;
    object.AddString("path", file.path);
    // A name that is not UTF-8 reaches JSON with U+FFFD in place of its odd
    // bytes; the exact bytes go alongside, for scripts that must open it.
    if (!IsValidUtf8(file.path)) {
        object.AddString("path_hex", HexBytes(file.path));
    }
    for (const Fact& fact : file.facts) {
        if (fact.key.empty()) continue;
        if (const auto* text = std::get_if<std::string>(&fact.value)) object.AddString(fact.key, *text);
        if (const auto* number = std::get_if<std::int64_t>(&fact.value)) object.AddNumber(fact.key, *number);
        if (const auto* flag = std::get_if<bool>(&fact.value)) object.AddBool(fact.key, *flag);
    }
    object.AddBool("reads", file.reads);
    if (!file.reason.empty()) object.AddString(file.reads ? "warning" : "read_reason", file.reason);
    // The keys of earlier versions, which say the same.
    object.AddBool("loads", file.reads);
    if (!file.reads) object.AddString("reason", file.reason);
    return object.Text();
}

namespace {

int RunInfo(const InfoOptions& options) {
    if (options.files.empty()) return ReportUsageError("info", "info needs at least one FILE");
    int exitCode = 0;
    bool first = true;
    for (const std::string& path : options.files) {
        const FileFacts facts = GatherFileFacts(path);
        if (options.json) {
            std::printf("%s\n", FileFactsJson(facts).c_str());
        } else {
            if (!first) std::printf("\n");
            PrintBlock(facts);
        }
        first = false;
        if (!facts.reads) exitCode = 1;
    }
    return exitCode;
}

}  // namespace

void AddInfoCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<InfoOptions>();
    CLI::App* command = app.add_subcommand(
        "info", "Read BMP, PNG and JPEG files and print what their headers say and whether they can be read");
    command->add_option("FILE", options->files, "Files to describe (- for standard input)")->type_name("");
    command->add_flag("--json", options->json, "One JSON object per line per file");
    command->callback([options, &exitCode] { exitCode = RunInfo(*options); });
}

}  // namespace florwash
