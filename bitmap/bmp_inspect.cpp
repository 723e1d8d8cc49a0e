// InspectBMP: the file header, the info header of every kind, the bit masks
// and the palette's place and size, each checked before the next is read.
// DecodeBMP and ReadBMP start here too, so a file is judged by one set of rules.

#include <algorithm>
#include <limits>

#include "bitmap/bit_fields.h"
#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_headers.h"
#include "bitmap/color_profile.h"
#include "bitmap/color_table.h"
#include "bitmap/header_fields.h"
#include "bitmap/image_limits.h"
#include "bitmap/pixel_data.h"
#include "bitmap/span_fields.h"

namespace florwash {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2V2SmallestSize = 16;
constexpr std::uint32_t kOs2V2LargestSize = 64;
constexpr std::uint32_t kV2HeaderSize = 52;
constexpr std::uint32_t kV3HeaderSize = 56;
// The masks follow the 40 bytes of info fields in every header kind that has
// them, and follow a 40-byte header directly: either way they start at 54.
constexpr std::uint32_t kMasksOffset = kHeadersSize;

BmpHeaderKind KindOfSize(std::uint32_t size) {
    switch (size) {
        case kCoreHeaderSize:
            return BmpHeaderKind::Os2Core;
        case kInfoHeaderSize:
            return BmpHeaderKind::Info;
        case kV2HeaderSize:
            return BmpHeaderKind::InfoV2;
        case kV3HeaderSize:
            return BmpHeaderKind::InfoV3;
        case kV4HeaderSize:
            return BmpHeaderKind::V4;
        case kV5HeaderSize:
            return BmpHeaderKind::V5;
        default:
            return size >= kOs2V2SmallestSize && size <= kOs2V2LargestSize ? BmpHeaderKind::Os2V2
                                                                           : BmpHeaderKind::Unknown;
    }
}

bool IsRle(std::uint32_t compression) { return compression == kBiRle8 || compression == kBiRle4; }

bool IsBitFields(const BmpDescription& description) {
    return description.headerKind != BmpHeaderKind::Os2V2 &&
           (description.compression == kBiBitfields || description.compression == kBiAlphaBitfields);
}

bool IsBmpDepth(std::int32_t bits) { return IsImageDepth(bits) || bits == 2; }

DecodeError ReadFileHeader(std::span<const std::uint8_t> bytes, BmpDescription& description) {
    if (bytes.size() < 2 || FieldAt<std::uint16_t>(bytes, 0) != kBmpSignature) {
        return DecodeError::NotBmp;
    }
    // The file header and the info header's size field.
    if (bytes.size() < kFileHeaderSize + 4) {
        return DecodeError::TruncatedHeader;
    }
    description.fileSizeField = FieldAt<std::uint32_t>(bytes, 2);
    description.pixelOffset = FieldAt<std::uint32_t>(bytes, 10);
    description.headerSize = FieldAt<std::uint32_t>(bytes, kFileHeaderSize);
    description.headerKind = KindOfSize(description.headerSize);
    if (description.headerKind == BmpHeaderKind::Unknown) {
        return DecodeError::UnknownHeaderSize;
    }
    if (bytes.size() < kFileHeaderSize + std::uint64_t{description.headerSize}) {
        return DecodeError::TruncatedHeader;
    }
    return DecodeError::None;
}

// The 16-bit fields of the OS/2 1.x header. Its sizes are unsigned, so its
// rows are always bottom-up.
void ReadCoreHeader(std::span<const std::uint8_t> bytes, BmpDescription& description) {
    description.width = FieldAt<std::uint16_t>(bytes, 18);
    description.height = FieldAt<std::uint16_t>(bytes, 20);
    description.bitsPerPixel = FieldAt<std::uint16_t>(bytes, 24);
    description.paletteEntrySize = 3;
}

// The fields the 40-byte header shares with OS/2 2.x headers, which may stop
// after any of them (as short as 16 bytes); a field the header does not
// reach is 0. Returns biClrUsed.
std::uint32_t ReadInfoFields(std::span<const std::uint8_t> bytes, BmpDescription& description) {
    auto field = [&](std::uint32_t offset) {
        return offset + 4 <= description.headerSize ? FieldAt<std::uint32_t>(bytes, kFileHeaderSize + offset) : 0;
    };
    description.width = static_cast<std::int32_t>(field(4));
    const auto height = static_cast<std::int32_t>(field(8));
    description.topDown = height < 0;
    // -2^31 has no positive counterpart; it stays negative and is refused.
    description.height = height < 0 && height != std::numeric_limits<std::int32_t>::min() ? -height : height;
    description.bitsPerPixel = FieldAt<std::uint16_t>(bytes, 28);
    description.compression = field(16);
    description.imageSizeField = field(20);
    description.xPelsPerMeter = static_cast<std::int32_t>(field(24));
    description.yPelsPerMeter = static_cast<std::int32_t>(field(28));
    if (description.headerKind == BmpHeaderKind::V5) {
        const std::uint32_t colorSpace = FieldAt<std::uint32_t>(bytes, kColorSpaceOffset);
        description.iccProfile = colorSpace == kProfileEmbedded ? IccProfile::Embedded
                                 : colorSpace == kProfileLinked ? IccProfile::Linked
                                                                : IccProfile::None;
    }
    return field(32);
}

bool CompressionSupported(const BmpDescription& description) {
    switch (description.compression) {
        case kBiRgb:
        case kBiRle8:
        case kBiRle4:
            return true;
        case kBiBitfields:
        case kBiAlphaBitfields:
            return IsBitFields(description);
        default:
            return false;
    }
}

bool CompressionFitsDepth(const BmpDescription& description) {
    const std::uint16_t bits = description.bitsPerPixel;
    switch (description.compression) {
        case kBiRle8:
            return bits == 8;
        case kBiRle4:
            return bits == 4;
        case kBiRgb:
            return true;
        default:
            return bits == 16 || bits == 32;
    }
}

DecodeError CheckSize(const BmpDescription& description, std::int64_t maxPixels) {
    if (!PixelCountWithinLimit(description.width, description.height, maxPixels) ||
        !StoredRowSize(description.width, description.bitsPerPixel)) {
        return DecodeError::TooLarge;
    }
    return DecodeError::None;
}

// Compression, depth and size, in that order, so that a file whose pixels
// are a JPEG (and whose depth is then 0) is refused for the JPEG.
DecodeError CheckFormat(const BmpDescription& description, std::int64_t maxPixels) {
    if (!CompressionSupported(description)) {
        return DecodeError::UnsupportedCompression;
    }
    if (!IsBmpDepth(description.bitsPerPixel)) {
        return DecodeError::UnsupportedBitDepth;
    }
    if (!CompressionFitsDepth(description)) {
        return DecodeError::CompressionDepthMismatch;
    }
    if (description.width <= 0 || description.height <= 0) {
        return DecodeError::BadDimensions;
    }
    if (description.topDown && IsRle(description.compression)) {
        return DecodeError::TopDownRle;
    }
    return CheckSize(description, maxPixels);
}

// Bytes from the file's start to the end of the headers and of masks that
// follow the info header.
std::uint64_t HeadersEnd(const BmpDescription& description) {
    const std::uint64_t headerEnd = kFileHeaderSize + std::uint64_t{description.headerSize};
    if (!IsBitFields(description)) {
        return headerEnd;
    }
    const std::uint64_t maskBytes = description.compression == kBiAlphaBitfields ? 16 : 12;
    return std::max(headerEnd, kMasksOffset + maskBytes);
}

// The masks in effect at 16 and 32 bits: the stored ones for bit fields
// (alpha when the compression says so or the header has its field), else
// the defaults of the depth.
DecodeError ReadMasks(std::span<const std::uint8_t> bytes, BmpDescription& description) {
    if (description.bitsPerPixel != 16 && description.bitsPerPixel != 32) {
        return DecodeError::None;
    }
    if (!IsBitFields(description)) {
        description.masks = description.bitsPerPixel == 16 ? kDefaultMasks16 : kDefaultMasks32;
        return DecodeError::None;
    }
    if (bytes.size() < HeadersEnd(description)) {
        return DecodeError::TruncatedHeader;
    }
    BitMasks& masks = description.masks;
    masks.red = FieldAt<std::uint32_t>(bytes, kMasksOffset);
    masks.green = FieldAt<std::uint32_t>(bytes, kMasksOffset + 4);
    masks.blue = FieldAt<std::uint32_t>(bytes, kMasksOffset + 8);
    if (description.compression == kBiAlphaBitfields || description.headerSize >= kV3HeaderSize) {
        masks.alpha = FieldAt<std::uint32_t>(bytes, kMasksOffset + 12);
    }
    description.alphaDeclared = masks.alpha != 0;
    return CheckMasks(masks, description.bitsPerPixel);
}

// The palette follows the headers. Its size is biClrUsed when set, else 2^depth,
// never more than 2^depth nor more than fits before the pixel data.
DecodeError LocatePalette(std::span<const std::uint8_t> bytes, std::uint32_t colorsUsed, BmpDescription& description) {
    const std::uint64_t headersEnd = HeadersEnd(description);
    if (description.pixelOffset < headersEnd) {
        return DecodeError::BadPixelOffset;
    }
    const std::int32_t bits = description.bitsPerPixel;
    if (bits > 8) {
        return DecodeError::None;
    }
    const std::uint64_t depthEntries = std::uint64_t{1} << bits;
    const std::uint64_t wanted = colorsUsed != 0 ? std::min<std::uint64_t>(colorsUsed, depthEntries) : depthEntries;
    const std::uint64_t room = (description.pixelOffset - headersEnd) / description.paletteEntrySize;
    const std::uint64_t entries = std::min(wanted, room);
    description.paletteOffset = static_cast<std::uint32_t>(headersEnd);
    description.paletteEntries = static_cast<std::int32_t>(entries);
    if (bytes.size() < headersEnd + entries * description.paletteEntrySize) {
        return DecodeError::TruncatedHeader;
    }
    return DecodeError::None;
}

DecodeError ReadHeaders(std::span<const std::uint8_t> bytes, BmpDescription& description, std::int64_t maxPixels) {
    if (const DecodeError error = ReadFileHeader(bytes, description); error != DecodeError::None) {
        return error;
    }
    std::uint32_t colorsUsed = 0;
    if (description.headerKind == BmpHeaderKind::Os2Core) {
        ReadCoreHeader(bytes, description);
    } else {
        colorsUsed = ReadInfoFields(bytes, description);
    }
    description.compressionName = CompressionName(description.compression, description.headerKind);
    if (const DecodeError error = CheckFormat(description, maxPixels); error != DecodeError::None) {
        return error;
    }
    if (const DecodeError error = ReadMasks(bytes, description); error != DecodeError::None) {
        return error;
    }
    description.rowsOffset = description.pixelOffset;
    return LocatePalette(bytes, colorsUsed, description);
}

// The Exact profile's rules, those of the module's reader: the 40 bytes of
// info fields whatever biSize says; compression, depth and size checked in
// that order; a top-down file refused for its negative height.
DecodeError CheckExactFormat(const BmpDescription& description, std::int64_t maxPixels) {
    const std::uint32_t compression = description.compression;
    if (compression == kBiRle8 || compression == kBiRle4 || compression > kBiBitfields ||
        (compression == kBiBitfields && description.bitsPerPixel != 16)) {
        return DecodeError::UnsupportedCompression;
    }
    if (!IsImageDepth(description.bitsPerPixel)) {
        return DecodeError::UnsupportedBitDepth;
    }
    if (description.width <= 0 || description.height <= 0) {
        return DecodeError::BadDimensions;
    }
    return CheckSize(description, maxPixels);
}

// Where the Exact profile reads the rows: after the colour table (or the
// 16-bit masks) and a gap worked out as bfOffBits less the table's full
// size, whatever part of it the file holds. A short table thus leaves the
// rows short of bfOffBits.
std::uint64_t ExactRowsOffset(const BITMAPFILEHEADER& fileHeader, const BITMAPINFOHEADER& info) {
    std::int64_t gap = ColorSectionRoom(fileHeader, info);
    std::int64_t start = kHeadersSize;
    if (IsIndexedDepth(info.biBitCount)) {
        start = ColorTableStart(fileHeader, info) + std::int64_t{4} * PaletteEntriesInFile(fileHeader, info);
        gap -= std::int64_t{4} << info.biBitCount;
    } else if (info.biBitCount == 16 && info.biCompression == kBiBitfields) {
        start += 12;
        gap -= 12;
    }
    return static_cast<std::uint64_t>(start + std::max<std::int64_t>(gap, 0));
}

DecodeError ReadExactHeaders(std::span<const std::uint8_t> bytes, BmpDescription& description, std::int64_t maxPixels) {
    // The signature is tested first, even on a file too short for it: a
    // lone first byte is compared with the default's "B".
    if (bytes.size() == 1 ? bytes[0] != (kBmpSignature & 0xFF)
                          : bytes.size() >= 2 && FieldAt<std::uint16_t>(bytes, 0) != kBmpSignature) {
        return DecodeError::NotBmp;
    }
    if (bytes.size() < kHeadersSize) {
        return DecodeError::TruncatedHeader;
    }
    BITMAPFILEHEADER fileHeader;
    std::size_t offset = 2;
    auto read = [&](auto& field) {
        field = FieldAt<std::remove_reference_t<decltype(field)>>(bytes, offset);
        offset += sizeof field;
    };
    VisitFileHeaderAfterType(fileHeader, read);
    BITMAPINFOHEADER info;
    VisitInfoHeader(info, read);
    description.fileSizeField = fileHeader.bfSize;
    description.pixelOffset = fileHeader.bfOffBits;
    description.headerSize = info.biSize;
    description.headerKind = KindOfSize(info.biSize);
    description.width = info.biWidth;
    description.height = info.biHeight;
    description.bitsPerPixel = info.biBitCount;
    description.compression = info.biCompression;
    description.compressionName = CompressionName(info.biCompression, BmpHeaderKind::Info);
    description.imageSizeField = info.biSizeImage;
    description.xPelsPerMeter = info.biXPelsPerMeter;
    description.yPelsPerMeter = info.biYPelsPerMeter;
    if (const DecodeError error = CheckExactFormat(description, maxPixels); error != DecodeError::None) {
        return error;
    }
    description.paletteOffset = static_cast<std::uint32_t>(ColorTableStart(fileHeader, info));
    description.paletteEntries = PaletteEntriesInFile(fileHeader, info);
    description.rowsOffset = ExactRowsOffset(fileHeader, info);
    return DecodeError::None;
}

// The rows of an uncompressed file that bytes hold, as the profile counts
// them: Exact decodes whole stored rows only, but at 16 bits every whole
// pixel word; Complete every row whose pixel bytes arrived.
std::int32_t RowsPresent(const BmpDescription& description, DecodeProfile profile, std::uint64_t fileSize) {
    const std::uint64_t available = fileSize > description.rowsOffset ? fileSize - description.rowsOffset : 0;
    if (profile == DecodeProfile::Exact && description.bitsPerPixel != 16) {
        const std::uint64_t rowSize = *StoredRowSize(description.width, description.bitsPerPixel);
        return static_cast<std::int32_t>(
            std::min<std::uint64_t>(available / rowSize, static_cast<std::uint32_t>(description.height)));
    }
    return CompleteRows(description, available);
}

}  // namespace

