#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "../bitmap/bmp_image.h"
#include "codec_status.h"

namespace florwash {

// What a PNG file's header says, read without decoding the pixels.
struct PngFacts {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The format's own names: "greyscale", "truecolour", "indexed-colour",
    // "greyscale with alpha", "truecolour with alpha".
    std::string_view colourType;
    std::int32_t bitDepth = 0;  // bits per sample (per index for indexed-colour): 1, 2, 4, 8 or 16
    bool interlaced = false;    // Adam7
    // An IEND chunk lies near the end, judged from the last bytes alone: a
    // file without one was cut short and will not decode whole.
    bool complete = false;
};

// Reads the header of the PNG file in bytes, and looks at its last bytes for
// the IEND chunk. Fails like DecodePng on a bad
// signature, a damaged or missing header, or a size over kMaxPixelCount.
CodecStatus ReadPngFacts(std::span<const std::uint8_t> bytes, PngFacts& facts);

// Decodes the PNG file in bytes, of any colour type, bit depth and interlace,
// into image. Samples of 16 bits are rounded to the nearest 8-bit value. When
// the file declares transparency (an alpha channel or a tRNS chunk) the image
// gets depth 32 with Alpha from the file (255 opaque) and alphaDeclared is
// set; otherwise depth 24 with Alpha 0, as the library's own opaque pixels
// have. The pixel limit is checked from the header before anything is
// allocated, and the decoder keeps at most a few MiB of ancillary chunks. On
// failure the image holds no meaningful picture.
CodecStatus DecodePng(std::span<const std::uint8_t> bytes, BMPImage& image);

// Encodes image as an 8-bit PNG: truecolour with alpha (the Alpha bytes as
// they are) when withAlpha, truecolour otherwise. False, leaving png empty,
// when the encoder fails or memory runs out.
bool EncodePng(const BMPImage& image, bool withAlpha, std::vector<std::uint8_t>& png);

}  // namespace florwash
