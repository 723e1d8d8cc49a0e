/*
 * Locates a file's colour table and counts its entries from bfOffBits, so Load's palette is
 * bounded by the header layout and by 2^depth.
 */
#include "bitmap/color_table.h"

#include <algorithm>

namespace florwash {

std::int64_t ColorTableStart(const BITMAPFILEHEADER& fileHeader, const BITMAPINFOHEADER& info) {
    const std::int64_t headerEnd = std::int64_t{kFileHeaderSize} + info.biSize;
    // A header of 40 bytes or fewer, or a longer one ending past bfOffBits, falls back to 54.
    if (info.biSize > kInfoHeaderSize && headerEnd <= fileHeader.bfOffBits) {
        return headerEnd;
    }
    return kHeadersSize;
}

std::int32_t ColorSectionRoom(const BITMAPFILEHEADER& fileHeader, const BITMAPINFOHEADER& info) {
    const std::int64_t start = IsIndexedDepth(info.biBitCount) ? ColorTableStart(fileHeader, info) : kHeadersSize;
    // The wrapping unsigned difference, read as signed.
    return static_cast<std::int32_t>(fileHeader.bfOffBits - static_cast<std::uint32_t>(start));
}

std::int32_t PaletteEntriesInFile(const BITMAPFILEHEADER& fileHeader, const BITMAPINFOHEADER& info) {
    const std::uint16_t bits = info.biBitCount;
    if (!IsIndexedDepth(bits)) {
        return 0;
    }
    // Example: an 8-bit file, table at 54, bfOffBits 1078 gives 1024 / 4 = 256 entries; a negative
    // room clamps to 0.
    return std::clamp(ColorSectionRoom(fileHeader, info) / 4, 0, 1 << bits);
}

}  // namespace florwash
