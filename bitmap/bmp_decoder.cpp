// The Complete profile's pixels: the image is sized and given the
// file's palette, then each row goes through the codec of its format.

#include <optional>

#include "bitmap/bit_fields.h"
#include "bitmap/bmp_decoder.h"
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

// Decodes the rows pixelData holds.
void DecodeRows(const BmpDescription& description, std::span<const std::uint8_t> pixelData, BMPImage& image) {
    const std::int32_t rows = CompleteRows(description, pixelData.size());
    const std::size_t rowSize = static_cast<std::size_t>(*StoredRowSize(description.width, description.bitsPerPixel));
    // The codecs are handed the row's pixel bytes, which the last row may
    // have without its padding.
    const auto pixelBytes = static_cast<std::int32_t>(RowPixelBytes(description));
    UncompressedRows decoder(description, image);
    for (std::int32_t row = 0; row < rows; ++row) {
        const std::int32_t imageRow = description.topDown ? row : description.height - 1 - row;
        decoder.Decode(pixelData.data() + static_cast<std::size_t>(row) * rowSize, pixelBytes, imageRow);
    }
}

}  // namespace

DecodeStatus DecodePixels(const BmpDescription& description, std::span<const std::uint8_t> headerBytes,
                          std::span<const std::uint8_t> pixelData, BMPImage& image, const DecodeOptions& options) {
    DecodeStatus status = StatusOf(description);
    status.pixelLimit = options.maxPixels;
    const bool rle = description.compression == kBiRle8 || description.compression == kBiRle4;
    // What the file's size alone decides, before the image is allocated.
    if (pixelData.empty() && options.refuseNoPixelData) {
        status.error = DecodeError::NoPixelData;
        return status;
    }
    if (!rle) {
        status.missingRows = description.height - CompleteRows(description, pixelData.size());
        status.missingPixels = std::int64_t{status.missingRows} * description.width;
        if (status.truncated() && options.refuseTruncated) {
            status.error = DecodeError::TruncatedPixels;
            return status;
        }
    }
    // White pixels, so that whatever the data does not reach is white.
    if (!image.SetDimensions(description.width, description.height, options.maxPixels)) {
        status.error = DecodeError::OutOfMemory;
        return status;
    }
    image.SetDepth(ImageDepth(description.bitsPerPixel));
    SetPalette(description, headerBytes, image);
    image.SetResolutionPelsPerMeter(description.xPelsPerMeter, description.yPelsPerMeter);
    if (!rle) {
        DecodeRows(description, pixelData, image);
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
