// DecodeBMP against Load on a 4000 x 3000 photo-like file: 24 bits from
// memory and through a file, and RLE8 from memory, in pixels per second; and
// InspectBMP on a forged header.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_files.h"
#include "bench/rle8_file.h"
#include "bitmap/bmp_decoder.h"

using namespace florwash;

namespace {

constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kHeight = 3000;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DecodeFromMemory(benchmark::State& state, const std::string& path) {
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    BMPImage image;
    if (path.empty() || !DecodeBMP(bytes, image).ok()) {
        state.SkipWithError("cannot make the test file");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeBMP(bytes, image));
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void DecodeBMP24(benchmark::State& state) { DecodeFromMemory(state, PhotoFile(kWidth, kHeight, 24)); }
void DecodeBMPRle8(benchmark::State& state) { DecodeFromMemory(state, PhotoRle8File(kWidth, kHeight)); }

void ReadBMPFile24(benchmark::State& state) {
    const std::string path = PhotoFile(kWidth, kHeight, 24);
    BMPImage image;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadBMPFile(path.c_str(), image));
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void Load24(benchmark::State& state) {
    const std::string path = PhotoFile(kWidth, kHeight, 24);
    BMPImage image;
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.Load(path.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The headers of a forged 16000 x 16000 24-bit file with no pixel data: what
// `florwash info` meets. Nothing is allocated.
void InspectForgedHeader(benchmark::State& state) {
    std::vector<std::uint8_t> header(54, 0);
    auto put = [&header](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put(10, 54);
    put(14, 40);
    put(18, 16000);
    put(22, 16000);
    put(26, 1 | 24 << 16);  // planes, bits per pixel
    for (auto _ : state) {
        benchmark::DoNotOptimize(InspectBMP(header));
    }
}

}  // namespace

BENCHMARK(InspectForgedHeader);
BENCHMARK(DecodeBMP24)->Unit(benchmark::kMillisecond);
BENCHMARK(Load24)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBMPFile24)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeBMPRle8)->Unit(benchmark::kMillisecond);
