#pragma once

#include <string>
#include <vector>

#include "cli/paint_job.h"

// The most files painted at once (--jobs).
constexpr unsigned kMaxJobs = 1024;

namespace florwash {

// Paints every input into outputDirectory under its own file name, with jobs
// worker threads across files (each file is painted on one thread). A file
// that fails is reported by name and reason and the others go on. An output
// that would be one of the inputs, or two inputs sharing an output name, are
// refused before anything is written. Returns 0 when every file was painted,
// 1 otherwise, and 128 + the signal number when a signal stopped the batch.
int PaintBatch(const std::vector<std::string>& inputs, const std::string& outputDirectory, const PaintChoice& choice,
               unsigned jobs);

}  // namespace florwash
