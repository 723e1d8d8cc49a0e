#pragma once

#include <cstdint>

#include "../bmp_image.h"

namespace florwash {

// The filters ResizeFiltered convolves with. Each is stretched by the
// reduction factor when shrinking, so every source pixel counts.
enum class ResizeFilter {
    Lanczos3,  // sinc windowed by sinc, 3 lobes: sharp, the default for photographs
    Mitchell,  // cubic with B = C = 1/3: softer, with less ringing
    Box,       // the mean of the pixels an output pixel covers
};

inline constexpr std::int32_t kMaxResizeThreads = 64;

// Rescales image in place to width x height by separable convolution with
// filter, rows first, then columns. Colours are filtered as stored (in the
// gamma-encoded values of an sRGB picture, as other image tools do by
// default). Weights are normalised over the pixels inside the picture, so the
// edges are neither darkened nor brightened, and they are fixed-point values
// that add up exactly, so a picture of one colour keeps that colour at every
// size. With alphaDeclared the colours are weighted by their Alpha while
// filtered (in floating point, so a flat colour stays exact at any Alpha),
// transparent pixels give no colour to their neighbours, Alpha is filtered
// too, and a pixel that comes out transparent is black; otherwise Alpha
// becomes 0. The result has depth 24
// and no palette; the resolution is kept. threads (1 ... kMaxResizeThreads)
// split the work into bands of rows; the bytes do not depend on them.
//
// False, changing nothing, for a side below 1, a thread count outside its
// range, a new size or an intermediate picture (the old height by the new
// width) beyond kMaxPixelCount, or memory that cannot be had.
bool ResizeFiltered(BMPImage& image, std::int32_t width, std::int32_t height, ResizeFilter filter,
                    bool alphaDeclared = false, std::int32_t threads = 1);

}  // namespace florwash
