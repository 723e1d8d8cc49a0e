// DecodeBMP and the uncompressed rows: the image is sized and given the
// file's palette, then each row goes through the codec of its format.

#include <optional>

#include "bitmap/bit_fields.h"
#include "bitmap/bmp_decoder.h"
#include "bitmap/image_limits.h"
#include "bitmap/pixel_data.h"
#include "bitmap/pixel_words.h"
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

// Like BMPImage::DecodeRow24, but storing Alpha 0 instead of keeping the
// pixel's own: the image is freshly white (Alpha 0) and long out of cache, so
// not reading it back saves a pass over the image's memory.
void DecodeRow24(const std::uint8_t* row, BMPImage& image, std::int32_t imageRow) {
    Pixel* pixel = image.Row(imageRow);
    // A word at a time; the last pixel bytewise, since its word would reach
    // past the row's pixel bytes.
    const std::int32_t last = image.Width() - 1;
    for (std::int32_t column = 0; column < last; ++column, row += 3) {
        StoreWord(&pixel[column], LoadWord(row) & ~kAlphaBits);
    }
    pixel[last] = Pixel{row[0], row[1], row[2], 0};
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
                DecodeRow24(row, image, imageRow);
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

// Decodes the rows pixelData holds; returns how many.
std::int32_t DecodeRows(const BmpDescription& description, std::span<const std::uint8_t> pixelData, BMPImage& image) {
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
    return rows;
}

}  // namespace

DecodeStatus DecodePixels(const BmpDescription& description, std::span<const std::uint8_t> headerBytes,
                          std::span<const std::uint8_t> pixelData, BMPImage& image, const DecodeOptions& options) {
    DecodeStatus status = StatusOf(description);
    // White pixels, so that whatever the data does not reach is white.
    if (!image.SetDimensions(description.width, description.height)) {
        status.error = DecodeError::OutOfMemory;
        return status;
    }
    image.SetDepth(ImageDepth(description.bitsPerPixel));
    SetPalette(description, headerBytes, image);
    image.SetResolutionPelsPerMeter(description.xPelsPerMeter, description.yPelsPerMeter);
    if (description.compression == kBiRle8 || description.compression == kBiRle4) {
        const RlePixelsResult result = DecodeRlePixels(pixelData, description.bitsPerPixel, image);
        status.missingRows = result.missingRows;
        status.missingPixels = result.missingPixels;
    } else {
        status.missingRows = description.height - DecodeRows(description, pixelData, image);
        status.missingPixels = std::int64_t{status.missingRows} * description.width;
    }
    if (status.truncated() && options.refuseTruncated) {
        status.error = DecodeError::TruncatedPixels;
    }
    return status;
}

DecodeStatus DecodeBMP(std::span<const std::uint8_t> bytes, BMPImage& image, const DecodeOptions& options) {
    const BmpInspection inspection = InspectBMP(bytes);
    if (!inspection.status.ok()) {
        return inspection.status;
    }
    return DecodePixels(inspection.description, bytes, PixelDataOf(inspection.description, bytes), image, options);
}

}  // namespace florwash
