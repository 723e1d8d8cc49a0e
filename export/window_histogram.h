#pragma once

#include <cstdint>

#include "bitmap/bmp_image.h"

namespace florwash {

// The paint filters as written, one window at a time: the reference that the
// fast filters are held to, and the module's fallback for a destination of
// another size.

// A bin's sample count and colour sums.
struct BinTotal {
    std::int32_t count;
    std::int32_t blue;
    std::int32_t green;
    std::int32_t red;

    void Add(const Pixel& pixel) {
        count += 1;
        blue += pixel.Blue;
        green += pixel.Green;
        red += pixel.Red;
    }
};

// Builds a fresh histogram of the (2 radius + 1)^2 source pixels around
// (h, g), read through At(), which clamps every sample to the nearest edge
// (source is a BMPImage, or another picture with such an At()),
// and writes the mean colour of its fullest bin, truncated, into Blue, Green
// and Red of out; Alpha is kept. binOf gives a pixel's bin, below bins (at
// most 256). Among equally full bins the lowest wins.
template <typename Source, typename BinOf>
void PaintPixelFromWindow(const Source& source, Pixel& out, std::int32_t h, std::int32_t g, std::int32_t radius,
                          std::int32_t bins, const BinOf& binOf) {
    BinTotal totals[256] = {};
    for (std::int32_t dy = -radius; dy <= radius; ++dy) {
        for (std::int32_t dx = -radius; dx <= radius; ++dx) {
            const Pixel& sample = source.At(h + dx, g + dy);
            totals[binOf(sample)].Add(sample);
        }
    }
    // Strictly greater: a later bin must hold more samples to win.
    std::int32_t most = 0;
    std::int32_t chosen = 0;
    for (std::int32_t bin = 0; bin < bins; ++bin) {
        if (totals[bin].count > most) {
            most = totals[bin].count;
            chosen = bin;
        }
    }
    const BinTotal& total = totals[chosen];
    out.Red = static_cast<std::uint8_t>(total.red / total.count);
    out.Green = static_cast<std::uint8_t>(total.green / total.count);
    out.Blue = static_cast<std::uint8_t>(total.blue / total.count);
}

}  // namespace florwash
