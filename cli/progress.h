#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace florwash {

// Progress of a batch on standard error. On a terminal: a bar drawn at once
// and redrawn in place as rows are painted, with files done / total, time
// elapsed and an estimate of the time left, and messages printed above it.
// Elsewhere: only the messages and one summary line at the end. Safe to call
// from several threads.
class Progress {
public:
    explicit Progress(std::size_t total);

    void Report(const std::string& message);  // one line, e.g. a failed file
    // A part of one file, as a fraction of it, is painted; the parts of a
    // file add up to 1 by the time it is done.
    void Advance(double files);
    void FileDone();  // painted or failed
    // The summary: files painted (done less failed) of the total.
    void Finish(std::size_t failed, bool interrupted);

private:
    double Elapsed() const;
    void DrawBar();
    void ClearBar();

    std::mutex lock;
    const std::size_t total;
    std::size_t done = 0;
    double painted = 0;  // files, counting the parts of those in progress
    const bool terminal;
    const std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point drawn;
};

}  // namespace florwash
