#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "../bitmap/bmp_image.h"
#include "codec_status.h"

namespace florwash {

inline constexpr std::int32_t kDefaultJpegQuality = 90;

// What a JPEG file's headers say, read without decoding the pixels.
struct JpegFacts {
    std::int32_t width = 0;  // as stored, before the orientation is applied
    std::int32_t height = 0;
    // "grey", "YCbCr", "RGB", "CMYK" or "YCCK".
    std::string_view colourSpace;
    bool progressive = false;      // progressive rather than sequential (baseline) coding
    std::int32_t orientation = 1;  // EXIF orientation 1 ... 8; 1 when the file has none
    std::int32_t shownWidth = 0;   // after the orientation, as DecodeJpeg's image has it
    std::int32_t shownHeight = 0;
    // An end-of-image marker lies near the end, judged from the last bytes
    // alone: a file without one was cut short and will not decode whole.
    bool complete = false;
};

// Reads the headers of the JPEG file in bytes, up to the first scan, and
// looks at its last bytes for the end-of-image marker.
CodecStatus ReadJpegFacts(std::span<const std::uint8_t> bytes, JpegFacts& facts);

// Decodes the JPEG file in bytes (baseline or progressive; grey, YCbCr, RGB,
// CMYK or YCCK) into image at depth 24 with Alpha 0. CMYK is converted to RGB
// by multiplying each colour with the black channel, the samples taken as
// inverted, as Adobe's programs store them and other readers assume.
// The EXIF orientation is applied after decoding, so the image stands as the
// camera meant it; orientations 5 to 8 swap width and height. The pixel limit
// is checked from the frame header before anything is allocated. A file that
// ends before its last scan is refused as truncated, not shown half grey, and
// any other damage libjpeg would warn about and guess past is refused as
// corrupt. On failure the image holds no meaningful picture.
CodecStatus DecodeJpeg(std::span<const std::uint8_t> bytes, BMPImage& image);

// A picture's width and height.
struct JpegSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// As DecodeJpeg, for a picture about to be shrunk: neededSize gives, from the
// picture's full size as shown (after the orientation), the size it will be
// shrunk to. It is decoded at the smallest of the DCT scales 1/8, 1/4 and 1/2
// whose picture is still at least twice that size, at full size when none
// is, so the decoder does a part of the shrinking for a part of the work and
// the filter that follows still shrinks by 2 or more.
CodecStatus DecodeJpeg(std::span<const std::uint8_t> bytes, BMPImage& image,
                       const std::function<JpegSize(JpegSize shown)>& neededSize);

// Encodes image's colour (Alpha is ignored) as a baseline JPEG with standard
// Huffman tables and 4:2:0 chroma subsampling at quality 1 ... 100. False,
// leaving jpeg empty, for another quality or when the encoder fails.
bool EncodeJpeg(const BMPImage& image, std::int32_t quality, std::vector<std::uint8_t>& jpeg);

}  // namespace florwash
