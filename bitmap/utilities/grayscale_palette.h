#pragma once

#include "../bmp_image.h"

namespace florwash {

// Gives an image of depth 1, 4 or 8 an even grey ramp from black to white:
// 0 and 255; 0, 17, ... 255; or each entry's grey equal to its index. Alpha
// is 0. False, changing nothing, at other depths.
bool SetGrayscalePalette(BMPImage& image);

// The luma of a colour, 0.299 R + 0.587 G + 0.114 B rounded (ITU-R BT.601,
// the weights most image tools use for a grey version): pure red, green and
// blue give 76, 150 and 29, as the eye sees them, not one shared grey.
std::uint8_t Luma(Pixel colour);

// Makes every pixel the grey of its luma, keeping Alpha. Before an image is
// mapped to a grey palette, so that each pixel lands on the grey of its
// brightness rather than on the grey nearest its colour.
void ReplaceWithLuma(BMPImage& image);

}  // namespace florwash
