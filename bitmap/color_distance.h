#pragma once

#include <cstdint>

#include "bitmap/pixel.h"

namespace florwash {

// The distance by which the indexed encoders choose palette entries: the sum
// of the squared differences of Blue, Green and Red; Alpha plays no part.

constexpr int Squared(int value) { return value * value; }

constexpr std::int32_t ColorDistance(Pixel a, Pixel b) {
    return Squared(a.Blue - b.Blue) + Squared(a.Green - b.Green) + Squared(a.Red - b.Red);
}

}  // namespace florwash
