#include "formats/picture_metadata.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>

#include "bitmap/bmp_decoder.h"
#include "bitmap/color_profile.h"
#include "formats/jpeg_metadata.h"
#include "formats/png_codec.h"

namespace florwash {

namespace {

// Bytes 16 to 19 of an ICC profile's header name the colour space of the
// data it describes. Every picture the tool holds is RGB, whatever it was
// stored as, so a profile for grey or CMYK data would misdescribe it (and
// PNG forbids one on RGB data).
bool DescribesRgb(const std::vector<std::uint8_t>& profile) {
    constexpr std::string_view kRgb = "RGB ";
    return profile.size() >= 20 && std::equal(kRgb.begin(), kRgb.end(), profile.begin() + 16);
}

PictureMetadata ReadBmpMetadata(std::span<const std::uint8_t> bytes) {
    const BmpDescription description = InspectBMP(bytes).description;
    const std::span<const std::uint8_t> profile = EmbeddedProfile(bytes);
    return PictureMetadata{ResolutionOf(description.xPelsPerMeter, description.yPelsPerMeter),
                           std::vector<std::uint8_t>(profile.begin(), profile.end())};
}

PictureMetadata Read(ImageFormat format, std::span<const std::uint8_t> bytes) {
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
        PictureMetadata metadata = Read(format, bytes);
        if (!DescribesRgb(metadata.iccProfile)) metadata.iccProfile.clear();
        return metadata;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace florwash
