#include "formats/png_codec.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

#include "bitmap/image_limits.h"
#include "formats/codec_support.h"

namespace florwash {

namespace {

constexpr ImageFormat kFormat = ImageFormat::Png;

// No side can exceed the pixel limit; the product is checked after the header.
constexpr std::uint32_t kLargestSide = static_cast<std::uint32_t>(kMaxPixelCount);
// Ancillary chunks (text, ICC profiles, ...) are kept by the decoder in memory.
// A forged file could claim gigabytes of them; real files need far less.
constexpr std::size_t kLargestChunk = std::size_t{1} << 20;
constexpr std::size_t kChunkMemory = std::size_t{4} << 20;
// Encoder settings measured on a 12-megapixel oil-painted photo: zlib level 4
// with the Sub filter on every row takes about a quarter of the time of the
// defaults (level 6, the best of five filters chosen per row) for a file about
// 10% larger; trying every filter costs as much as the compression itself.
constexpr int kCompressionLevel = 4;
constexpr int kFilters = SPNG_FILTER_CHOICE_SUB;

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

CodecStatus FromSpngError(int error, std::span<const std::uint8_t> bytes) {
    switch (error) {
        case SPNG_IO_EOF:  // the buffer ends inside a chunk or before IEND's turn
        case SPNG_EOF:
            return MakeStatus(kFormat, CodecError::Truncated);
        case SPNG_EMEM:
            return MakeStatus(kFormat, CodecError::OutOfMemory);
        case SPNG_EUSER_WIDTH:
        case SPNG_EUSER_HEIGHT:
            // The decoder refused the header's size, so it has read the first
            // chunk: 8 signature bytes, length, "IHDR", width, height.
            if (bytes.size() < 24) return MakeStatus(kFormat, CodecError::TooLarge);
            return MakeSizeStatus(kFormat, CodecError::TooLarge, BigEndian32(bytes, 16), BigEndian32(bytes, 20));
        default:
            return MakeStatus(kFormat, CodecError::Corrupt, spng_strerror(error));
    }
}

// A decoder over bytes with the library's limits, and the header it read.
CodecStatus OpenPng(std::span<const std::uint8_t> bytes, Context& context, spng_ihdr& header) {
    if (DetectFormat(bytes) != kFormat) return MakeStatus(kFormat, CodecError::WrongFormat);
    context.reset(spng_ctx_new(0));
    if (!context) return MakeStatus(kFormat, CodecError::OutOfMemory);
    spng_set_image_limits(context.get(), kLargestSide, kLargestSide);
    spng_set_chunk_limits(context.get(), kLargestChunk, kChunkMemory);
    spng_set_png_buffer(context.get(), bytes.data(), bytes.size());
    if (const int error = spng_get_ihdr(context.get(), &header); error != 0) return FromSpngError(error, bytes);
    if (!PixelCountWithinLimit(header.width, header.height)) {
        return MakeSizeStatus(kFormat, CodecError::TooLarge, header.width, header.height);
    }
    return {};
}

std::string_view ColourTypeName(std::uint8_t colourType) {
    switch (colourType) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
            return "greyscale";
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return "truecolour";
        case SPNG_COLOR_TYPE_INDEXED:
            return "indexed-colour";
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return "greyscale with alpha";
        default:
            return "truecolour with alpha";
    }
}

bool DeclaresAlpha(spng_ctx* context, const spng_ihdr& header) {
    spng_trns transparency;
    return header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
           header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || spng_get_trns(context, &transparency) == 0;
}

// Decodes 8-bit RGBA straight into the image's pixel block, which has the
// same size, then puts each pixel's bytes in the library's order.
int DecodeEightBit(spng_ctx* context, BMPImage& image, bool keepAlpha) {
    const std::size_t pixelCount = static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height());
    Pixel* pixels = image.Row(0);
    const int error = spng_decode_image(context, pixels, pixelCount * sizeof(Pixel), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const Pixel rgba = pixels[i];
        pixels[i] = Pixel{rgba.Red, rgba.Green, rgba.Blue, keepAlpha ? rgba.Alpha : std::uint8_t{0}};
    }
    return error;
}

// The 8-bit value nearest to a 16-bit sample: value / 257, rounded.
std::uint8_t NearestEightBit(std::uint16_t value) { return static_cast<std::uint8_t>((value + 128u) / 257u); }

