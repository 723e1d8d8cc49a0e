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

// Builds image (depth 24) from raw samples another decoder made: Red, Green,
// Blue per pixel (channels 3) or Red, Green, Blue, Alpha (channels 4), rows
// top down. False when the size does not match.
bool ImageFromRawSamples(const std::vector<std::uint8_t>& raw, int channels, std::int32_t width, std::int32_t height,
                         BMPImage& image);

// The oil-paint effect worked out the slow way, for expectations that must
// not come from the effect's code: for each pixel, the (2 radius + 1)^2
// window with coordinates clamped to the picture, each sample's level
// trunc((R + G + B) x 1/3 x (levels - 1) x 1/255) capped at levels - 1, the
// level with most samples (the lowest on ties), and the truncated mean of its
// samples' Red, Green and Blue. Alpha is 0. Sizes painted to the source's.
void OilPaintByHand(const BMPImage& source, std::int32_t radius, std::int32_t levels, BMPImage& painted);

// Bilinear resampling to width x height worked out from its definition:
// source coordinates x = i (OW - 1) / (NW - 1), y likewise, interior weights
// w11 = fx fy, w00 = (1 - fx - fy) + w11, w01 = fy - w11, w10 = fx - w11
// with Red and Green summed as ((p10 w10 + p01 w01) + p11 w11) + p00 w00 and
// Blue as ((p11 w11 + p00 w00) + p10 w10) + p01 w01, truncated; the last
// column and row interpolated along the source's last column and row; the
// corner the source's corner with its Alpha; Alpha 0 elsewhere.
void ResampleByHand(const BMPImage& source, std::int32_t width, std::int32_t height, BMPImage& resampled);

}  // namespace florwash
