// The Complete profile's pixels: the image is sized and given the
// file's palette, then each row goes through the codec of its format as it
// arrives.

#include <algorithm>
#include <optional>

#include "bitmap/bit_fields.h"
#include "bitmap/bmp_decoder.h"
#include "bitmap/byte_source.h"
#include "bitmap/image_limits.h"
#include "bitmap/pixel_data.h"
#include "bitmap/rle_pixels.h"

namespace florwash {

namespace {

constexpr Pixel kBlack{0, 0, 0, 0};

// BMPImage has no depth 2: such files become depth 8, their four entries
// first in the palette.
std::int32_t ImageDepth(std::int32_t bitsPerPixel) { return bitsPerPixel == 2 ? 8 : bitsPerPixel; }

// The file's entries, then black for every index the file gives no colour.
void SetPalette(const BmpDescription& description, std::span<const std::uint8_t> headerBytes, BMPImage& image) {
    for (std::int32_t index = 0; index < image.ColorCount() && index < 256; ++index) {
        image.SetPaletteColor(index, kBlack);
    }
    std::size_t at = description.paletteOffset;
    for (std::int32_t index = 0; index < description.paletteEntries; ++index, at += description.paletteEntrySize) {
        // Blue, Green, Red, then the reserved byte as Alpha (as Load keeps it)
        // where the entry has one.
        const std::uint8_t fourth = description.paletteEntrySize == 4 ? headerBytes[at + 3] : 0;
        image.SetPaletteColor(index, Pixel{headerBytes[at], headerBytes[at + 1], headerBytes[at + 2], fourth});
    }
}

void DecodeRow2(const std::uint8_t* row, BMPImage& image, std::int32_t imageRow) {
    Pixel* pixel = image.Row(imageRow);
    for (std::int32_t column = 0; column < image.Width(); ++column) {
        const int shift = 6 - 2 * (column % 4);
        pixel[column] = image.PaletteColor(row[column / 4] >> shift & 3);
    }
}

// One stored row into one image row, by the codec of the file's format.
class UncompressedRows {
public:
    UncompressedRows(const BmpDescription& description, BMPImage& target)
        : image(target), bits(description.bitsPerPixel) {
        const bool fourthByteIsAlpha = bits == 32 && description.compression == kBiRgb;
        if ((bits == 16 || bits == 32) && !fourthByteIsAlpha) {
            bitFields.emplace(description.masks, bits);
        }
    }

