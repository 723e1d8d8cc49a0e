/*
 * Gives an indexed image an evenly spaced grey palette, computes BT.601 luma in integer
 * thousandths, and turns every pixel into the grey of its luma. Calling ReplaceWithLuma before
 * mapping onto that palette sends each pixel to its brightness.
 */
#include "bitmap/utilities/grayscale_palette.h"

#include <cstdint>

namespace florwash {

bool SetGrayscalePalette(BMPImage& image) {
    const std::int32_t depth = image.Depth();
    if (!IsIndexedDepth(depth)) {
        return false;
    }
    const std::int32_t count = image.ColorCount();
    // ColorCount gives the step: 2 entries at depth 1 give 255, 16 at depth 4 give 255 / 15 = 17,
    // and 256 at depth 8 give 1.
    const auto step = static_cast<std::uint8_t>(depth == 1 ? 255 : 255 / (count - 1));
    for (std::int32_t i = 0; i < count; ++i) {
        // The last entry is 255 at each depth (1 x 255, 15 x 17, 255 x 1), so the byte never
        // wraps.
        const auto grey = static_cast<std::uint8_t>(i * step);
        image.SetPaletteColor(i, Pixel{grey, grey, grey, 0});
    }
    return true;
}

std::uint8_t Luma(Pixel colour) {
    // In thousandths, rounded half up: at most 255000 + 500, no overflow.
    const std::uint32_t weighted = 299u * colour.Red + 587u * colour.Green + 114u * colour.Blue;
    return static_cast<std::uint8_t>((weighted + 500u) / 1000u);
}

void ReplaceWithLuma(BMPImage& image) {
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        Pixel* pixel = image.Row(row);
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            const std::uint8_t grey = Luma(pixel[column]);
            pixel[column] = Pixel{grey, grey, grey, pixel[column].Alpha};
        }
    }
}

}  // namespace florwash
