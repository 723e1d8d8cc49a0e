/*
 * Draws a batch's progress on standard error under one mutex: each public call takes the lock, so
 * the bar and messages from painting threads never interleave. The constructor draws the bar at
 * once. Advance adds fractions of files and redraws at most once per kRedrawInterval. FileDone and
 * Report redraw at once, and Report first erases the bar so that its line prints above it. Off a
 * terminal, DrawBar and ClearBar print nothing.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace florwash {

namespace {

// Rows are painted far more often than a terminal can show.
constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

Progress::Progress(std::size_t totalFiles)
    : total(totalFiles), terminal(isatty(STDERR_FILENO) == 1), start(std::chrono::steady_clock::now()) {
    std::lock_guard<std::mutex> guard(lock);
    DrawBar();
}

double Progress::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Progress::ClearBar() {
    if (terminal) std::fputs("\r\033[K", stderr);
}

void Progress::DrawBar() {
    if (!terminal) return;
    constexpr int kBarWidth = 30;
    // With a total of 0 the bar shows full instead of dividing by zero. The share is clamped
    // because painted may drift past total. For example, 3 of 10 files gives 0.3, which fills 9 of
    // the 30 cells.
    const double share = total == 0 ? 1.0 : std::clamp(painted / static_cast<double>(total), 0.0, 1.0);
    const int filled = static_cast<int>(kBarWidth * share);
    const double elapsed = Elapsed();
    // %.*s prints the first `filled` characters of the 30 '=' literal, which must stay kBarWidth
    // long, and %*s pads the rest with spaces.
    std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu files, %.1f s elapsed", filled,
                 "==============================", kBarWidth - filled, "", done, total, elapsed);
    // The first rows of the first files say too little of the rest.
    constexpr double kShareForEstimate = 0.02;
    // The time left scales the time elapsed by the share still unpainted: 20 s at a share of 0.25
    // gives 20 / 0.25 × 0.75 = 60 s.
    if (share >= kShareForEstimate) std::fprintf(stderr, ", about %.1f s left", elapsed / share * (1 - share));
    std::fputs("\033[K", stderr);
    std::fflush(stderr);
    drawn = std::chrono::steady_clock::now();
}

void Progress::Report(const std::string& message) {
    std::lock_guard<std::mutex> guard(lock);
    ClearBar();
    std::fprintf(stderr, "florwash: %s\n", message.c_str());
    DrawBar();
}

void Progress::Advance(double files) {
    std::lock_guard<std::mutex> guard(lock);
    painted += files;
    if (std::chrono::steady_clock::now() - drawn >= kRedrawInterval) DrawBar();
}

void Progress::FileDone() {
    std::lock_guard<std::mutex> guard(lock);
    ++done;
    DrawBar();
}

void Progress::Finish(std::size_t failed, bool interrupted) {
    std::lock_guard<std::mutex> guard(lock);
    ClearBar();
    std::fprintf(stderr, "painted %zu of %zu files in %.1f s", done - failed, total, Elapsed());
    if (failed > 0) std::fprintf(stderr, " (%zu failed)", failed);
    if (interrupted) std::fputs(", interrupted", stderr);
    std::fputs("\n", stderr);
}

}  // namespace florwash
