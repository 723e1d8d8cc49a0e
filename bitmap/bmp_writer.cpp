// BMPImage::Save: headers, palette or mask section, then the rows, bottom row
// first, each padded with zero bytes to a multiple of 4.

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include <utility>

#include "bitmap/bmp_headers.h"
#include "bitmap/bmp_image.h"
#include "bitmap/file_handle.h"
#include "bitmap/header_fields.h"
#include "bitmap/image_limits.h"
#include "bitmap/little_endian_fields.h"
#include "bitmap/nearest_color_search.h"
#include "bitmap/resolution.h"
#include "bitmap/sixteen_bit_pixels.h"
#include "platform/scratch_array.h"

namespace florwash {

namespace {

// Every write is attempted even after one failed; true when all succeeded.
bool WriteFileHeader(const BITMAPFILEHEADER& header, std::FILE* file) {
    bool written = WriteField(header.bfType, file);
    VisitFileHeaderAfterType(header, [&](auto field) { written &= WriteField(field, file); });
    return written;
}

bool WriteInfoHeader(const BITMAPINFOHEADER& header, std::FILE* file) {
    bool written = true;
    VisitInfoHeader(header, [&](auto field) { written &= WriteField(field, file); });
    return written;
}

using RowEncoder = bool (BMPImage::*)(std::uint8_t*, std::int32_t, std::int32_t) const;

RowEncoder EncoderFor(std::int32_t bitDepth) {
    switch (bitDepth) {
        case 24:
            return &BMPImage::EncodeRow24;
        default:
            return &BMPImage::EncodeRow32;
    }
}

SaveStatus Failure(SaveError error) { return SaveStatus{error, errno}; }

// What a BITMAPV5HEADER adds to the 40 bytes of BITMAPINFOHEADER, in file
// order. The 36 bytes of CIE endpoints and the three gamma words that follow
// the colour space are not used with sRGB and are written as 0.
struct V5Fields {
    std::uint32_t bV5RedMask = 0x00FF0000;
    std::uint32_t bV5GreenMask = 0x0000FF00;
    std::uint32_t bV5BlueMask = 0x000000FF;
    std::uint32_t bV5AlphaMask = 0xFF000000;
    std::uint32_t bV5CSType = 0x73524742;  // 'sRGB'
    std::uint32_t bV5Intent = 4;           // LCS_GM_IMAGES: perceptual
    std::uint32_t bV5ProfileData = 0;      // offset of an embedded profile from the info header
    std::uint32_t bV5ProfileSize = 0;
};

constexpr std::size_t kV5UnusedColorBytes = 36 + 3 * 4;

bool WriteV5Fields(const V5Fields& fields, std::FILE* file) {
    bool written = true;
    for (const std::uint32_t field :
         {fields.bV5RedMask, fields.bV5GreenMask, fields.bV5BlueMask, fields.bV5AlphaMask, fields.bV5CSType}) {
        written &= WriteField(field, file);
    }
    const std::uint8_t zeros[kV5UnusedColorBytes] = {};
    written &= std::fwrite(zeros, 1, sizeof zeros, file) == sizeof zeros;
    const std::uint32_t reserved = 0;
    for (const std::uint32_t field : {fields.bV5Intent, fields.bV5ProfileData, fields.bV5ProfileSize, reserved}) {
        written &= WriteField(field, file);
    }
    return written;
}

// The bytes before the rows of Save's files: headers and the palette or masks.
std::int64_t RowsOffset(std::int32_t bitDepth) { return kHeadersSize + WrittenColorSectionSize(bitDepth); }

// The file's length for the image with rowsOffset bytes before its rows, or
// nothing when the image cannot be stored in a BMP file: its rows beyond
// 32-bit sizes or the file beyond the 4 GiB that bfSize describes. Sizes in
// 64-bit arithmetic.
std::optional<std::int64_t> FileSizeFor(std::int32_t width, std::int32_t height, std::int32_t bitDepth,
                                        std::int64_t rowsOffset) {
    const std::optional<std::int32_t> rowSize = StoredRowSize(width, bitDepth);
    if (!rowSize) {
        return std::nullopt;
    }
    const std::int64_t fileSize = rowsOffset + std::int64_t{*rowSize} * height;
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return fileSize;
}

}  // namespace

bool BMPImage::Save(const char* path) { return SaveWithStatus(path).ok(); }

SaveStatus BMPImage::SaveWithStatus(const char* path) { return std::as_const(*this).SaveWithStatus(path); }

bool BMPImage::Save(const char* path) const { return SaveWithStatus(path).ok(); }

SaveStatus BMPImage::SaveWithStatus(const char* path) const {
    // Checked before the file is opened, so an image too large for the format
    // creates nothing.
    if (!FileSizeFor(width, height, bitDepth, RowsOffset(bitDepth))) {
        return SaveStatus{SaveError::TooLarge};
    }
    if (path == nullptr) {
        return SaveStatus{SaveError::CannotOpen, EINVAL};
    }
    std::FILE* opened = std::fopen(path, "wb");
    if (opened == nullptr) {
        return Failure(SaveError::CannotOpen);
    }
    FileHandle file(opened);
    const SaveStatus status = SaveToStream(file.get());
    if (status.ok() && !file.Close()) {
        return Failure(SaveError::WriteFailed);
    }
    return status;
}

SaveStatus BMPImage::SaveToStream(std::FILE* file) const {
    // For every image the row size times the height is the pixel byte count,
    // so bfSize is the file's length and bfOffBits the offset of the first row.
    const std::optional<std::int64_t> fileSize = FileSizeFor(width, height, bitDepth, RowsOffset(bitDepth));
    if (!fileSize) {
        return SaveStatus{SaveError::TooLarge};
    }
    if (file == nullptr) {
        return SaveStatus{SaveError::CannotOpen, EINVAL};
    }
    const std::int64_t colorBytes = WrittenColorSectionSize(bitDepth);
    BITMAPFILEHEADER fileHeader;
    fileHeader.bfSize = static_cast<std::uint32_t>(*fileSize);
    fileHeader.bfOffBits = static_cast<std::uint32_t>(kHeadersSize + colorBytes);
    BITMAPINFOHEADER info;
    info.biSize = kInfoHeaderSize;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = static_cast<std::uint16_t>(bitDepth);
    info.biCompression = bitDepth == 16 ? kBiBitfields : kBiRgb;
    info.biSizeImage = static_cast<std::uint32_t>(*fileSize - kHeadersSize - colorBytes);
    info.biXPelsPerMeter = PelsPerMeterOrDefault(xPelsPerMeter);
    info.biYPelsPerMeter = PelsPerMeterOrDefault(yPelsPerMeter);

    bool written = WriteFileHeader(fileHeader, file);
    written = written && WriteInfoHeader(info, file);
    if (bitDepth == 16) {
        written = written && WriteSixteenBitPixels(*this, file);
    } else {
        written = written && WriteColorSection(file);
        written = written && WriteRows(file, bitDepth);
    }
    // Flushed here so that a full disk or a closed pipe is reported by the
    // save and not lost in a later close.
    if (!written || std::fflush(file) != 0) {
        return Failure(SaveError::WriteFailed);
    }
    return SaveStatus{};
}

bool BMPImage::WriteColorSection(std::FILE* file) const {
    if (!HasPalette()) {
        return true;
    }
    // Every indexed image holds its palette, so the full table of 2^depth
    // entries is written as it stands.
    const std::int32_t count = ColorCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (std::fwrite(&palette[i], 4, 1, file) != 1) {
            return false;
        }
    }
    return true;
}

