/*
 * Size arithmetic for images, rows and written sections, widened to 64 bits before any product.
 */
#include "bitmap/image_limits.h"

#include <limits>

namespace florwash {

bool PixelCountWithinLimit(std::int64_t width, std::int64_t height, std::int64_t limit) {
    // Each side is bounded before the product, which then cannot overflow
    // (the largest sides are 2^31, so the product stays below 2^62).
    return width >= 1 && height >= 1 && width <= limit && height <= limit && width * height <= limit;
}

std::optional<std::int32_t> StoredRowSize(std::int32_t width, std::int32_t bitDepth) {
    const std::int64_t bits = std::int64_t{width} * std::int64_t{bitDepth};
    if (width < 1 || bitDepth < 1 || bits > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    // Rounds bits up to bytes, then bytes up to a multiple of 4: width 3 at 24 bits is 72 bits, 9
    // bytes, stored as 12.
    const std::int64_t bytes = (bits + 7) / 8;
    return static_cast<std::int32_t>((bytes + 3) / 4 * 4);
}

std::int64_t WrittenColorSectionSize(std::int32_t bitDepth) {
    switch (bitDepth) {
        case 1:
        case 4:
        case 8:
            // 4 << depth is 4 bytes per entry times 2^depth entries: 8, 64 or 1024 bytes.
            return std::int64_t{4} << bitDepth;
        case 16:
            return 12;
        default:
            return 0;
    }
}

std::int32_t RowsPerTransfer(std::int32_t rowSize, std::int32_t height) {
    constexpr std::int32_t kTransferBytes = 1 << 20;
    // A row over 1 MiB gives 0 rows here, which is raised to 1 below.
    const std::int32_t rows = rowSize > 0 ? kTransferBytes / rowSize : 1;
    return rows < 1 ? 1 : rows > height ? height : rows;
}

}  // namespace florwash
