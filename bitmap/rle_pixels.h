#pragma once

// RLE8 and RLE4 pixel data.

#include <cstdint>
#include <span>

namespace florwash {

class BMPImage;

struct RlePixelsResult {
    std::int32_t missingRows = 0;    // rows with at least one missing pixel
    std::int64_t missingPixels = 0;  // pixels the data ended before
    std::int64_t droppedPixels = 0;  // pixels of runs cut at their row's end
};

// Decodes RLE data (bits 8 for RLE8, 4 for RLE4) into image, whose size,
// depth and palette are set and whose pixels are white; rows are bottom-up.
// Runs: a count and an index (RLE4: two indices that alternate); escapes
// after a 0 count: end of line, end of bitmap, delta (right, up) and
// absolute runs padded to 16 bits. Pixels an end-of-line, end-of-bitmap or
// delta passes over take palette entry 0, as Windows draws them; a run
// that would leave its row is cut at the row's end, the pixels cut counted. When the data ends
// without an end-of-bitmap code before the last row is done, the pixels from
// that point on stay white and are counted as missing.
RlePixelsResult DecodeRlePixels(std::span<const std::uint8_t> data, std::int32_t bits, BMPImage& image);

}  // namespace florwash
