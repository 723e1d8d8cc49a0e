// florwash paint: the module's paint filter, or with --radius/--levels the
// oil-paint effect, on one file (IN OUT) or many (--output-dir DIR FILE...).
// Without options the output holds exactly the bytes the module's export
// writes for every source that loads.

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

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

struct PaintOptions {
    std::vector<std::string> files;
    std::string outputDirectory;
    PaintChoice choice;
    std::optional<int> threads;
    unsigned jobs = Cores();
};

int RunPaint(PaintOptions options) {
    // One file takes every core; a batch spreads its files over the workers,
    // each painting on one thread unless told otherwise.
    if (!options.outputDirectory.empty()) {
        options.choice.threads = options.threads.value_or(1);
        return PaintBatch(options.files, options.outputDirectory, options.choice, options.jobs);
    }
    options.choice.threads = options.threads.value_or(static_cast<int>(std::min<unsigned>(Cores(), kMaxPaintThreads)));
    if (options.files.size() != 2) {
        ReportError("paint takes IN and OUT, or --output-dir DIR and the files to paint (see florwash paint --help)");
        return 2;
    }
    PaintImages images;
    if (const auto problem = PaintFile(options.files[0], options.files[1], options.choice, images, ReportError)) {
        ReportError(*problem);
        return 1;
    }
    return 0;
}

}  // namespace

void AddPaintCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<PaintOptions>();
    CLI::App* command = app.add_subcommand("paint", "Paint BMP files and write 24-bit BMP files");
    command->footer(
        "Usage:\n  florwash paint [--radius R] [--levels L] [--threads N] IN OUT\n"
        "  florwash paint [--radius R] [--levels L] [--jobs N] --output-dir DIR FILE...");
    command
        ->add_option("files", options->files,
                     "IN and OUT (- for standard output), or with --output-dir the files to paint")
        ->required()
        ->type_name("FILE");
    command->add_option("--radius", options->choice.radius, "Oil-paint window radius (default 5)")
        ->check(WholeNumber())
        ->check(CLI::Range(kMinPaintRadius, kMaxPaintRadius));
    command->add_option("--levels", options->choice.levels, "Oil-paint intensity levels (default 256)")
        ->check(WholeNumber())
        ->check(CLI::Range(kMinPaintLevels, kMaxPaintLevels));
    command
        ->add_option("--threads", options->threads,
                     "Threads painting one file with the oil-paint effect (default: cores for one file, "
                     "1 per file with --output-dir)")
        ->check(WholeNumber())
        ->check(CLI::Range(1, kMaxPaintThreads));
    CLI::Option* outputDirectory =
        command->add_option("--output-dir", options->outputDirectory, "Paint every FILE into DIR under its own name")
            ->type_name("DIR");
    command->add_option("--jobs", options->jobs, "Files painted at once with --output-dir (default: cores)")
        ->check(WholeNumber())
        ->check(CLI::Range(1u, kMaxJobs))
        ->needs(outputDirectory);
    AddPictureOptions(*command, options->choice.pictures);
    command->callback([options, &exitCode] { exitCode = RunPaint(*options); });
}

}  // namespace florwash
