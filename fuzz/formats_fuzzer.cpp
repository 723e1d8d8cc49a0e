// Any bytes as a picture file: detection, the header facts and the PNG and
// JPEG decoders must answer with a status and without fault. What decodes
// must come back exactly through the PNG encoder, and at its size through the
// JPEG encoder.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <vector>

#include "bitmap/bmp_image.h"
#include "formats/jpeg_codec.h"
#include "formats/png_codec.h"

using namespace florwash;

namespace {

// Headers may claim up to the library's limit of 2^28 pixels, which is valid
// but makes each run slow; the fuzzer spends its time on smaller claims.
constexpr std::int64_t kLargestClaim = std::int64_t{1} << 18;

bool ClaimTooLargeToFuzz(std::int32_t width, std::int32_t height) {
    return std::int64_t{width} * std::int64_t{height} > kLargestClaim;
}

CodecStatus Decode(std::span<const std::uint8_t> bytes, ImageFormat format, BMPImage& image) {
    if (format == ImageFormat::Png) {
        PngFacts facts;
        if (ReadPngFacts(bytes, facts).ok() && ClaimTooLargeToFuzz(facts.width, facts.height)) return {};
        return DecodePng(bytes, image);
    }
    JpegFacts facts;
    if (ReadJpegFacts(bytes, facts).ok() && ClaimTooLargeToFuzz(facts.width, facts.height)) return {};
    return DecodeJpeg(bytes, image);
}

bool Begins(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

// The format the first bytes name, worked out here from the published
// signatures rather than taken from the detector's table: PNG's eight bytes,
// JPEG's start of image and a marker's lead byte, BMP's "BM", an OS/2 bitmap
// array's "BA".
ImageFormat SignatureFormat(std::span<const std::uint8_t> bytes) {
    if (Begins(bytes, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::Png;
    if (Begins(bytes, {0xFF, 0xD8, 0xFF})) return ImageFormat::Jpeg;
    if (Begins(bytes, {0x42, 0x4D})) return ImageFormat::Bmp;
    if (Begins(bytes, {0x42, 0x41})) return ImageFormat::BitmapArray;  // OS/2's "BA"
    if (Begins(bytes, {0x47, 0x49, 0x46, 0x38, 0x37, 0x61}) || Begins(bytes, {0x47, 0x49, 0x46, 0x38, 0x39, 0x61})) {
        return ImageFormat::Gif;
    }
    if (Begins(bytes, {0x49, 0x49, 0x2A, 0x00}) || Begins(bytes, {0x4D, 0x4D, 0x00, 0x2A})) return ImageFormat::Tiff;
    if (Begins(bytes, {0x52, 0x49, 0x46, 0x46}) && bytes.size() >= 12 &&
        Begins(bytes.subspan(8), {0x57, 0x45, 0x42, 0x50})) {
        return ImageFormat::WebP;
    }
    return ImageFormat::Unknown;
}

bool SamePixels(const BMPImage& a, const BMPImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (std::int32_t row = 0; row < a.Height(); ++row) {
        for (std::int32_t column = 0; column < a.Width(); ++column) {
            if (!(a.Row(row)[column] == b.Row(row)[column])) return false;
        }
    }
    return true;
}

void CheckRoundTrips(const BMPImage& image, bool alpha) {
    std::vector<std::uint8_t> encoded;
    if (!EncodePng(image, alpha, encoded)) std::abort();
    BMPImage again;
    const CodecStatus status = DecodePng(encoded, again);
    if (!status.ok() || status.alphaDeclared != alpha || !SamePixels(image, again)) std::abort();

    if (!EncodeJpeg(image, kDefaultJpegQuality, encoded)) std::abort();
    if (!DecodeJpeg(encoded, again).ok() || again.Width() != image.Width() || again.Height() != image.Height()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const ImageFormat format = DetectFormat(bytes);
    if (format != SignatureFormat(bytes)) std::abort();
    if (format != ImageFormat::Png && format != ImageFormat::Jpeg) return 0;
    BMPImage image;
    const CodecStatus status = Decode(bytes, format, image);
    if (status.Describe().empty()) std::abort();
    // A skipped claim leaves the image at its 1 x 1 start, which round trips
    // all the same.
    if (status.ok()) CheckRoundTrips(image, status.alphaDeclared);
    return 0;
}
