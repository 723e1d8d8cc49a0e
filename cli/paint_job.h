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

// Told what fraction of the current file's pixels has just been painted;
// called from the painting threads, first with 0 once the file is read.
// Returning false stops the file there (it then fails, and nothing is
// written). The module's filter reports the whole file at once, at the end.
using PaintWatch = std::function<bool(double fileFraction)>;

// The two images of a paint run. A worker that paints many files keeps one
// pair, so files of one size reuse the same memory.
struct PaintImages {
    BMPImage source;
    BMPImage destination;
};

// Paints input into output (written so that nothing partial is ever left),
// through images. Empty on success; otherwise the one-line message for the
// user, naming the file and the reason. A warning that is no failure (pixel
// data ending early) goes to warn.
std::optional<std::string> PaintFile(const std::string& input, const std::string& output, const PaintChoice& choice,
                                     PaintImages& images, const std::function<void(const std::string&)>& warn,
                                     const PaintWatch& watch = PaintWatch());

}  // namespace florwash
