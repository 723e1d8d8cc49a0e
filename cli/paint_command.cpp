// florwash paint: the oil-paint effect, or with --module the module's own
// filter byte for byte, on one file (IN OUT) or many (--output-dir DIR
// FILE...).

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/paint_batch.h"
#include "cli/paint_job.h"
#include "cli/report.h"
#include "cli/whole_number.h"
#include "effects/oil_paint.h"

namespace florwash {

namespace {

// hardware_concurrency() may return 0 when the core count is unknown, so max keeps every default
// built from this at least 1.
unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Filled in by the parser. An empty optional means the option was not given, so RunPaint can pick
// a different default for one file than for a batch. An empty outputDirectory means one-file mode.
struct PaintOptions {
    std::vector<std::string> files;
    std::string outputDirectory;
    bool module = false;
    std::optional<int> radius;
    std::optional<int> levels;
    std::optional<int> threads;
    std::optional<unsigned> jobs;
    PictureOptions pictures;
};

// The combinations the parser cannot check; empty when there is none.
std::optional<std::string> UsageProblem(const PaintOptions& options) {
    // The mode depends only on --output-dir. For example, "paint a.bmp b.png" has two files and no
    // directory, so it is one-file mode.
    const bool batch = !options.outputDirectory.empty();
    if (batch && options.files.empty()) return "paint --output-dir needs the files to paint";
    if (!batch && options.files.size() != 2) {
        return "paint needs IN and OUT, or --output-dir DIR and the files to paint";
    }
    if (options.jobs && !batch) return "--jobs is for batches painted with --output-dir";
    // radius, levels and threads are still unset here, since defaults are filled in only later in
    // RunPaint, so only values the user gave trigger this refusal.
    if (options.module && (options.radius || options.levels || options.threads)) {
        return "--module paints with the module's own filter, which takes no --radius, --levels or --threads";
    }
    // Only OUT is checked here. A batch checks each of its output paths later, inside PaintBatch,
    // before anything is painted.
    if (!batch) return OutputUsageProblem(options.files[1], options.pictures);
    return std::nullopt;
}

int RunPaint(const PaintOptions& options) {
    // ReportUsageError's return value is the exit status.
    if (const auto problem = UsageProblem(options)) return ReportUsageError("paint", *problem);
    PaintChoice choice;
    choice.module = options.module;
    choice.radius = options.radius.value_or(kDefaultPaintRadius);
    choice.levels = options.levels.value_or(kDefaultPaintLevels);
    choice.pictures = options.pictures;
    // One file takes every core; a batch spreads its files over the workers,
    // each painting on one thread unless told otherwise.
    if (!options.outputDirectory.empty()) {
        choice.threads = options.threads.value_or(1);
        // PaintBatch clamps jobs to the number of files, so the default of all cores with three
        // files starts three workers.
        return PaintBatch(options.files, options.outputDirectory, choice, options.jobs.value_or(Cores()));
    }
    // With 8 cores and no --threads, the file is painted on 8 threads. The count never exceeds
    // kMaxPaintThreads, the upper bound --threads itself accepts.
    choice.threads = options.threads.value_or(static_cast<int>(std::min<unsigned>(Cores(), kMaxPaintThreads)));
    PaintImages images;
    if (const auto problem =
            PaintFile(options.files[0], options.files[1], choice, images, PaintHooks{ReportError, {}, {}})) {
        ReportError(*problem);
        return 1;
    }
    return 0;
}

}  // namespace

void AddPaintCommand(CLI::App& app, int& exitCode) {
    // Shared so the callback below keeps the options alive after this function returns. The parser
    // writes into the same object the callback reads.
    auto options = std::make_shared<PaintOptions>();
    CLI::App* command = app.add_subcommand(
        "paint", "Paint BMP, PNG or JPEG pictures with the oil-paint effect into BMP, PNG or JPEG files");
    // Before the exit statuses, which every command's help ends with.
    command->footer([] {
        // Built when help is shown, from the same constants the defaults use.
        return "Usage:\n"
               "  florwash paint [OPTIONS] IN OUT\n"
               "  florwash paint [OPTIONS] --output-dir DIR FILE...\n"
               "\n"
               "Without options, paint gives the oil-paint effect with radius " +
               std::to_string(kDefaultPaintRadius) + " and " + std::to_string(kDefaultPaintLevels) +
               " levels. --module gives exactly\n"
               "the bytes the module's BMPFlorwash writes.\n";
    });
    command
        ->add_option("FILE", options->files,
                     "IN and OUT (- for standard input or output), or with --output-dir the files to paint")
        ->type_name("");
    command
        ->add_option(
            "-r,--radius", options->radius,
            "Oil-paint window radius, 1 to 50 (default " + std::to_string(kDefaultPaintRadius) + "); larger is broader")
        ->check(WholeNumberIn(kMinPaintRadius, kMaxPaintRadius))
        ->type_name("R");
    command
        ->add_option("-l,--levels", options->levels,
                     "Oil-paint intensity levels, 2 to 256 (default " + std::to_string(kDefaultPaintLevels) +
                         "); fewer give flatter patches")
        ->check(WholeNumberIn(kMinPaintLevels, kMaxPaintLevels))
        ->type_name("L");
    command
        ->add_option("--threads", options->threads,
                     "Threads painting one file, 1 to 256 (default: the cores for one file, 1 per file in a batch)")
        ->check(WholeNumberIn(1, kMaxPaintThreads))
        ->type_name("N");
    command->add_flag("--module", options->module,
                      "Paint with the module's filter (an 11 x 11 mean), byte for byte what BMPFlorwash writes");
    command->add_option("--output-dir", options->outputDirectory, "Paint every FILE into DIR under its own name")
        ->type_name("DIR");
    // The upper bound matches the static_assert in the batch code, which needs a named temporary
    // for each worker plus the main thread.
    command->add_option("-j,--jobs", options->jobs, "Files painted at once with --output-dir (default: the cores)")
        ->check(WholeNumberIn(1, kMaxJobs))
        ->type_name("N");
    AddPictureOptions(*command, options->pictures);
    // Runs after parsing succeeds. exitCode is captured by reference, so the caller's variable
    // must outlive parsing.
    command->callback([options, &exitCode] { exitCode = RunPaint(*options); });
}

}  // namespace florwash
