// Resample and ResizeFiltered throughput: output pixels per second when
// enlarging and reducing a photo-sized image, the copy of the source included.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bitmap/bmp_image.h"
#include "bitmap/utilities/resample.h"
#include "bitmap/utilities/resize_filtered.h"

using namespace florwash;

namespace {

// Blue is the column, green the row and red their sum, each cut to 8 bits, so values wrap every
// 256 pixels: column 300, row 10 gives blue 44, green 10, red 54.
void MakeGradient(BMPImage& image, std::int32_t width, std::int32_t height) {
    image.SetDimensions(width, height);
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            image.At(column, row) = Pixel{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
                                          static_cast<std::uint8_t>(column + row), 0};
        }
    }
}

// Times resize(image) on a fresh width x height gradient each iteration, the
// gradient's making left out; counts the pixels made.
template <typename Resize>
void TimeOnGradient(benchmark::State& state, std::int32_t width, std::int32_t height, const Resize& resize) {
    // Width and height are read after resize has run on image, so the count is of image as resize
    // leaves it, not necessarily the width x height it was made at.
    std::int64_t pixels = 0;
    for (auto _ : state) {
        // Making the gradient is paused out of the timing, and each iteration starts from a fresh
        // image, so every resize gets the same input.
        state.PauseTiming();
        BMPImage image;
        MakeGradient(image, width, height);
        state.ResumeTiming();
        benchmark::DoNotOptimize(resize(image));
        pixels += std::int64_t{image.Width()} * image.Height();
    }
    // With the total count, items_per_second is pixels divided by the timed seconds.
    state.SetItemsProcessed(pixels);
}

// range(0) and range(1) come from Args and give the source size. The captured mode and value go to
// Resample unchanged.
void BM_Resample(benchmark::State& state, char mode, std::int32_t value) {
    TimeOnGradient(state, static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                   [&](BMPImage& image) { return Resample(image, mode, value); });
}

BENCHMARK_CAPTURE(BM_Resample, enlarge_200_percent, 'P', 200)->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Resample, reduce_to_width_640, 'W', 640)->Args({4000, 3000})->Unit(benchmark::kMillisecond);

// A 4000 x 3000 picture halved (or enlarged) through a filter on threads.
void BM_ResizeFiltered(benchmark::State& state, ResizeFilter filter, double scale, bool alpha, std::int32_t threads) {
    // The target is each side times scale, truncated by the cast: 0.5 gives 2000 x 1500, 0.1 gives
    // 400 x 300, and 2.0 gives 8000 x 6000.
    const std::int32_t width = 4000, height = 3000;
    TimeOnGradient(state, width, height, [&](BMPImage& image) {
        return ResizeFiltered(image, static_cast<std::int32_t>(width * scale),
                              static_cast<std::int32_t>(height * scale), filter, alpha, threads);
    });
}

constexpr auto kLanczos = ResizeFilter::Lanczos3;
BENCHMARK_CAPTURE(BM_ResizeFiltered, lanczos_half, kLanczos, 0.5, false, 1)->Unit(benchmark::kMillisecond);
// This case differs from lanczos_half only in the thread count, and lanczos_half_alpha only in the
// alpha flag, so each pair isolates one setting.
BENCHMARK_CAPTURE(BM_ResizeFiltered, lanczos_half_2_threads, kLanczos, 0.5, false, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResizeFiltered, lanczos_half_alpha, kLanczos, 0.5, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResizeFiltered, lanczos_tenth, kLanczos, 0.1, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResizeFiltered, lanczos_double, kLanczos, 2.0, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResizeFiltered, mitchell_half, ResizeFilter::Mitchell, 0.5, false, 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
