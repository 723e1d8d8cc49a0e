#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/image_format.h"

namespace florwash {

// A picture's resolution in pixels per metre, the unit of BMP headers and of
// PNG's pHYs chunk. Both sides are positive.
struct Resolution {
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;

    bool operator==(const Resolution&) const = default;
};

// What a picture carries besides its pixels and keeps from file to file: the
// resolution and the ICC colour profile, whose bytes travel unchanged.
struct PictureMetadata {
    std::optional<Resolution> resolution;
    std::vector<std::uint8_t> iccProfile;  // empty: none
};

// A resolution from stored values, empty unless both are positive and fit.
std::optional<Resolution> ResolutionOf(std::int64_t xPelsPerMeter, std::int64_t yPelsPerMeter);

// The metadata of the file in bytes, of the given format: for BMP the
// header's pixels per metre and a V5 header's embedded profile; for PNG the
// pHYs chunk in metres and the iCCP chunk; for JPEG the JFIF density (or the
// EXIF resolution) and the ICC profile's APP2 segments. What is absent, damaged or without a unit is
// left out, and so is a profile for other than RGB data (grey, CMYK), since
// the decoders give RGB pictures; nothing here fails.
PictureMetadata ReadPictureMetadata(ImageFormat format, std::span<const std::uint8_t> bytes);

}  // namespace florwash
