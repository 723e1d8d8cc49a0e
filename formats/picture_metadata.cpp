#include "formats/picture_metadata.h"

#include <exception>
#include <limits>

#include "bitmap/bmp_decoder.h"
#include "bitmap/color_profile.h"
#include "formats/jpeg_metadata.h"
#include "formats/png_codec.h"

namespace florwash {

namespace {

PictureMetadata ReadBmpMetadata(std::span<const std::uint8_t> bytes) {
    const BmpDescription description = InspectBMP(bytes).description;
    const std::span<const std::uint8_t> profile = EmbeddedProfile(bytes);
    return PictureMetadata{ResolutionOf(description.xPelsPerMeter, description.yPelsPerMeter),
                           std::vector<std::uint8_t>(profile.begin(), profile.end())};
}

}  // namespace

std::optional<Resolution> ResolutionOf(std::int64_t xPelsPerMeter, std::int64_t yPelsPerMeter) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (xPelsPerMeter < 1 || yPelsPerMeter < 1 || xPelsPerMeter > kLargest || yPelsPerMeter > kLargest) {
        return std::nullopt;
    }
    return Resolution{static_cast<std::int32_t>(xPelsPerMeter), static_cast<std::int32_t>(yPelsPerMeter)};
}

PictureMetadata ReadPictureMetadata(ImageFormat format, std::span<const std::uint8_t> bytes) {
    // Memory running out while copying a profile loses the metadata, not
    // the picture.
    try {
        switch (format) {
            case ImageFormat::Bmp:
                return ReadBmpMetadata(bytes);
            case ImageFormat::Png:
                return ReadPngMetadata(bytes);
            case ImageFormat::Jpeg:
                return ReadJpegMetadata(bytes);
            default:
                return {};
        }
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace florwash
