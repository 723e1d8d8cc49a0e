// The Exact profile, which is BMPImage::Load: the file header, the 40-byte
// info header, the palette or mask section, the gap, then the rows, bottom
// row first, each part read from where the one before it ended. The header
// rules are the inspection's (bmp_inspect.cpp); this file only reads.

#include <algorithm>
#include <array>

#include "bitmap/bmp_image.h"
#include "bitmap/exact_profile.h"
#include "bitmap/image_limits.h"
#include "bitmap/little_endian_fields.h"
#include "bitmap/pixel_data.h"
#include "bitmap/sixteen_bit_pixels.h"
#include "platform/scratch_array.h"

namespace florwash {

namespace {

using RowDecoder = bool (BMPImage::*)(const std::uint8_t*, std::int32_t, std::int32_t);

RowDecoder DecoderFor(std::int32_t bitDepth) {
    switch (bitDepth) {
        case 1:
            return &BMPImage::DecodeRow1;
        case 4:
            return &BMPImage::DecodeRow4;
        case 8:
            return &BMPImage::DecodeRow8;
        case 24:
            return &BMPImage::DecodeRow24;
        default:
            return &BMPImage::DecodeRow32;
    }
}

// The options Load reads with: the Exact profile, and nothing refused that
// the module's loader took.
DecodeOptions LoadOptions() {
    DecodeOptions options;
    options.profile = DecodeProfile::Exact;
    options.refuseNoPixelData = false;
    return options;
}

// Bytes of the rows the Exact profile reads, after rowsOffset.
std::uint64_t ExactRowBytes(const BmpDescription& description) {
    return std::uint64_t{static_cast<std::uint32_t>(*StoredRowSize(description.width, description.bitsPerPixel))} *
           static_cast<std::uint32_t>(description.height);
}

// Refusals of the pixel data that the options ask for, judged from the
// file's size before the image is allocated: the bytes up to the rows (and
// all of them for refuseTruncated) are read ahead into memory first.
DecodeError CheckPixelData(ByteSource& source, DecodeStatus& status, const BmpDescription& description,
                           const DecodeOptions& options) {
    if (!options.refuseTruncated && !options.refuseNoPixelData) {
        return DecodeError::None;
    }
    const std::uint64_t wanted = description.rowsOffset + (options.refuseTruncated ? ExactRowBytes(description) : 1);
    if (!source.Buffer(wanted)) {
        return DecodeError::OutOfMemory;
    }
    const DecodeStatus counted = InspectBMP(source.Window(), options).status;
    if (options.refuseNoPixelData && source.Window().size() <= description.rowsOffset) {
        return DecodeError::NoPixelData;
    }
    if (options.refuseTruncated) {
        status.missingRows = counted.missingRows;
        status.missingPixels = counted.missingPixels;
        if (counted.truncated()) return DecodeError::TruncatedPixels;
    }
    return DecodeError::None;
}

}  // namespace

void BMPImage::Refuse() {
    SetDimensions(1, 1);
    SetDepth(1);
}

DecodeStatus ReadExactProfile(ByteSource& source, BMPImage& image, const DecodeOptions& given) {
    DecodeOptions options = given;
    options.profile = DecodeProfile::Exact;
    source.Buffer(kHeadersSize);
    const BmpInspection inspection = InspectBMP(source.Window(), options);
    DecodeStatus status = inspection.status;
    const BmpDescription& description = inspection.description;
    if (status.error == DecodeError::NotBmp) {
        return status;
    }
    if (status.error != DecodeError::TruncatedHeader) {
        // Taken before the remaining checks, so a file they refuse still
        // leaves its resolution in the image.
        image.xPelsPerMeter = description.xPelsPerMeter;
        image.yPelsPerMeter = description.yPelsPerMeter;
    }
    if (status.ok()) {
        status.error = CheckPixelData(source, status, description, options);
    }
    if (!status.ok()) {
        image.Refuse();
        return status;
    }
    image.SetDepth(description.bitsPerPixel);
    // Every pixel ends up white or decoded from the file: the rows are made
    // white as they are decoded, and those not read at the end, instead of a
    // pass over the whole image beforehand.
    if (!image.ReplacePixels(description.width, description.height, options.maxPixels)) {
        status.error = DecodeError::OutOfMemory;
        image.Refuse();
        return status;
    }
    source.Skip(kHeadersSize);
    std::uint64_t at = kHeadersSize;
    if (image.HasPalette()) {
        // The extra bytes of a longer info header are passed over to reach
        // the table.
        source.Skip(description.paletteOffset - at);
        image.ReadPalette(description.paletteEntries, source);
        at = description.paletteOffset + std::uint64_t{4} * static_cast<std::uint32_t>(description.paletteEntries);
    }
    if (image.bitDepth == 16) {
        image.WhitenRows(0, image.height);
        const std::uint64_t masks = description.compression == kBiBitfields ? 12 : 0;
        status.missingRows =
            ReadSixteenBitPixels(image, source, description.compression, description.rowsOffset - at - masks);
    } else {
        source.Skip(description.rowsOffset - at);
        // Rows height - 1 down to the returned count hold the file's pixels;
        // the ones above them stay white.
        status.missingRows = image.DecodeStoredRows(source);
        image.WhitenRows(0, status.missingRows);
    }
    status.missingPixels = std::int64_t{status.missingRows} * description.width;
    return status;
}

bool BMPImage::Load(const char* path) { return LoadWithStatus(path).ok(); }

LoadStatus BMPImage::LoadWithStatus(const char* path) { return ReadBMPFile(path, *this, LoadOptions()); }

LoadStatus LoadVerdict(std::span<const std::uint8_t> bytes) {
    DecodeStatus status = InspectBMP(bytes, LoadOptions()).status;
    // The headers alone say nothing of the rows.
    status.missingRows = 0;
    status.missingPixels = 0;
    return status;
}

void BMPImage::ReadPalette(std::int32_t entries, ByteSource& source) {
    // biClrUsed is not consulted. A failed read leaves the standard colour
    // (a cut one the bytes that arrived), and every entry the file does not
    // give becomes white.
    for (std::int32_t i = 0; i < entries; ++i) {
        // Pixel has the byte layout of a file entry: Blue, Green, Red, reserved.
        source.Read(&palette[i], 4);
    }
    for (std::int32_t i = entries; i < ColorCount(); ++i) {
        SetPaletteColor(i, kWhite);
    }
}

// Decodes rows from the bottom up, each made white first (the 24-bit decoder
// keeps Alpha), while the row is in cache. Returns how many rows, from row 0,
// were not read. Bytes in memory are decoded where they lie; a stream's
// arrive several rows per read. A row that arrives short is never decoded:
// it ends the pixels.
std::int32_t BMPImage::DecodeStoredRows(ByteSource& source) {
    const std::int32_t rowSize = *StoredRowSize(width, bitDepth);
    const std::int32_t chunkRows = RowsPerTransfer(rowSize, height);
    const auto stride = static_cast<std::size_t>(rowSize);
    ScratchArray<std::uint8_t> buffer;
    const RowDecoder decode = DecoderFor(bitDepth);
    std::int32_t row = height - 1;
    while (row >= 0) {
        const std::int32_t wanted = std::min(chunkRows, row + 1);
        const std::size_t bytes = stride * static_cast<std::size_t>(wanted);
        const std::uint8_t* rows = source.Window().data();
        std::size_t arrived = static_cast<std::size_t>(wanted);
        if (source.Window().size() >= bytes) {
            source.Skip(bytes);
        } else {
            if (!buffer) buffer = AllocateScratch<std::uint8_t>(stride * static_cast<std::size_t>(chunkRows));
            if (!buffer) return row + 1;
            rows = buffer.get();
            arrived = source.Read(buffer.get(), bytes) / stride;
        }
        for (std::size_t i = 0; i < arrived; ++i, --row) {
            WhitenRows(row, row + 1);
            if (!(this->*decode)(rows + i * stride, rowSize, row)) {
                return row + 1;
            }
        }
        if (arrived < static_cast<std::size_t>(wanted)) {
            break;
        }
    }
    return row + 1;
}

}  // namespace florwash
