#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bitmap/bmp_image.h"
#include "cli/image_files.h"

namespace florwash {

// The oil-paint effect's settings when none are given: chosen to look
// painted on a photograph of a few megapixels, flat patches of colour with
// their edges kept, rather than blurred.
inline constexpr int kDefaultPaintRadius = 4;
inline constexpr int kDefaultPaintLevels = 24;

// Which filter a paint run uses: the oil-paint effect with a radius and a
// number of intensity levels, painted on threads threads, or the module's
// own filter, byte for byte.
struct PaintChoice {
    bool module = false;
    int radius = kDefaultPaintRadius;
    int levels = kDefaultPaintLevels;
    int threads = 1;
    PictureOptions pictures;  // how files are read and written
};

// How a caller follows the painting of one file and stops it.
struct PaintHooks {
    // A warning that is no failure (pixel data ending early).
    std::function<void(const std::string&)> warn;
    // Told what fraction of the file's pixels has just been painted, from
    // the painting threads. Returning false stops the painting; the file then
    // fails and nothing is written. The module's filter reports the whole
    // file at once, at the end. None: paint to the end.
    std::function<bool(double fileFraction)> painted;
    // Asked once the output is encoded in memory (a BMP file is encoded as
    // it is written), just before anything is written: false writes nothing
    // and fails the file. Until then a run may stop without harm. None: write.
    std::function<bool()> beforeWriting;
};

// The two images of a paint run. A worker that paints many files keeps one
// pair, so files of one size reuse the same memory.
struct PaintImages {
    BMPImage source;
    BMPImage destination;
};

// A declared alpha survives painting: the filters write colours only, so
// the source's Alpha bytes are copied into the painted image of its size.
void CarryAlpha(const BMPImage& source, BMPImage& destination);

// Paints input into output (written so that nothing partial is ever left),
// through images. Empty on success; otherwise the one-line message for the
// user, naming the file and the reason.
std::optional<std::string> PaintFile(const std::string& input, const std::string& output, const PaintChoice& choice,
                                     PaintImages& images, const PaintHooks& hooks);

}  // namespace florwash
