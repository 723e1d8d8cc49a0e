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

void ReportPixels(benchmark::State& state, std::size_t encodedSize) {
    state.SetItemsProcessed(state.iterations() * std::int64_t{kWidth} * kHeight);
    state.counters["bytes"] = static_cast<double>(encodedSize);
}

void JpegEncode(benchmark::State& state) {
    const BMPImage* photo = Photo();
    std::vector<std::uint8_t> jpeg;
    if (photo == nullptr || !EncodeJpeg(*photo, static_cast<std::int32_t>(state.range(0)), jpeg)) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    for (auto _ : state) {
        EncodeJpeg(*photo, static_cast<std::int32_t>(state.range(0)), jpeg);
        benchmark::DoNotOptimize(jpeg.data());
    }
    ReportPixels(state, jpeg.size());
}

void JpegDecode(benchmark::State& state) {
    const BMPImage* photo = Photo();
    std::vector<std::uint8_t> jpeg;
    BMPImage image;
    if (photo == nullptr || !EncodeJpeg(*photo, kDefaultJpegQuality, jpeg) || !DecodeJpeg(jpeg, image).ok()) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeJpeg(jpeg, image).ok());
    }
    ReportPixels(state, jpeg.size());
}

void PngEncode(benchmark::State& state) {
    const BMPImage* photo = state.range(0) != 0 ? PaintedPhoto() : Photo();
    std::vector<std::uint8_t> png;
    if (photo == nullptr) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    for (auto _ : state) {
        EncodePng(*photo, false, png);
        benchmark::DoNotOptimize(png.data());
    }
    ReportPixels(state, png.size());
}

void PngDecode(benchmark::State& state) {
    const BMPImage* photo = state.range(0) != 0 ? PaintedPhoto() : Photo();
    std::vector<std::uint8_t> png;
    BMPImage image;
    if (photo == nullptr || !EncodePng(*photo, false, png) || !DecodePng(png, image).ok()) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodePng(png, image).ok());
    }
    ReportPixels(state, png.size());
}

}  // namespace

BENCHMARK(JpegEncode)->ArgName("quality")->Arg(kDefaultJpegQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(PngEncode)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
