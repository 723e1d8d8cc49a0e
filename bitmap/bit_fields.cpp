/*
 * Checks and applies bit-field channel masks. CheckMasks rejects a mask with bits beyond the
 * pixel's width, a mask with a hole, or masks that overlap. ChannelScale turns one mask into a
 * mapping from the field's value to 0..255, tabled when the field is narrow. BitFieldRows builds
 * each pixel's little-endian 16- or 32-bit word and passes it through its four channel scales.
 */
#include "bitmap/bit_fields.h"

#include <bit>

namespace florwash {

namespace {

// mask must be nonzero. Shifting off the trailing zeros leaves a run of ones only if run + 1 is a
// power of two: 0x0F0 gives 0xF, which passes, and 0x0B0 gives 0xB, which fails.
bool Contiguous(std::uint32_t mask) {
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

}  // namespace

DecodeError CheckMasks(const BitMasks& masks, std::int32_t bitsPerPixel) {
    const std::uint32_t all[] = {masks.red, masks.green, masks.blue, masks.alpha};
    const std::uint32_t pixelBits = bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    std::uint32_t seen = 0;
    for (std::uint32_t mask : all) {
        if ((mask & ~pixelBits) != 0) {
            return DecodeError::MaskOutsidePixel;
        }
        if (mask != 0 && !Contiguous(mask)) {
            return DecodeError::NonContiguousMask;
        }
        // seen gathers the bits of the masks already checked, so a shared bit is caught whichever
        // mask comes first.
        if ((seen & mask) != 0) {
            return DecodeError::OverlappingMasks;
        }
        seen |= mask;
    }
    return DecodeError::None;
}

ChannelScale::ChannelScale(std::uint32_t channelMask) : mask(channelMask) {
    // A missing channel gets a one-entry table holding 0, so every pixel reads 0 for it.
    if (mask == 0) {
        tabled = true;
        table[0] = 0;
        return;
    }
    shift = std::countr_zero(mask);
    largest = mask >> shift;
    tabled = std::bit_width(largest) <= kTableBits;
    if (tabled) {
        for (std::uint32_t value = 0; value <= largest; ++value) {
            table[value] = Scaled(value);
        }
    }
}

std::uint8_t ChannelScale::Scaled(std::uint32_t value) const {
    // 64-bit: a 32-bit channel times 510 does not fit 32 bits.
    const std::uint64_t max = largest;
    // This rounds value * 255 / largest to the nearest integer: with a 5-bit field (largest 31),
    // 16 gives 8191 / 62 = 132.
    return static_cast<std::uint8_t>((std::uint64_t{value} * 510 + max) / (2 * max));
}

BitFieldRows::BitFieldRows(const BitMasks& masks, std::int32_t bitsPerPixel)
    : bytesPerPixel(bitsPerPixel / 8), red(masks.red), green(masks.green), blue(masks.blue), alpha(masks.alpha) {}

void BitFieldRows::Decode(const std::uint8_t* row, std::int32_t width, Pixel* pixels) const {
    for (std::int32_t column = 0; column < width; ++column, row += bytesPerPixel) {
        // bytesPerPixel is 2 or 4, so the low two bytes are always read.
        std::uint32_t word = row[0] | std::uint32_t{row[1]} << 8;
        if (bytesPerPixel == 4) {
            word |= std::uint32_t{row[2]} << 16 | std::uint32_t{row[3]} << 24;
        }
        pixels[column] = Pixel{blue(word), green(word), red(word), alpha(word)};
    }
}

}  // namespace florwash
