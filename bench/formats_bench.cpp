// PNG and JPEG decoding and encoding of a 12-megapixel (4000 x 3000)
// photo-like picture, all in memory, and for PNG also of the same picture
// oil-painted, as the tool writes it. The encoded size is reported as a
// counter. TurboJPEG reads TJ_OPTIMIZE=1 from the environment to make
// optimised Huffman tables, so running the JPEG cases with and without it
// compares the two.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/photo_like_image.h"
#include "bitmap/bmp_image.h"
#include "effects/oil_paint.h"
#include "formats/jpeg_codec.h"
#include "formats/png_codec.h"

using namespace florwash;

namespace {

constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kHeight = 3000;

// The photo, made once for all cases.
const BMPImage* Photo() {
    static BMPImage* photo = [] {
        auto* image = new BMPImage;
        if (image->SetDimensions(kWidth, kHeight)) FillPhotoLike(*image, 5);
        return image;
    }();
    return photo->Width() == kWidth ? photo : nullptr;
}

// The photo as the tool writes it: painted with radius 5 and 256 levels. Its
// flat patches compress far better than the photo's fine noise.
const BMPImage* PaintedPhoto() {
    static BMPImage* painted = [] {
        auto* image = new BMPImage;
        const BMPImage* photo = Photo();
        if (photo != nullptr && image->SetDimensions(kWidth, kHeight)) OilPaint(*photo, *image, 5, 256, 2);
        return image;
    }();
    return painted->Width() == kWidth ? painted : nullptr;
}

using Picture = const BMPImage* (*)();
using Encoder = bool (*)(const BMPImage&, std::vector<std::uint8_t>&);
using Decoder = CodecStatus (*)(std::span<const std::uint8_t>, BMPImage&);

// The tool's choices: JPEG at the default quality, PNG without alpha.
bool JpegAtDefaultQuality(const BMPImage& image, std::vector<std::uint8_t>& jpeg) {
    return EncodeJpeg(image, kDefaultJpegQuality, jpeg);
}

bool OpaquePng(const BMPImage& image, std::vector<std::uint8_t>& png) { return EncodePng(image, false, png); }

void ReportPixels(benchmark::State& state, std::size_t encodedSize) {
    state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
    state.counters["bytes"] = static_cast<double>(encodedSize);
}

void Encode(benchmark::State& state, Picture picture, Encoder encode) {
    const BMPImage* source = picture();
    std::vector<std::uint8_t> encoded;
    if (source == nullptr || !encode(*source, encoded)) {
        state.SkipWithError("cannot make the picture");
        return;
    }
    for (auto _ : state) {
        encode(*source, encoded);
        benchmark::DoNotOptimize(encoded.data());
    }
    ReportPixels(state, encoded.size());
}

void Decode(benchmark::State& state, Picture picture, Encoder encode, Decoder decode) {
    const BMPImage* source = picture();
    std::vector<std::uint8_t> encoded;
    BMPImage image;
    if (source == nullptr || !encode(*source, encoded) || !decode(encoded, image).ok()) {
        state.SkipWithError("cannot make the picture");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode(encoded, image).ok());
    }
    ReportPixels(state, encoded.size());
}

}  // namespace

BENCHMARK_CAPTURE(Encode, jpeg, Photo, JpegAtDefaultQuality)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, jpeg, Photo, JpegAtDefaultQuality, DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, png, Photo, OpaquePng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, png, Photo, OpaquePng, DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, png_painted, PaintedPhoto, OpaquePng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, png_painted, PaintedPhoto, OpaquePng, DecodePng)->Unit(benchmark::kMillisecond);
