#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bitmap/bmp_image.h"
#include "cli/image_files.h"

namespace florwash {

// Which filter a paint run uses: the module's own (no options given), or the
// oil-paint effect with a radius and a number of intensity levels, painted on
// threads threads.
struct PaintChoice {
    std::optional<int> radius;
    std::optional<int> levels;
    int threads = 1;
    PictureOptions pictures;  // how files are read and written

    bool UsesModuleFilter() const { return !radius && !levels; }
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
// user, naming the file and the reason. A warning that is no failure (pixel
// data ending early) goes to warn.
std::optional<std::string> PaintFile(const std::string& input, const std::string& output, const PaintChoice& choice,
                                     PaintImages& images, const std::function<void(const std::string&)>& warn);

}  // namespace florwash
