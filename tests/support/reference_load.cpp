/*
 * A reference BMP loader that reads the file header, info header, palette and pixel rows in
 * sequence from a C stream. It writes into the image only through SetDepth, SetDimensions, the
 * palette setters and the DecodeRow functions. 16-bit images take their own path with masks. Every
 * other accepted depth is read row by row, bottom row first, until a short read or a failed
 * decode. Refusals reset the image to 1 x 1 at depth 1.
 */
#include "support/reference_load.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace florwash {

namespace {

// Fails without reading once the end-of-file indicator is set; a short read
// leaves the bytes that arrived in the buffer.
bool Exact(void* buffer, std::size_t size, std::FILE* file) {
    // Once a read has hit the end, every later read fails at once without touching its buffer.
    if (std::feof(file)) return false;
    return std::fread(buffer, size, 1, file) == 1;
}

// A little-endian field read over its current value.
template <typename T>
bool Field(T& field, std::FILE* file) {
    std::uint8_t bytes[sizeof(T)];
    // The buffer starts as the field's current bytes, so any byte the read does not deliver keeps
    // its old value.
    auto value = static_cast<std::make_unsigned_t<T>>(field);
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    const bool read = Exact(bytes, sizeof(T), file);
    std::make_unsigned_t<T> out = 0;
    // The bytes are reassembled high byte first, so bytes[0] ends up as the lowest byte.
    for (std::size_t i = sizeof(T); i-- > 0;) out = static_cast<decltype(out)>(out << 8 | bytes[i]);
    field = static_cast<T>(out);
    return read;
}

void Skip(std::int64_t count, std::FILE* file) {
    std::uint8_t scratch[4096];
    while (count > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof scratch));
        // Skipping stops quietly at the end of the file.
        if (!Exact(scratch, piece, file)) return;
        count -= static_cast<std::int64_t>(piece);
    }
}

bool Decode(BMPImage& image, const std::uint8_t* row, std::int32_t length, std::int32_t at) {
    switch (image.Depth()) {
        case 1:
            return image.DecodeRow1(row, length, at);
        case 4:
            return image.DecodeRow4(row, length, at);
        case 8:
            return image.DecodeRow8(row, length, at);
        case 24:
            return image.DecodeRow24(row, length, at);
        default:
            // Only depth 32 reaches this branch: validation admits 1, 4, 8, 16, 24 and 32, and 16
            // returns earlier.
            return image.DecodeRow32(row, length, at);
    }
}

// The mask is shifted down until at most five bits remain. 0x7C00 gives 10, 0x03E0 gives 5, and
// 0x001F gives 0.
int ShiftOf(std::uint16_t mask) {
    int shift = 0;
    while ((mask >> shift) > 31) ++shift;
    return shift;
}

void SixteenBit(BMPImage& image, std::FILE* file, std::uint32_t compression, std::int64_t gap) {
    std::uint16_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression != 0) {
        for (std::uint16_t& mask : masks) {
            std::uint16_t high = 0;
            // Each mask is stored as 32 bits. Only the low half is kept, and the high half is read
            // to move past it.
            Field(mask, file);
            Field(high, file);
        }
    }
    Skip(gap, file);
    std::uint16_t word = 0;
    // Rows pad to four bytes: width 3 takes 6 bytes plus 2 of padding, and width 2 needs none.
    const std::int32_t pad = (4 - (2 * image.Width()) % 4) % 4;
    for (std::int32_t row = image.Height() - 1; row >= 0; --row) {
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            // A word the end of the file cuts leaves the last whole one.
            std::uint8_t bytes[2];
            // word starts at 0, so a file that ends before the first pixel yields black.
            if (Exact(bytes, 2, file)) word = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
            Pixel& pixel = image.Row(row)[column];
            // Each 5-bit value is scaled by 8, so 31 becomes 248.
            pixel.Red = static_cast<std::uint8_t>(((word & masks[0]) >> ShiftOf(masks[0])) * 8);
            pixel.Green = static_cast<std::uint8_t>(((word & masks[1]) >> ShiftOf(masks[1])) * 8);
            pixel.Blue = static_cast<std::uint8_t>(((word & masks[2]) >> ShiftOf(masks[2])) * 8);
        }
        for (std::int32_t i = 0; i < pad; ++i) {
            std::uint8_t scratch = 0;
            Exact(&scratch, 1, file);
        }
    }
}

}  // namespace

