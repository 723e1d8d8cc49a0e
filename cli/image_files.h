#pragma once

#include <optional>
#include <string>

#include "bitmap/bmp_image.h"

namespace florwash {

// Reading and writing the commands' image files. A problem comes back as the
// one-line "cannot read" or "cannot write" message naming the file and the
// reason; the Or-Report forms print it and return false, and the command then
// exits with status 1.

// "is a directory" for a directory, nothing for anything else. A directory
// opens for reading on Linux and then reads as an empty file, which the
// loader would call a truncated header.
std::optional<std::string> DirectoryReason(const std::string& path);

std::optional<std::string> LoadProblem(BMPImage& image, const std::string& path);
// Saves through WriteOutput, so a failure leaves no partial file and keeps
// any earlier one.
std::optional<std::string> SaveProblem(BMPImage& image, const std::string& path);

bool LoadOrReport(BMPImage& image, const std::string& path);
bool SaveOrReport(BMPImage& image, const std::string& path);

}  // namespace florwash