    void Decode(const std::uint8_t* row, std::int32_t length, std::int32_t imageRow) {
        if (bitFields) {
            bitFields->Decode(row, image.Width(), image.Row(imageRow));
            return;
        }
        switch (bits) {
            case 1:
                image.DecodeRow1(row, length, imageRow);
                break;
            case 2:
                DecodeRow2(row, image, imageRow);
                break;
            case 4:
                image.DecodeRow4(row, length, imageRow);
                break;
            case 8:
                image.DecodeRow8(row, length, imageRow);
                break;
            case 24:
                image.DecodeRow24(row, length, imageRow);
                break;
            default:
                image.DecodeRow32(row, length, imageRow);
                break;
        }
    }

private:
    BMPImage& image;
    std::int32_t bits;
    std::optional<BitFieldRows> bitFields;
};

// Decodes rows as they arrive from source, a transfer's worth at a time, each
// after prepare(image row) has made it ready; a file held in memory is
// decoded where it lies. A row counts once its pixel bytes are there, even
// if its padding is not. Returns how many rows were decoded, or nothing when
// the memory for a transfer cannot be had.
template <typename Prepare>
std::optional<std::int32_t> DecodeRows(const BmpDescription& description, ByteSource& source, BMPImage& image,
                                       Prepare prepare) {
    const std::int32_t rowSize = *StoredRowSize(description.width, description.bitsPerPixel);
    const auto stride = static_cast<std::size_t>(rowSize);
    // The codecs are handed the row's pixel bytes, which the last row may
    // have without its padding.
    const auto pixelBytes = static_cast<std::int32_t>(RowPixelBytes(description));
    const std::int32_t chunkRows = RowsPerTransfer(rowSize, description.height);
    UncompressedRows decoder(description, image);
    std::int32_t row = 0;
    while (row < description.height) {
        const std::int32_t wanted = std::min(chunkRows, description.height - row);
        if (!source.Buffer(stride * static_cast<std::size_t>(wanted))) return std::nullopt;
        const std::span<const std::uint8_t> rows = source.Window();
        const std::int32_t arrived = std::min(wanted, CompleteRows(description, rows.size()));
        for (std::int32_t i = 0; i < arrived; ++i, ++row) {
            const std::int32_t imageRow = description.topDown ? row : description.height - 1 - row;
            prepare(imageRow);
            decoder.Decode(rows.data() + static_cast<std::size_t>(i) * stride, pixelBytes, imageRow);
        }
        if (arrived < wanted) break;
        source.Skip(stride * static_cast<std::size_t>(arrived));
    }
    return row;
}

}  // namespace

DecodeStatus DecodePixels(const BmpDescription& description, std::span<const std::uint8_t> headerBytes,
                          ByteSource& source, BMPImage& image, const DecodeOptions& options) {
    DecodeStatus status = StatusOf(description);
    status.pixelLimit = options.maxPixels;
    const bool rle = description.compression == kBiRle8 || description.compression == kBiRle4;
    // Uncompressed rows are decoded as they arrive. RLE data is taken into
    // memory first, and so is all pixel data when a short file is to be
    // refused, which its size then decides before the image is allocated.
    const bool wholeFirst = rle || options.refuseTruncated;
    const std::uint64_t bound = PixelDataBound(description);
    if (!source.Buffer(wholeFirst ? bound : 1)) {
        status.error = DecodeError::OutOfMemory;
        return status;
    }
    const std::span<const std::uint8_t> first = source.Window();
    const std::span<const std::uint8_t> pixelData =
        first.first(static_cast<std::size_t>(std::min<std::uint64_t>(first.size(), bound)));
    if (pixelData.empty() && options.refuseNoPixelData) {
        status.error = DecodeError::NoPixelData;
        return status;
    }
    if (!rle && options.refuseTruncated) {
        status.missingRows = description.height - CompleteRows(description, pixelData.size());
        status.missingPixels = std::int64_t{status.missingRows} * description.width;
        if (status.truncated()) {
            status.error = DecodeError::TruncatedPixels;
            return status;
        }
    }
    // Every pixel ends up white or decoded, as if the image were made white
    // first: RLE data may skip any pixel, so its image is; uncompressed rows
    // are made white as they are decoded (a 24-bit row keeps that Alpha),
    // and the rows the data does not reach at the end.
    const bool allocated = rle ? image.SetDimensions(description.width, description.height, options.maxPixels)
                               : image.ReplacePixels(description.width, description.height, options.maxPixels);
    if (!allocated) {
        status.error = DecodeError::OutOfMemory;
        return status;
    }
    image.SetDepth(ImageDepth(description.bitsPerPixel));
    SetPalette(description, headerBytes, image);
    image.SetResolutionPelsPerMeter(description.xPelsPerMeter, description.yPelsPerMeter);
    if (!rle) {
        const std::optional<std::int32_t> rows =
            DecodeRows(description, source, image, [&image](std::int32_t row) { image.WhitenRows(row, row + 1); });
        if (!rows) {
            status.error = DecodeError::OutOfMemory;
            return status;
        }
        if (description.topDown) {
            image.WhitenRows(*rows, image.height);
        } else {
            image.WhitenRows(0, image.height - *rows);
        }
        status.missingRows = description.height - *rows;
        status.missingPixels = std::int64_t{status.missingRows} * description.width;
        return status;
    }
    const RlePixelsResult result = DecodeRlePixels(pixelData, description.bitsPerPixel, image);
    status.missingRows = result.missingRows;
    status.missingPixels = result.missingPixels;
    status.droppedPixels = result.droppedPixels;
    if (status.truncated() && options.refuseTruncated) {
        status.error = DecodeError::TruncatedPixels;
    } else if (status.droppedPixels > 0 && options.refuseDamaged) {
        status.error = DecodeError::DamagedPixels;
    }
    return status;
}

}  // namespace florwash