ReferenceResult ReferenceLoad(const std::filesystem::path& path, BMPImage& image) {
    ReferenceResult result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        image.SetDepth(1);
        image.SetDimensions(1, 1);
        result.verdict = ReferenceVerdict::CannotOpen;
        return result;
    }
    auto refuse = [&](ReferenceVerdict verdict) {
        image.SetDimensions(1, 1);
        image.SetDepth(1);
        result.verdict = verdict;
        std::fclose(file);
        return result;
    };
    // The type starts at the expected value, so an empty file passes this check and is reported as
    // Refused, not NotBmp.
    std::uint16_t type = 19778;
    bool complete = Field(type, file);
    if (type != 19778) {
        std::fclose(file);
        result.verdict = ReferenceVerdict::NotBmp;
        return result;
    }
    std::uint32_t fileSize = 0, offBits = 0, size = 0, compression = 0, imageSize = 0, used = 0, important = 0;
    std::uint16_t reserved1 = 0, reserved2 = 0, planes = 0, bits = 0;
    std::int32_t width = 0, height = 0, xPels = 0, yPels = 0;
    // & rather than && makes every Field call run. Fields that could not be read keep their
    // initial zero.
    complete &= Field(fileSize, file) & Field(reserved1, file) & Field(reserved2, file) & Field(offBits, file);
    complete &= Field(size, file) & Field(width, file) & Field(height, file) & Field(planes, file) & Field(bits, file) &
                Field(compression, file) & Field(imageSize, file) & Field(xPels, file) & Field(yPels, file) &
                Field(used, file) & Field(important, file);
    if (!complete) return refuse(ReferenceVerdict::Refused);
    result.resolutionSet = true;
    result.xPelsPerMeter = xPels;
    result.yPelsPerMeter = yPels;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    // The area cap keeps SetDimensions bounded. The width x bits cap keeps rowSize within int32.
    if (compression == 1 || compression == 2 || compression > 3 || (compression == 3 && bits != 16) ||
        !(indexed || bits == 16 || bits == 24 || bits == 32) || width <= 0 || height <= 0 ||
        std::int64_t{width} * height > (std::int64_t{1} << 28) || std::int64_t{width} * bits > INT32_MAX) {
        return refuse(ReferenceVerdict::Refused);
    }
    image.SetDepth(bits);
    if (!image.SetDimensions(width, height)) return refuse(ReferenceVerdict::Refused);

    // The colour table follows a longer info header when that header ends
    // within bfOffBits.
    const std::int64_t headerEnd = 14 + std::int64_t{size};
    // For example, size 124 with offBits 1162 at depth 8 puts the table at 138. Size 40 puts it at
    // 54.
    const std::int64_t tableStart = indexed && size > 40 && headerEnd <= offBits ? headerEnd : 54;
    // The difference is taken as int32, so offBits below tableStart gives a negative gap, clamped
    // to 0 later.
    std::int64_t gap = static_cast<std::int32_t>(offBits - static_cast<std::uint32_t>(tableStart));
    if (indexed) {
        Skip(tableStart - 54, file);
        // With offBits 1078 at depth 8, the gap is 1024, which is 256 entries. A smaller gap reads
        // fewer entries and the rest become white.
        const std::int64_t entries = std::clamp<std::int64_t>(gap / 4, 0, std::int64_t{1} << bits);
        for (std::int32_t i = 0; i < (1 << bits); ++i) {
            Pixel entry = image.PaletteColor(i);
            if (i < entries) {
                // The four bytes are copied directly into the entry. A short read leaves the rest
                // of the previous palette colour.
                Exact(&entry, 4, file);
            } else {
                entry = kWhite;
            }
            image.SetPaletteColor(i, entry);
        }
        // The full table size is subtracted even when fewer entries were read. That makes gap
        // negative, and it is then clamped to 0.
        gap -= std::int64_t{4} << bits;
    } else if (bits == 16 && compression == 3) {
        // The three 4-byte masks come out of the gap because SixteenBit reads them itself.
        gap -= 12;
    }
    gap = std::max<std::int64_t>(gap, 0);
    if (bits == 16) {
        SixteenBit(image, file, compression, gap);
        std::fclose(file);
        return result;
    }
    Skip(gap, file);
    // Width 3 at depth 24 gives (72 + 31) / 32 x 4 = 12 bytes.
    const std::int32_t rowSize = static_cast<std::int32_t>((std::int64_t{width} * bits + 31) / 32 * 4);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowSize));
    // Rows are stored bottom up. Rows after a short read or a failed decode are left as
    // SetDimensions left them.
    for (std::int32_t at = height - 1; at >= 0; --at) {
        if (std::fread(row.data(), row.size(), 1, file) != 1 || !Decode(image, row.data(), rowSize, at)) break;
    }
    std::fclose(file);
    return result;
}

}  // namespace florwash
