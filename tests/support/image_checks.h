#pragma once

// Assertions on images that print "have X, want Y" with coordinates.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bitmap/bmp_image.h"

namespace florwash {

inline std::ostream& operator<<(std::ostream& out, const Pixel& pixel) {
    return out << "(B " << int{pixel.Blue} << ", G " << int{pixel.Green} << ", R " << int{pixel.Red} << ", A "
               << int{pixel.Alpha} << ")";
}

// Every pixel of a and b equal, all four bytes, and the same size.
::testing::AssertionResult SamePixels(const BMPImage& a, const BMPImage& b);

// The image's pixels against raw samples another decoder made, rows top down:
// Red, Green, Blue per pixel (channels 3), or Red, Green, Blue, Alpha
// (channels 4). Each sample may differ by up to tolerance. The raw size must
// be width x height x channels.
::testing::AssertionResult MatchesRawSamples(const BMPImage& image, const std::vector<std::uint8_t>& raw, int channels,
                                             int tolerance);

// A deterministic pseudo-random image of the given size and depth.
void FillRandom(BMPImage& image, std::uint32_t seed);

// What the module's paint filter must make of source, worked out here without
// the filter's code: each pixel whose 11 x 11 window lies inside the picture
// is the window's mean colour, truncated, with Alpha 0; the frame of 5 pixels
// is white. The sizes must match.
::testing::AssertionResult PaintedLikeTheModule(const BMPImage& source, const BMPImage& painted);

}  // namespace florwash
