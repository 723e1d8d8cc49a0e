#pragma once

// Palettes chosen for a picture, and mapping a picture onto a palette with
// or without error diffusion: what makes a photograph look right at 8, 4 or
// 1 bits, where the standard palettes posterise it.

#include <cstdint>
#include <span>
#include <vector>

#include "../bmp_image.h"

namespace florwash {

// At most count colours (count >= 1) for the image's pixels, each once, with
// Alpha 0. A picture with no more than count distinct colours (Blue, Green,
// Red; Alpha ignored) gets exactly those, in ascending order of their Red,
// Green, Blue value, so it can be stored without loss. Otherwise the colours
// come from a variance-minimising median cut of the picture's colours,
// refined by a few rounds of k-means. Empty when count < 1 or the memory
// for the colour statistics cannot be had.
std::vector<Pixel> BuildAdaptivePalette(const BMPImage& image, std::int32_t count);

// Gives an image of depth 1, 4 or 8 the colours as palette entries 0, 1, ...,
// and black (Alpha 0) in the entries after them. False, changing nothing, at
// another depth or when there are more colours than entries.
bool SetPaletteColors(BMPImage& image, std::span<const Pixel> colors);

enum class Dither {
    None,            // each pixel becomes the entry nearest to it
    FloydSteinberg,  // the error of each choice is spread to the unvisited neighbours
};

// Makes every pixel of destination (depth 1, 4 or 8, the size of source) the
// palette entry, all four bytes, chosen for source's pixel at the same place:
// the entry nearest to it as Save chooses (so Save writes that very entry),
// or with FloydSteinberg the entry nearest to it plus the error carried from
// its neighbours, rows visited in alternating directions. A pixel that is
// exactly an entry with no error carried stays that entry, so a picture whose
// colours are all in the palette comes back unchanged either way. source and
// destination may be the same image. False, changing nothing, when
// destination is not indexed, the sizes differ or memory is short.
bool QuantizeToPalette(const BMPImage& source, BMPImage& destination, Dither dither);

}  // namespace florwash
