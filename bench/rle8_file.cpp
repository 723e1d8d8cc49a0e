/*
 * Builds an RLE8 BMP from the 8-bit photo-like file. It reads that file, uses InspectBMP to find
 * where the pixels start, and copies the headers and palette unchanged. It then codes each stored
 * row with EncodeRow, adds the end-of-bitmap code, and patches the size and compression fields in
 * place. The result is written again on every call; nothing is cached.
 */
#include "bench/rle8_file.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_files.h"
#include "bitmap/bmp_decoder.h"

namespace florwash {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes value little-endian over bytes already present; bytes must be at least at + 4 long.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Runs of two or more equal indices, absolute runs (of three or more) for
// the rest, as an RLE8 encoder does.
void EncodeRow(const std::uint8_t* row, std::size_t width, Bytes& out) {
    // Row 5 5 5 7 8 9 becomes 3 5 (a run), then 0 3 7 8 9 0 (an absolute run padded to even
    // length), then 0 0.
    std::size_t x = 0;
    while (x < width) {
        std::size_t run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.insert(out.end(), {static_cast<std::uint8_t>(run), row[x]});
            x += run;
            continue;
        }
        std::size_t literal = 1;
        while (x + literal < width && literal < 255 &&
               !(x + literal + 1 < width && row[x + literal] == row[x + literal + 1])) {
            ++literal;
        }
        // Absolute mode needs at least three bytes, so one or two leftovers go out as runs of
        // length 1.
        if (literal < 3) {
            for (std::size_t i = 0; i < literal; ++i) out.insert(out.end(), {1, row[x + i]});
        } else {
            out.insert(out.end(), {0, static_cast<std::uint8_t>(literal)});
            out.insert(out.end(), row + x, row + x + literal);
            if (literal % 2 == 1) out.push_back(0);
        }
        x += literal;
    }
    // 0 0 ends the line.
    out.insert(out.end(), {0, 0});
}

}  // namespace

std::string PhotoRle8File(std::int32_t width, std::int32_t height) {
    const std::string source = PhotoFile(width, height, 8);
    std::ifstream in(source, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const BmpInspection inspection = InspectBMP(file);
    if (source.empty() || !inspection.status.ok()) return {};
    const BmpDescription& description = inspection.description;
    // The headers and palette as they are, then the coded rows.
    Bytes out(file.begin(), file.begin() + description.pixelOffset);
    // Stored 8-bit rows are padded to a multiple of 4 bytes: width 1001 gives 1004. Rows are coded
    // in the order they are stored.
    const std::size_t rowSize = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    for (std::int32_t row = 0; row < height; ++row) {
        EncodeRow(file.data() + description.pixelOffset + static_cast<std::size_t>(row) * rowSize,
                  static_cast<std::size_t>(width), out);
    }
    // 0 1 ends the bitmap.
    out.insert(out.end(), {0, 1});
    // The offsets are the header's file size (2), compression (30) and image size (34), which here
    // is the count of coded bytes after the palette.
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 30, 1);  // biCompression: RLE8
    Put32(out, 34, static_cast<std::uint32_t>(out.size() - description.pixelOffset));
    const std::string path = ScratchPath("photo-rle8-" + std::to_string(width) + "x" + std::to_string(height) + ".bmp");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return path;
}

}  // namespace florwash
