#pragma once

// Building BMP files of every header kind byte by byte, for the decoder's
// tests and seeds: the file header, an info header of any size, bit masks,
// a palette, a gap and the pixel data as given.

#include <cstdint>
#include <optional>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "support/bmp_bytes.h"

namespace florwash {

struct BmpLayout {
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: top-down
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::int32_t xPelsPerMeter = 2835;
    std::int32_t yPelsPerMeter = 2835;
    // Stored at file offset 54: inside headers of 52 bytes and more, after a
    // shorter one when compression is bit fields (12 bytes, 16 for alpha
    // bit fields).
    BitMasks masks;
    std::uint32_t colorSpace = 0;  // bV5CSType / bV4CSType
    std::vector<Pixel> palette;    // 3 bytes per entry under a 12-byte header
    // bfOffBits; by default right after the palette. The data always follows
    // the headers and palette, so a smaller offset points into them.
    std::optional<std::uint32_t> pixelOffset;
    Bytes pixelData;
};

Bytes BuildBmp(const BmpLayout& layout);

// Rows of values of bits each, packed most significant first and padded to
// 4 bytes, given top row first and stored bottom row first.
Bytes PackRows(const std::vector<std::vector<std::uint32_t>>& topDownRows, std::int32_t bits);

}  // namespace florwash
