#pragma once

// Bit-field pixels: 16- and 32-bit words whose red, green, blue and alpha
// channels sit under masks, as BI_BITFIELDS, BI_ALPHABITFIELDS and the
// implied masks of 16- and 32-bit BI_RGB lay them out.

#include <array>
#include <cstdint>

#include "bitmap/bmp_decoder.h"

namespace florwash {

// The masks of 16-bit BI_RGB (5-5-5, bit 15 unused) and of 32-bit BI_RGB.
inline constexpr BitMasks kDefaultMasks16{0x7C00, 0x03E0, 0x001F, 0};
inline constexpr BitMasks kDefaultMasks32{0x00FF0000, 0x0000FF00, 0x000000FF, 0};

// None when masks can be decoded at bitsPerPixel (16 or 32): every non-zero
// mask one run of bits within the pixel, no bit shared. A mask of 0 gives its
// channel 0, as ImageMagick and the public reference pictures have it.
DecodeError CheckMasks(const BitMasks& masks, std::int32_t bitsPerPixel);

// One channel: the bits under a contiguous mask, scaled to 0 ... 255 with
// rounding (v x 255 / max, half up), so every width reaches 255 at its
// largest value. A mask of 0 gives 0. Masks of up to 12 bits use a table.
class ChannelScale {
public:
    explicit ChannelScale(std::uint32_t mask);
    std::uint8_t operator()(std::uint32_t word) const {
        const std::uint32_t value = (word & mask) >> shift;
        return tabled ? table[value] : Scaled(value);
    }

private:
    std::uint8_t Scaled(std::uint32_t value) const;

    static constexpr int kTableBits = 12;
    std::uint32_t mask;
    int shift = 0;
    std::uint32_t largest = 0;
    bool tabled = false;
    std::array<std::uint8_t, std::size_t{1} << kTableBits> table;
};

// Decodes rows of bit-field pixels into image rows.
class BitFieldRows {
public:
    BitFieldRows(const BitMasks& masks, std::int32_t bitsPerPixel);
    // width pixels of bitsPerPixel / 8 bytes each from row into pixels.
    void Decode(const std::uint8_t* row, std::int32_t width, Pixel* pixels) const;

private:
    std::int32_t bytesPerPixel;
    ChannelScale red;
    ChannelScale green;
    ChannelScale blue;
    ChannelScale alpha;
};

}  // namespace florwash
