#include "bitmap/rle_pixels.h"

#include <algorithm>
#include <array>

#include "bitmap/bmp_image.h"

namespace florwash {

namespace {

constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// The image as RLE data walks it: file row y (0 at the bottom), column x.
// The position only ever moves forward, and every pixel before it has its
// value, so each pixel is written once.
class RleCanvas {
public:
    explicit RleCanvas(BMPImage& target) : image(target), width(target.Width()), height(target.Height()) {
        for (std::int32_t index = 0; index < 256; ++index) {
            colors[static_cast<std::size_t>(index)] = image.PaletteColor(index);
        }
        row = image.Row(height - 1);
    }

    bool Done() const { return y >= height; }

    // count pixels of one index (RLE8), cut at the row's end. Most runs in
    // real files are a few pixels long, and a loop that stops after each of
    // them costs a mispredicted branch per run; so where the row has room,
    // eight pixels are stored whatever the count. The extra ones are
    // overwritten by whatever comes next, or made white again by Missing()
    // when the data ends.
    void Run(std::int32_t count, std::uint8_t index) {
        const std::int32_t room = width - x;
        const std::int32_t stored = std::min(count, room);
        dropped += count - stored;
        const Pixel colour = colors[index];
        Pixel* out = row + x;
        std::int32_t i = 0;
        if (room >= kRunStores) {
            for (; i < kRunStores; ++i) {
                out[i] = colour;
            }
        }
        for (; i < stored; ++i) {
            out[i] = colour;
        }
        x += stored;
    }

    // count pixels alternating between the colours of indices first and
    // second (RLE4), cut at the row's end.
    void Run(std::int32_t count, std::uint8_t first, std::uint8_t second) {
        const std::int32_t stored = std::min(count, width - x);
        dropped += count - stored;
        const Pixel pair[2] = {colors[first], colors[second]};
        for (std::int32_t i = 0; i < stored; ++i) {
            row[x + i] = pair[i & 1];
        }
        x += stored;
    }

    // One pixel of an absolute run; dropped past the row's end.
    void Put(std::uint8_t index) {
        if (x < width) {
            row[x++] = colors[index];
        } else {
            ++dropped;
        }
    }

    // Moves to column toX of file row toY (clipped to the image), giving
    // every pixel passed over palette entry 0.
    void SkipTo(std::int64_t toX, std::int64_t toY) {
        if (toY >= height) {
            toX = 0;
            toY = height;
        }
        toX = std::min<std::int64_t>(toX, width);
        while (y < toY) {
            std::fill(row + x, row + width, colors[0]);
            x = 0;
            if (++y < height) {
                row = image.Row(height - 1 - y);
            }
        }
        if (y < height) {
            std::fill(row + x, row + toX, colors[0]);
            x = static_cast<std::int32_t>(toX);
        }
    }

    void EndOfLine() { SkipTo(0, std::int64_t{y} + 1); }
    void EndOfBitmap() { SkipTo(0, height); }
    void Delta(std::uint8_t right, std::uint8_t up) { SkipTo(std::int64_t{x} + right, std::int64_t{y} + up); }

    // Counts what the data did not reach, and makes the rest of the current
    // row white again, since runs store ahead of the position.
    RlePixelsResult Finish() {
        if (Done()) {
            return {0, 0, dropped};
        }
        std::fill(row + x, row + width, kWhite);
        const std::int64_t pixels = std::int64_t{height - y} * width - x;
        return {static_cast<std::int32_t>((pixels + width - 1) / width), pixels, dropped};
    }

private:
    static constexpr std::int32_t kRunStores = 8;

    BMPImage& image;
    const std::int32_t width;
    const std::int32_t height;
    std::array<Pixel, 256> colors;
    std::int32_t x = 0;
    std::int32_t y = 0;
    Pixel* row;
    std::int64_t dropped = 0;
};

// Bytes an absolute run of count pixels takes, its padding to 16 bits included.
std::size_t AbsoluteRunBytes(std::int32_t count, std::int32_t bits) {
    const auto bytes = static_cast<std::size_t>(bits == 8 ? count : (count + 1) / 2);
    return bytes + (bytes & 1);
}

// The index of pixel i of an absolute run starting at data.
std::uint8_t AbsoluteIndex(const std::uint8_t* data, std::int32_t i, std::int32_t bits) {
    if (bits == 8) {
        return data[i];
    }
    const std::uint8_t byte = data[i / 2];
    return (i & 1) == 0 ? byte >> 4 : byte & 0x0F;
}

template <std::int32_t Bits>
RlePixelsResult DecodeRle(std::span<const std::uint8_t> data, BMPImage& image) {
    constexpr std::int32_t bits = Bits;
    RleCanvas canvas(image);
    const std::uint8_t* bytes = data.data();
    const std::size_t size = data.size();
    std::size_t at = 0;
    while (!canvas.Done() && size - at >= 2) {
        const std::uint8_t count = bytes[at];
        const std::uint8_t value = bytes[at + 1];
        at += 2;
        if (count > 0) {
            if constexpr (Bits == 8) {
                canvas.Run(count, value);
            } else {
                canvas.Run(count, value >> 4, value & 0x0F);
            }
        } else if (value == kEndOfLine) {
            canvas.EndOfLine();
        } else if (value == kEndOfBitmap) {
            canvas.EndOfBitmap();
        } else if (value == kDelta) {
            if (size - at < 2) {
                break;
            }
            canvas.Delta(bytes[at], bytes[at + 1]);
            at += 2;
        } else {
            // An absolute run cut by the end of the data keeps the pixels
            // that arrived.
            const std::size_t runBytes = AbsoluteRunBytes(value, bits);
            const std::size_t available = std::min(runBytes, size - at);
            const auto arrived =
                static_cast<std::int32_t>(std::min<std::size_t>(value, available * 8 / static_cast<std::size_t>(bits)));
            for (std::int32_t i = 0; i < arrived; ++i) {
                canvas.Put(AbsoluteIndex(bytes + at, i, bits));
            }
            at += available;
        }
    }
    return canvas.Finish();
}

}  // namespace

RlePixelsResult DecodeRlePixels(std::span<const std::uint8_t> data, std::int32_t bits, BMPImage& image) {
    return bits == 8 ? DecodeRle<8>(data, image) : DecodeRle<4>(data, image);
}

}  // namespace florwash
