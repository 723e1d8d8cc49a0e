#pragma once

// The module's loader as it was first written: one field, one palette entry,
// one row at a time through a C stream, with nothing shared with the library's
// reader but the image's public operations. The differential tests hold the
// library's exact profile (and so Load) to it, quirks included.

#include <cstdint>
#include <filesystem>

#include "bitmap/bmp_image.h"

namespace florwash {

enum class ReferenceVerdict { Loaded, CannotOpen, NotBmp, Refused };

struct ReferenceResult {
    ReferenceVerdict verdict = ReferenceVerdict::Loaded;
    // The resolution the image holds afterwards; only a file whose headers
    // were read sets it.
    bool resolutionSet = false;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
};

// Loads path into image as the first loader did. image is left as that loader
// left it, except for the resolution, which the result carries.
ReferenceResult ReferenceLoad(const std::filesystem::path& path, BMPImage& image);

}  // namespace florwash
