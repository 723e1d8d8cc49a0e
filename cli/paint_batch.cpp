#include "cli/paint_batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "cli/interruption.h"
#include "cli/progress.h"
#include "cli/report.h"

namespace florwash {

// Each worker names at most one temporary at a time, the main thread too.
static_assert(kMaxNamedTemporaries >= kMaxJobs + 1);

namespace {

// The input's own file name in the directory; its extension changes only
// when --format asks for a format.
std::string OutputPath(const std::string& input, const std::filesystem::path& directory,
                       const std::optional<OutputFormat>& format) {
    std::filesystem::path output = directory / std::filesystem::path(input).filename();
    if (format) output.replace_extension(OutputFormatExtension(*format));
    return output.string();
}

// Two inputs with the same file name would overwrite each other's result.
bool OutputNamesAreDistinct(const std::vector<std::string>& inputs, const std::filesystem::path& directory,
                            const std::optional<OutputFormat>& format) {
    std::map<std::string, std::string> seen;
    for (const std::string& input : inputs) {
        const std::string output = OutputPath(input, directory, format);
        const auto [entry, added] = seen.emplace(output, input);
        if (!added) {
            ReportError("'" + entry->second + "' and '" + input + "' would both be painted into '" + output + "'");
            return false;
        }
    }
    return true;
}

// An output that is one of the inputs (the same device and inode, under any
// name or link) would be overwritten before, or while, it is read.
bool OutputsSpareTheInputs(const std::vector<std::string>& inputs, const std::filesystem::path& directory,
                           const std::optional<OutputFormat>& format) {
    std::map<std::pair<dev_t, ino_t>, std::string> inputFiles;
    for (const std::string& input : inputs) {
        struct stat file {};
        if (stat(input.c_str(), &file) == 0) inputFiles.emplace(std::pair{file.st_dev, file.st_ino}, input);
    }
    for (const std::string& input : inputs) {
        const std::string output = OutputPath(input, directory, format);
        struct stat file {};
        if (stat(output.c_str(), &file) != 0) continue;
        const auto found = inputFiles.find({file.st_dev, file.st_ino});
        if (found != inputFiles.end()) {
            std::string message = "'" + input + "' would be painted over " +
                                  (found->second == input ? "itself" : "the input '" + found->second + "'");
            // Named too when it is another spelling or a link.
            if (output != found->second) message += " as '" + output + "'";
            ReportError(message);
            return false;
        }
    }
    return true;
}

// Every output's format known and its options used, before anything is
// painted.
bool OutputsAreWritable(const std::vector<std::string>& inputs, const std::filesystem::path& directory,
                        const PictureOptions& options) {
    for (const std::string& input : inputs) {
        if (const auto problem = OutputUsageProblem(OutputPath(input, directory, options.format), options)) {
            ReportUsageError("paint", *problem);
            return false;
        }
    }
    return true;
}

// What the main thread knows of a worker, to tell when, after a signal, it
// need wait no longer.
struct WorkerState {
    // Reading, painting or encoding a file, with nothing of it written yet.
    std::atomic<bool> unwritten{false};
    std::atomic<bool> finished{false};
};

// Paints one file, telling progress how far it has got; the painting stops
// at the next row once a signal has come.
std::optional<std::string> PaintOne(const std::string& input, const std::filesystem::path& directory,
                                    const PaintChoice& choice, PaintImages& images, Progress& progress,
                                    WorkerState& state) {
    std::atomic<double> painted{0};
    state.unwritten = true;
    const auto watch = [&](double fraction) {
        progress.Advance(fraction);
        painted += fraction;
        return InterruptingSignal() == 0;
    };
    const auto warn = [&progress](const std::string& warning) { progress.Report(warning); };
    const auto beforeWriting = [&state] {
        // Cleared before the signal is looked at: a worker that goes on to
        // write after a signal has seen it.
        state.unwritten = false;
        return InterruptingSignal() == 0;
    };
    std::optional<std::string> problem;
    // An exception must not end a worker thread (and the program with it):
    // it fails this file like any other problem.
    try {
        problem = PaintFile(input, OutputPath(input, directory, choice.pictures.format), choice, images,
                            PaintHooks{warn, watch, beforeWriting});
    } catch (const std::exception& exception) {
        problem = "cannot paint '" + input + "': " + exception.what();
    }
    state.unwritten = false;
    // The rest of the file's share: what the filter did not report, and all
    // of a file that failed.
    progress.Advance(1.0 - painted.load());
    return problem;
}

// Waits for the workers to finish. After a signal it waits only for those
// writing a file (which finish putting it in place, or give it up before),
// then prints the summary and ends the process: reading, painting or
// encoding a large file would otherwise hold up the exit, and nothing of it
// has been written.
void AwaitWorkers(std::vector<WorkerState>& states, Progress& progress, const std::atomic<std::size_t>& failed) {
    constexpr std::chrono::milliseconds kPollInterval{10};
    for (;;) {
        const bool allFinished =
            std::all_of(states.begin(), states.end(), [](const WorkerState& state) { return state.finished.load(); });
        if (allFinished) return;
        const int signal = InterruptingSignal();
        if (signal != 0 && std::all_of(states.begin(), states.end(), [](const WorkerState& state) {
                return state.finished.load() || state.unwritten.load();
            })) {
            progress.Finish(failed, true);
            std::_Exit(128 + signal);
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

int PaintBatch(const std::vector<std::string>& inputs, const std::string& outputDirectory, const PaintChoice& choice,
               unsigned jobs) {
    const std::filesystem::path directory(outputDirectory);
    if (!OutputsAreWritable(inputs, directory, choice.pictures)) return kUsageErrorStatus;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (!std::filesystem::is_directory(directory)) {
        ReportError("cannot use '" + outputDirectory + "' as the output directory" +
                    (error ? ": " + error.message() : std::string()));
        return 1;
    }
    if (!OutputNamesAreDistinct(inputs, directory, choice.pictures.format) ||
        !OutputsSpareTheInputs(inputs, directory, choice.pictures.format)) {
        return 1;
    }
    // A signal stops the batch from starting files and abandons the files
    // not yet being written; nothing of theirs is put in place, and the
    // summary is still printed.
    DeferInterruption();

    Progress progress(inputs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failed{0};
    auto work = [&](WorkerState& state) {
        PaintImages images;
        for (std::size_t i = next++; i < inputs.size() && InterruptingSignal() == 0; i = next++) {
            const std::optional<std::string> problem = PaintOne(inputs[i], directory, choice, images, progress, state);
            // A file given up because of a signal has not failed: it is
            // simply not painted, like the files not started.
            if (problem && InterruptingSignal() != 0) break;
            if (problem) {
                progress.Report(*problem);
                ++failed;
            }
            progress.FileDone();
        }
        state.finished = true;
    };
    const unsigned count = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(inputs.size())));
    std::vector<WorkerState> states(count);
    std::vector<std::thread> workers;
    for (WorkerState& state : states) {
        try {
            workers.emplace_back(work, std::ref(state));
        } catch (const std::system_error&) {
            work(state);  // no thread to be had: this one paints
        }
    }
    AwaitWorkers(states, progress, failed);
    for (std::thread& worker : workers) worker.join();
    const int signal = InterruptingSignal();
    progress.Finish(failed, signal != 0);
    if (signal != 0) return 128 + signal;
    return failed == 0 ? 0 : 1;
}

}  // namespace florwash
