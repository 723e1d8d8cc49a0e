/*
 * Finds and builds the ICC profile fields of BMP files. EmbeddedProfileRange reads the V5 profile
 * fields once InspectBMP accepts the headers, and refuses implausible ranges. EmbeddedProfile cuts
 * that range out of a whole file. HeadEmbeddingProfile copies the file and info headers, including
 * masks stored after them, and zero-extends them to a V5 header. It then rewrites the size, offset
 * and colour-space fields so that the caller can append the rest of the original file and then the
 * profile.
 */
#include "bitmap/color_profile.h"

#include <algorithm>
#include <limits>

#include "bitmap/bmp_decoder.h"
#include "bitmap/little_endian_fields.h"
#include "bitmap/pixel_data.h"
#include "bitmap/span_fields.h"

namespace florwash {

namespace {

constexpr std::size_t kFileSizeOffset = 2;
constexpr std::size_t kPixelOffsetOffset = 10;
constexpr std::size_t kHeaderSizeOffset = kFileHeaderSize;
// The rendering intent written with a profile: LCS_GM_IMAGES, perceptual, as
// photographs are meant to be shown.
constexpr std::uint32_t kIntentImages = 4;

// Overwrites four bytes at offset with value's little-endian bytes; every offset used here lies
// inside the head once it is resized to the V5 size.
void PutField(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    const auto field = LittleEndianBytes(value);
    std::copy(field.begin(), field.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The bytes of the info header and of the masks stored as part of it: after
// a 40-byte header, bit fields put their masks (12 bytes, 16 with alpha)
// where a longer header has its mask fields. 0 for a header that cannot
// grow into a V5 one.
std::uint32_t HeaderBytesInPlace(const BmpDescription& description) {
    switch (description.headerKind) {
        case BmpHeaderKind::Info:
            // Example: a 40-byte header with bit fields gives 52, its three masks already sitting
            // where a 52-byte header keeps them.
            if (description.compression == kBiBitfields) return kInfoHeaderSize + 12;
            if (description.compression == kBiAlphaBitfields) return kInfoHeaderSize + 16;
            return kInfoHeaderSize;
        case BmpHeaderKind::InfoV2:
        case BmpHeaderKind::InfoV3:
        case BmpHeaderKind::V4:
        case BmpHeaderKind::V5:
            return description.headerSize;
        // OS/2 and unknown headers give 0, which HeadEmbeddingProfile refuses.
        default:
            return 0;
    }
}

}  // namespace

std::optional<FileRange> EmbeddedProfileRange(std::span<const std::uint8_t> bytes) {
    const BmpInspection inspection = InspectBMP(bytes);
    const BmpDescription& description = inspection.description;
    if (!inspection.status.ok() || description.iccProfile != IccProfile::Embedded ||
        bytes.size() < kFileHeaderSize + kV5HeaderSize) {
        return std::nullopt;
    }
    // bV5ProfileData counts from the info header, so the file header's size is added, in 64 bits:
    // a stored 1000 gives file offset 1014.
    const FileRange range{kFileHeaderSize + std::uint64_t{FieldAt<std::uint32_t>(bytes, kProfileDataOffset)},
                          FieldAt<std::uint32_t>(bytes, kProfileSizeOffset)};
    const std::uint64_t pixelsEnd = std::uint64_t{description.pixelOffset} + PixelDataBound(description);
    // The end may lie past the pixel data, but by at most kMaxEmbeddedProfileBytes.
    if (range.size == 0 || range.size > kMaxEmbeddedProfileBytes ||
        range.End() > pixelsEnd + kMaxEmbeddedProfileBytes) {
        return std::nullopt;
    }
    return range;
}

std::span<const std::uint8_t> EmbeddedProfile(std::span<const std::uint8_t> file) {
    const std::optional<FileRange> range = EmbeddedProfileRange(file);
    // A range the headers accept can still run past a truncated file, which gives no bytes.
    if (!range || range->End() > file.size()) return {};
    return file.subspan(static_cast<std::size_t>(range->offset), static_cast<std::size_t>(range->size));
}

std::optional<ProfileHead> HeadEmbeddingProfile(std::span<const std::uint8_t> bmp, std::size_t profileSize) {
    const BmpDescription description = InspectBMP(bmp).description;
    const std::uint32_t inPlace = HeaderBytesInPlace(description);
    // The pixels must start after the replaced bytes, or the head would overwrite them.
    if (profileSize == 0 || inPlace == 0 || inPlace > kV5HeaderSize || bmp.size() < kFileHeaderSize + inPlace ||
        description.pixelOffset < kFileHeaderSize + inPlace) {
        return std::nullopt;
    }
    // Example: a 52-byte header in place grows by 124 - 52 = 72 bytes.
    const std::uint32_t added = kV5HeaderSize - inPlace;
    // The whole original file moves back by added bytes, so the profile starts just after its
    // shifted end.
    const std::uint64_t profileAt = std::uint64_t{bmp.size()} + added;
    // bfSize holds only 32 bits.
    if (profileAt + profileSize > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    ProfileHead head;
    head.replaced = kFileHeaderSize + inPlace;
    head.bytes.assign(bmp.begin(), bmp.begin() + static_cast<std::ptrdiff_t>(head.replaced));
    // The new fields start as zeros: CIE endpoints, gammas and the reserved word stay 0.
    head.bytes.resize(kFileHeaderSize + kV5HeaderSize, 0);
    PutField(head.bytes, kFileSizeOffset, static_cast<std::uint32_t>(profileAt + profileSize));
    // The palette and pixels move back by added bytes.
    PutField(head.bytes, kPixelOffsetOffset, description.pixelOffset + added);
    PutField(head.bytes, kHeaderSizeOffset, kV5HeaderSize);
    PutField(head.bytes, kColorSpaceOffset, kProfileEmbedded);
    PutField(head.bytes, kIntentOffset, kIntentImages);
    // Stored relative to the info header, hence minus the file header.
    PutField(head.bytes, kProfileDataOffset, static_cast<std::uint32_t>(profileAt - kFileHeaderSize));
    PutField(head.bytes, kProfileSizeOffset, static_cast<std::uint32_t>(profileSize));
    return head;
}

}  // namespace florwash
