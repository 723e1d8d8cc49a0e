#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bitmap/bmp_image.h"
#include "bitmap/utilities/resize_filtered.h"

namespace florwash {

// A resize filter by name, as `florwash resize --filter` and the Python
// package take it.
struct ResizeFilterName {
    std::optional<ResizeFilter> filter;  // none for bilinear: Resample's sampling
    std::string problem;                 // for a name that is no filter, e.g. "must be ..., not 'cubic'"
};

// lanczos, mitchell, box or bilinear, in any case.
ResizeFilterName ParseResizeFilter(const std::string& name);

// Every core, within what ResizeFiltered takes; the bytes are the same for any
// count.
std::int32_t ResizeThreads();

// Rescales image to width x height, which must be what ResampleSize gives
// for mode and value. With a filter, through ResizeFiltered; without
// (bilinear), through Resample, which works the size out from mode and value
// itself. alphaDeclared keeps Alpha: filtered with the colours, or resampled
// as a colour of its own. False, changing nothing, where those do.
bool ResizePicture(BMPImage& image, std::int64_t width, std::int64_t height, char mode, std::int32_t value,
                   std::optional<ResizeFilter> filter, bool alphaDeclared);

}  // namespace florwash
