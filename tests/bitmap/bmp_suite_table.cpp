// Prints the generated suite as a table: for each file, what DecodeBMP gives,
// and whether ImageMagick's and Pillow's pixels (made by make_suite.py) agree
// with it. Run: build/tests/bmp_suite_table > table.md

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/bmp_bytes.h"
#include "support/suite_files.h"

using namespace florwash;

namespace {

// Returns "refused" when the reference has no pixel file, and "decoded" when a reference exists
// but DecodeBMP failed. Otherwise it compares pixels, honouring whether the file declared alpha,
// and reports the count and largest difference.
std::string Agreement(const BMPImage& image, const DecodeStatus& status, const std::filesystem::path& rgba) {
    if (!std::filesystem::exists(rgba)) return "refused";
    if (!status.ok()) return "decoded";
    const PixelComparison comparison = CompareWithReference(image, status.alphaDeclared, ReadBytes(rgba));
    if (!comparison.sameSize) return "other size";
    if (comparison.differing == 0) return "same";
    return std::to_string(comparison.differing) + " px differ (up to " + std::to_string(comparison.largestDifference) +
           ")";
}

}  // namespace

int main() {
    std::printf("| file | DecodeBMP | ImageMagick | Pillow |\n|---|---|---|---|\n");
    // Each manifest entry gives one Markdown table row on standard output.
    for (const SuiteFile& file : ReadSuiteManifest()) {
        const std::filesystem::path base = SuiteDirectory() / file.name;
        const Bytes bytes = ReadBytes(base.string() + ".bmp");
        BMPImage image;
        const DecodeStatus status = DecodeBMP(bytes, image);
        const BmpDescription description = InspectBMP(bytes).description;
        // A successful decode is described by InspectBMP's header kind, bit depth and compression
        // name, and a failed one by its error description.
        std::string ours = status.ok() ? std::string(HeaderKindName(description.headerKind)) + ", " +
                                             std::to_string(description.bitsPerPixel) + " bits, " +
                                             std::string(description.compressionName)
                                       : status.Describe();
        // A truncated file can still decode successfully, so the count of pixels it lacked is
        // added to the cell.
        if (status.ok() && status.truncated()) ours += "; " + std::to_string(status.missingPixels) + " px missing";
        std::printf("| %s | %s | %s | %s |\n", file.name.c_str(), ours.c_str(),
                    Agreement(image, status, base.string() + ".magick.rgba").c_str(),
                    Agreement(image, status, base.string() + ".pillow.rgba").c_str());
    }
    return 0;
}