bool BMPImage::WriteRows(std::FILE* file, std::int32_t bits) const {
    const std::int32_t rowSize = *StoredRowSize(width, bits);
    const std::int32_t chunkRows = RowsPerTransfer(rowSize, height);
    const auto stride = static_cast<std::size_t>(rowSize);
    // Zeroed once: the encoders leave the pad bytes alone, so they stay 0.
    const ScratchArray<std::uint8_t> buffer =
        AllocateZeroedScratch<std::uint8_t>(stride * static_cast<std::size_t>(chunkRows));
    if (!buffer) {
        errno = ENOMEM;
        return false;
    }
    const RowEncoder encode = EncoderFor(bits);
    const bool indexed = IsIndexedDepth(bits);
    // Indexed rows share one nearest-colour search across the whole image.
    NearestColorSearch search(*this);
    // Several rows per write, bottom row first.
    std::int32_t row = height - 1;
    while (row >= 0) {
        const std::int32_t rows = std::min(chunkRows, row + 1);
        for (std::int32_t i = 0; i < rows; ++i) {
            std::uint8_t* stored = buffer.get() + static_cast<std::size_t>(i) * stride;
            const bool encoded = indexed ? EncodeIndexedRow(*this, bits, stored, rowSize, row - i, search)
                                         : (this->*encode)(stored, rowSize, row - i);
            if (!encoded) {
                return false;
            }
        }
        if (std::fwrite(buffer.get(), stride, static_cast<std::size_t>(rows), file) != static_cast<std::size_t>(rows)) {
            return false;
        }
        row -= rows;
    }
    return true;
}

SaveStatus BMPImage::SaveWithAlphaToStream(std::FILE* file) {
    constexpr std::int32_t kBits = 32;
    constexpr std::int64_t kRowsOffset = kFileHeaderSize + kV5HeaderSize;
    const std::optional<std::int64_t> fileSize = FileSizeFor(width, height, kBits, kRowsOffset);
    if (!fileSize) {
        return SaveStatus{SaveError::TooLarge};
    }
    if (file == nullptr) {
        return SaveStatus{SaveError::CannotOpen, EINVAL};
    }
    BITMAPFILEHEADER fileHeader;
    fileHeader.bfSize = static_cast<std::uint32_t>(*fileSize);
    fileHeader.bfOffBits = static_cast<std::uint32_t>(kRowsOffset);
    BITMAPINFOHEADER info;
    info.biSize = kV5HeaderSize;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = static_cast<std::uint16_t>(kBits);
    info.biCompression = kBiBitfields;
    info.biSizeImage = static_cast<std::uint32_t>(*fileSize - kRowsOffset);
    info.biXPelsPerMeter = PelsPerMeterOrDefault(xPelsPerMeter);
    info.biYPelsPerMeter = PelsPerMeterOrDefault(yPelsPerMeter);

    bool written = WriteFileHeader(fileHeader, file);
    written = written && WriteInfoHeader(info, file);
    written = written && WriteV5Fields(V5Fields{}, file);
    written = written && WriteRows(file, kBits);
    if (!written || std::fflush(file) != 0) {
        return Failure(SaveError::WriteFailed);
    }
    return SaveStatus{};
}

}  // namespace florwash