std::uint64_t PixelDataBound(const BmpDescription& description) {
    const std::uint64_t width = static_cast<std::uint32_t>(description.width);
    const std::uint64_t height = static_cast<std::uint32_t>(description.height);
    if (IsRle(description.compression)) {
        return 2 * width * height + 6 * height + 2;
    }
    return static_cast<std::uint64_t>(*StoredRowSize(description.width, description.bitsPerPixel)) * height;
}

std::span<const std::uint8_t> PixelDataOf(const BmpDescription& description, std::span<const std::uint8_t> file) {
    if (description.rowsOffset >= file.size()) {
        return {};
    }
    const std::span<const std::uint8_t> rest = file.subspan(static_cast<std::size_t>(description.rowsOffset));
    return rest.first(static_cast<std::size_t>(std::min<std::uint64_t>(rest.size(), PixelDataBound(description))));
}

std::uint64_t RowPixelBytes(const BmpDescription& description) {
    return (std::uint64_t{static_cast<std::uint32_t>(description.width)} * description.bitsPerPixel + 7) / 8;
}

std::int32_t CompleteRows(const BmpDescription& description, std::uint64_t available) {
    const std::uint64_t rowSize = *StoredRowSize(description.width, description.bitsPerPixel);
    const std::uint64_t pixelBytes = RowPixelBytes(description);
    if (available < pixelBytes) {
        return 0;
    }
    return static_cast<std::int32_t>(std::min<std::uint64_t>((available - pixelBytes) / rowSize + 1,
                                                             static_cast<std::uint32_t>(description.height)));
}

