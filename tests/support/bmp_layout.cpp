/*
 * Assembles a BMP file from a BmpLayout and packs pixel values into stored rows. BuildBmp writes
 * into a zeroed buffer at least 74 bytes long, so every info-header and mask field can go at a
 * fixed offset. It then cuts the buffer back to the headers' real end, appends the palette, pads
 * out to the pixel offset, and fills in bfSize and bfOffBits last, once the total is known.
 * PackRows turns rows given top first into bottom-first stored rows at any bit depth.
 */
#include "support/bmp_layout.h"

#include <algorithm>

namespace florwash {

Bytes BuildBmp(const BmpLayout& layout) {
    // A 12-byte header takes 16-bit width and height fields and 3-byte palette entries.
    const bool core = layout.headerSize == 12;
    const bool bitFields = layout.compression == 3 || layout.compression == 6;
    // 74 bytes reaches the end of the colour-space field at offset 70.
    Bytes head(std::max<std::size_t>(14 + layout.headerSize, 74), 0);
    auto put = [&head](std::size_t at, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            head[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    head[0] = 'B';
    head[1] = 'M';
    put(14, layout.headerSize, 4);
    if (core) {
        put(18, static_cast<std::uint32_t>(layout.width), 2);
        put(20, static_cast<std::uint32_t>(layout.height), 2);
        put(22, 1, 2);
        put(24, layout.bits, 2);
    } else {
        put(18, static_cast<std::uint32_t>(layout.width), 4);
        put(22, static_cast<std::uint32_t>(layout.height), 4);
        put(26, 1, 2);
        put(28, layout.bits, 2);
        put(30, layout.compression, 4);
        // The image size field is always the length of pixelData as given.
        put(34, layout.pixelData.size(), 4);
        put(38, static_cast<std::uint32_t>(layout.xPelsPerMeter), 4);
        put(42, static_cast<std::uint32_t>(layout.yPelsPerMeter), 4);
        put(46, layout.colorsUsed, 4);
        // The masks are always written at 54. Under a 40-byte header they survive only through the
        // bit-fields extension below.
        put(54, layout.masks.red, 4);
        put(58, layout.masks.green, 4);
        put(62, layout.masks.blue, 4);
        put(66, layout.masks.alpha, 4);
        put(70, layout.colorSpace, 4);
    }
    std::size_t headersEnd = 14 + layout.headerSize;
    if (bitFields && layout.headerSize >= 40) {
        // For example, a 40-byte header with compression 3 moves the end from 54 to 66, keeping
        // the red, green and blue masks; compression 6 keeps alpha too and ends at 70. A 12-byte
        // header never gets masks.
        headersEnd = std::max<std::size_t>(headersEnd, layout.compression == 6 ? 70 : 66);
    }
    // Shrinking drops the fields written past the header. A 40-byte header without bit fields
    // keeps 54 bytes.
    head.resize(headersEnd);
    for (const Pixel& entry : layout.palette) {
        head.push_back(entry.Blue);
        head.push_back(entry.Green);
        head.push_back(entry.Red);
        if (!core) head.push_back(entry.Alpha);
    }
    // With no offset given, the pixels start right after the palette. A smaller given offset
    // leaves the bytes in place and only changes bfOffBits.
    const std::uint32_t offset = layout.pixelOffset.value_or(static_cast<std::uint32_t>(head.size()));
    // A larger offset leaves a zero-filled gap before the pixel data.
    head.resize(std::max<std::size_t>(head.size(), offset), 0);
    const std::size_t total = head.size() + layout.pixelData.size();
    put(2, total, 4);
    put(10, offset, 4);
    head.insert(head.end(), layout.pixelData.begin(), layout.pixelData.end());
    return head;
}

Bytes PackRows(const std::vector<std::vector<std::uint32_t>>& topDownRows, std::int32_t bits) {
    Bytes data;
    for (auto row = topDownRows.rbegin(); row != topDownRows.rend(); ++row) {
        Bytes packed;
        std::uint64_t accumulator = 0;
        int pending = 0;
        for (std::uint32_t value : *row) {
            // Values are packed most significant first and are taken to fit in bits. For example,
            // at 4 bits, 0xA and 0xB give the byte 0xAB.
            accumulator = accumulator << bits | value;
            pending += bits;
            while (pending >= 8) {
                pending -= 8;
                packed.push_back(static_cast<std::uint8_t>(accumulator >> pending));
            }
        }
        // Leftover bits move to the top of the last byte. For example, 1, 0, 1 at 1 bit gives
        // 0b10100000.
        if (pending > 0) packed.push_back(static_cast<std::uint8_t>(accumulator << (8 - pending)));
        // Multi-byte values are little-endian in the file.
        if (bits > 8) {
            // Each value's bytes are swapped in place. For example, a 16-bit 0x1234 packed as 12
            // 34 becomes 34 12.
            for (std::size_t at = 0; at < packed.size(); at += static_cast<std::size_t>(bits / 8)) {
                std::reverse(packed.begin() + static_cast<std::ptrdiff_t>(at),
                             packed.begin() + static_cast<std::ptrdiff_t>(at) + bits / 8);
            }
        }
        // Rounds each row up to a multiple of 4 bytes, so 3 bytes become 4.
        packed.resize((packed.size() + 3) / 4 * 4, 0);
        data.insert(data.end(), packed.begin(), packed.end());
    }
    return data;
}

}  // namespace florwash
