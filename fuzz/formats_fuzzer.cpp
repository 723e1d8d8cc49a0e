// Any bytes as a picture file: detection, the header facts, the metadata
// readers and the PNG and JPEG decoders must answer with a status and without
// fault. What decodes must come back exactly through the PNG encoder, and at
// its size through the JPEG encoder; the metadata of any file must come back
// from both encoders: the profile byte for byte, the resolution exactly from
// PNG and from JPEG as the density it is written as reads.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "bitmap/bmp_image.h"
#include "formats/jpeg_codec.h"
#include "formats/jpeg_metadata.h"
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

void CheckMetadataRoundTrips(const PictureMetadata& metadata) {
    const BMPImage image;
    std::vector<std::uint8_t> encoded;
    if (!EncodePng(image, false, encoded, metadata)) std::abort();
    const PictureMetadata png = ReadPngMetadata(encoded);
    if (png.resolution != metadata.resolution || png.iccProfile != metadata.iccProfile) std::abort();

    if (!EncodeJpeg(image, kDefaultJpegQuality, encoded, metadata)) std::abort();
    const PictureMetadata jpeg = ReadJpegMetadata(encoded);
    const std::optional<JfifDensity> density = metadata.resolution ? DensityFor(*metadata.resolution) : std::nullopt;
    if (jpeg.resolution != (density ? ResolutionOfDensity(*density) : std::nullopt) ||
        jpeg.iccProfile != metadata.iccProfile) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const ImageFormat format = DetectFormat(bytes);
    if (FormatDescription(format).empty()) std::abort();
    CheckMetadataRoundTrips(ReadPictureMetadata(format, bytes));
    if (format != ImageFormat::Png && format != ImageFormat::Jpeg) return 0;
    BMPImage image;
    const CodecStatus status = Decode(bytes, format, image);
    if (status.Describe().empty()) std::abort();
    // A skipped claim leaves the image at its 1 x 1 start, which round trips
    // all the same.
    if (status.ok()) CheckRoundTrips(image, status.alphaDeclared);
    return 0;
}