DecodeStatus StatusOf(const BmpDescription& description) {
    DecodeStatus status;
    status.headerKind = description.headerKind;
    status.headerSize = description.headerSize;
    status.compression = description.compression;
    status.bitsPerPixel = description.bitsPerPixel;
    status.width = description.width;
    status.height = description.height;
    status.pixelOffset = description.pixelOffset;
    status.alphaDeclared = description.alphaDeclared;
    return status;
}

BmpInspection InspectBMP(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    DecodeProfile profile = options.profile;
    if (profile == DecodeProfile::ExactThenComplete) {
        DecodeOptions exact = options;
        exact.profile = DecodeProfile::Exact;
        BmpInspection inspection = InspectBMP(bytes, exact);
        if (inspection.status.ok()) {
            inspection.status.completeRefusal = InspectBMP(bytes, DecodeOptions{}).status.error;
            return inspection;
        }
        profile = DecodeProfile::Complete;
    }
    BmpInspection inspection;
    BmpDescription& description = inspection.description;
    description.fileSize = bytes.size();
    const DecodeError error = profile == DecodeProfile::Exact ? ReadExactHeaders(bytes, description, options.maxPixels)
                                                              : ReadHeaders(bytes, description, options.maxPixels);
    inspection.status = StatusOf(description);
    inspection.status.profile = profile;
    inspection.status.pixelLimit = options.maxPixels;
    inspection.status.error = error;
    if (error == DecodeError::None && !IsRle(description.compression)) {
        const std::int32_t rows = RowsPresent(description, profile, bytes.size());
        inspection.status.missingRows = description.height - rows;
        inspection.status.missingPixels = std::int64_t{description.width} * inspection.status.missingRows;
    }
    return inspection;
}

}  // namespace florwash
