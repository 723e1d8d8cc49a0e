#pragma once

// The generated files of tests/fixtures/suite (see make_suite.py there):
// the manifest, and comparing a decoded image with a reference decoder's
// RGBA pixels.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/bmp_decoder.h"

namespace florwash {

struct SuiteFile {
    std::string name;
    std::string verdict;    // "ok" or the DecodeError's name
    std::string reference;  // "magick", "pillow" or "-"
    int tolerance = 0;      // the largest channel difference allowed
};

std::filesystem::path SuiteDirectory();
std::vector<SuiteFile> ReadSuiteManifest();

// The DecodeError's name as the manifest writes it ("ok" for None).
std::string VerdictName(DecodeError error);

struct PixelComparison {
    bool sameSize = false;
    std::int64_t differing = 0;  // pixels whose compared channels differ
    int largestDifference = 0;
};

// Red, green and blue of every pixel, and alpha when the file declares it
// (readers give opaque alpha to files without it; this library gives 0).
PixelComparison CompareWithReference(const BMPImage& image, bool alphaDeclared, const std::vector<std::uint8_t>& rgba);

}  // namespace florwash
