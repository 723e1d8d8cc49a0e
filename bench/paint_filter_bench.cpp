// PaintFilter (running sums) against PaintFilterLiteral (the histogram as
// written), and the oil-paint effect at a few settings, on photo-like images.
// Items are source pixels, so items_per_second compares the filters per pixel
// even where the literal one runs on fewer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/photo_like_image.h"
#include "effects/oil_paint.h"
#include "export/paint_filter.h"

using namespace florwash;

namespace {

template <typename Filter>
void Paint(benchmark::State& state, Filter filter) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    BMPImage source;
    BMPImage destination;
    if (!source.SetDimensions(width, height) || !destination.SetDimensions(width, height)) {
        state.SkipWithError("cannot allocate the images");
        return;
    }
    FillPhotoLike(source, 7);
    for (auto _ : state) {
        filter(source, destination);
        benchmark::DoNotOptimize(destination.Row(height / 2));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

// Args: width, height, radius, levels.
void OilPaintCase(benchmark::State& state) {
    const auto radius = static_cast<std::int32_t>(state.range(2));
    const auto levels = static_cast<std::int32_t>(state.range(3));
    const auto threads = static_cast<std::int32_t>(state.range(4));
    Paint(state, [&](const BMPImage& source, BMPImage& destination) {
        OilPaint(source, destination, radius, levels, threads);
    });
}

// The paint of rows in memory, as the Python package paints an array: the
// photo-like picture's samples packed 3 or 4 to a pixel.
void OilPaintRowsCase(benchmark::State& state) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    const auto samples = static_cast<std::int32_t>(state.range(2));
    const auto threads = static_cast<std::int32_t>(state.range(3));
    BMPImage picture;
    if (!picture.SetDimensions(width, height)) {
        state.SkipWithError("cannot allocate the image");
        return;
    }
    FillPhotoLike(picture, 7);
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(samples);
    std::vector<std::uint8_t> source(stride * static_cast<std::size_t>(height));
    for (std::size_t pixel = 0; pixel < source.size() / static_cast<std::size_t>(samples); ++pixel) {
        std::memcpy(&source[pixel * samples], picture.Row(0) + pixel, static_cast<std::size_t>(samples));
    }
    std::vector<std::uint8_t> destination(source.size());
    for (auto _ : state) {
        OilPaint(SourceRows{source.data(), stride, width, height, samples},
                 DestinationRows{destination.data(), stride, width, height, samples},
                 OilPaintOptions{5, 256, threads, PaintMonitor()});
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

}  // namespace

// 1 and 12 megapixels.
BENCHMARK_CAPTURE(Paint, RunningSums, &PaintFilter)
    ->Args({1000, 1000})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);
// The literal filter spends about a microsecond per pixel: a few iterations
// give a stable rate.
BENCHMARK_CAPTURE(Paint, Histogram, &PaintFilterLiteral)
    ->Args({1000, 1000})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, Histogram, &PaintFilterLiteral)
    ->Args({4000, 3000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Width, height, radius, levels, threads.
BENCHMARK(OilPaintCase)
    ->Args({4000, 3000, 5, 256, 1})
    ->Args({4000, 3000, 5, 256, 2})
    ->Args({4000, 3000, 4, 20, 1})
    ->Args({4000, 3000, 12, 256, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Width, height, samples per pixel, threads; radius 5, 256 levels.
BENCHMARK(OilPaintRowsCase)
    ->Args({4000, 3000, 3, 1})
    ->Args({4000, 3000, 4, 1})
    ->Args({4000, 3000, 3, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