// 16-bit samples need a buffer of their own: the decoder's 8-bit output would
// truncate them instead of rounding.
int DecodeSixteenBit(spng_ctx* context, BMPImage& image, bool keepAlpha) {
    const std::size_t width = static_cast<std::size_t>(image.Width());
    std::vector<std::uint16_t> samples(width * static_cast<std::size_t>(image.Height()) * 4);
    const int error = spng_decode_image(context, samples.data(), samples.size() * sizeof(std::uint16_t),
                                        SPNG_FMT_RGBA16, SPNG_DECODE_TRNS);
    const std::uint16_t* rgba = samples.data();
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        Pixel* pixel = image.Row(row);
        for (std::size_t column = 0; column < width; ++column, rgba += 4) {
            pixel[column] = Pixel{NearestEightBit(rgba[2]), NearestEightBit(rgba[1]), NearestEightBit(rgba[0]),
                                  keepAlpha ? NearestEightBit(rgba[3]) : std::uint8_t{0}};
        }
    }
    return error;
}

}  // namespace

CodecStatus ReadPngFacts(std::span<const std::uint8_t> bytes, PngFacts& facts) {
    return DecodeWithoutExceptions(kFormat, [&] {
        Context context;
        spng_ihdr header{};
        CodecStatus status = OpenPng(bytes, context, header);
        if (status.ok()) {
            facts.width = static_cast<std::int32_t>(header.width);
            facts.height = static_cast<std::int32_t>(header.height);
            facts.colourType = ColourTypeName(header.color_type);
            facts.bitDepth = header.bit_depth;
            facts.interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
            // An empty IEND chunk: its length and type; its CRC is fixed too.
            using namespace std::string_view_literals;
            facts.complete = EndsWithMarker(bytes, "\0\0\0\0IEND\xAE\x42\x60\x82"sv);
        }
        return status;
    });
}

CodecStatus DecodePng(std::span<const std::uint8_t> bytes, BMPImage& image) {
    return DecodeWithoutExceptions(kFormat, [&] {
        Context context;
        spng_ihdr header{};
        CodecStatus status = OpenPng(bytes, context, header);
        if (!status.ok()) return status;
        const bool alpha = DeclaresAlpha(context.get(), header);
        image.SetDepth(alpha ? 32 : 24);
        if (!image.SetDimensions(static_cast<std::int32_t>(header.width), static_cast<std::int32_t>(header.height))) {
            return MakeSizeStatus(kFormat, CodecError::OutOfMemory, header.width, header.height);
        }
        const int error = header.bit_depth == 16 ? DecodeSixteenBit(context.get(), image, alpha)
                                                 : DecodeEightBit(context.get(), image, alpha);
        if (error != 0) return FromSpngError(error, bytes);
        status.alphaDeclared = alpha;
        return status;
    });
}

bool EncodePng(const BMPImage& image, bool withAlpha, std::vector<std::uint8_t>& png) {
    png.clear();
    return EncodeWithoutExceptions([&] {
        Context context(spng_ctx_new(SPNG_CTX_ENCODER));
        if (!context) return false;
        spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
        spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, kCompressionLevel);
        spng_set_option(context.get(), SPNG_FILTER_CHOICE, kFilters);
        spng_ihdr header{};
        header.width = static_cast<std::uint32_t>(image.Width());
        header.height = static_cast<std::uint32_t>(image.Height());
        header.bit_depth = 8;
        header.color_type = withAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
        if (spng_set_ihdr(context.get(), &header) != 0 ||
            spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                              SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
            return false;
        }
        const std::size_t channels = withAlpha ? 4 : 3;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(image.Width()) * channels);
        for (std::int32_t r = 0; r < image.Height(); ++r) {
            const Pixel* pixel = image.Row(r);
            std::uint8_t* out = row.data();
            for (std::int32_t column = 0; column < image.Width(); ++column, out += channels) {
                out[0] = pixel[column].Red;
                out[1] = pixel[column].Green;
                out[2] = pixel[column].Blue;
                if (withAlpha) out[3] = pixel[column].Alpha;
            }
            // The last row finishes the file and answers SPNG_EOI.
            const int error = spng_encode_row(context.get(), row.data(), row.size());
            if (error != 0 && error != SPNG_EOI) return false;
        }
        std::size_t size = 0;
        int error = 0;
        const std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer(
            static_cast<std::uint8_t*>(spng_get_png_buffer(context.get(), &size, &error)), &std::free);
        if (!buffer) return false;
        png.assign(buffer.get(), buffer.get() + size);
        return true;
    });
}

}  // namespace florwash
