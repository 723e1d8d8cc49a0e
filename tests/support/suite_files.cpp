/*
 * Locates the generated suite fixtures under a directory fixed at build time, parses their
 * tab-separated manifest into one entry per file, and compares a decoded image with a reference
 * decoder's RGBA bytes. The comparison counts the pixels that differ and records the largest
 * channel difference.
 */
#include "support/suite_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace florwash {

std::filesystem::path SuiteDirectory() { return std::filesystem::path(FLORWASH_FIXTURES) / "suite"; }

std::vector<SuiteFile> ReadSuiteManifest() {
    std::vector<SuiteFile> files;
    // If the manifest cannot be opened, the result is an empty list.
    std::ifstream in(SuiteDirectory() / "suite.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        SuiteFile file;
        std::getline(fields, file.name, '\t');
        std::getline(fields, file.verdict, '\t');
        std::getline(fields, file.reference, '\t');
        // A missing or non-numeric tolerance leaves 0.
        fields >> file.tolerance;
        files.push_back(file);
    }
    return files;
}

std::string VerdictName(DecodeError error) {
    switch (error) {
        case DecodeError::None:
            return "ok";
        case DecodeError::UnsupportedCompression:
            return "UnsupportedCompression";
        case DecodeError::UnsupportedBitDepth:
            return "UnsupportedBitDepth";
        case DecodeError::OverlappingMasks:
            return "OverlappingMasks";
        default:
            // Any other error is written as its numeric value, for example "error 7".
            return "error " + std::to_string(static_cast<int>(error));
    }
}

PixelComparison CompareWithReference(const BMPImage& image, bool alphaDeclared, const std::vector<std::uint8_t>& rgba) {
    PixelComparison result;
    // Four bytes per pixel. On a size mismatch, the counts stay 0 and no pixel is read.
    result.sameSize = rgba.size() == std::size_t{4} * static_cast<std::size_t>(image.Width()) *
                                         static_cast<std::size_t>(image.Height());
    if (!result.sameSize) return result;
    std::size_t at = 0;
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column, at += 4) {
            const Pixel p = image.Row(row)[column];
            int difference = std::max(
                {std::abs(p.Red - rgba[at]), std::abs(p.Green - rgba[at + 1]), std::abs(p.Blue - rgba[at + 2])});
            if (alphaDeclared) difference = std::max(difference, std::abs(p.Alpha - rgba[at + 3]));
            // A pixel counts once no matter how many of its channels differ.
            if (difference > 0) ++result.differing;
            result.largestDifference = std::max(result.largestDifference, difference);
        }
    }
    return result;
}

}  // namespace florwash
