// Any bytes as a BMP file for Load's reading, the Exact profile, from memory:
// it must accept or refuse without fault; what loads must save, and load
// again to the same colours. Images are held to kFuzzPixels, per call.

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_image.h"

using namespace florwash;

namespace {

// Headers may claim up to the library's limit of 2^28 pixels, which is valid
// but makes each run slow; the fuzzer spends its time on smaller claims.
// Saving an indexed picture looks up every pixel's nearest palette entry, so
// this target's limit is lower than the decoder target's: a run then costs
// about what a decode costs.
constexpr std::int64_t kFuzzPixels = std::int64_t{1} << 12;

DecodeOptions LoadsLikeLoad() {
    DecodeOptions options;
    options.profile = DecodeProfile::Exact;
    options.refuseNoPixelData = false;
    options.maxPixels = kFuzzPixels;
    return options;
}

// The bytes Save writes for image.
std::vector<std::uint8_t> Saved(BMPImage& image) {
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* stream = open_memstream(&buffer, &length);
    if (stream == nullptr || !image.SaveToStream(stream).ok()) std::abort();
    std::fclose(stream);
    std::vector<std::uint8_t> bytes(buffer, buffer + length);
    std::free(buffer);
    return bytes;
}

bool SameColour(Pixel a, Pixel b) { return a.Blue == b.Blue && a.Green == b.Green && a.Red == b.Red; }

// After a save, a pixel of an indexed image comes back as its nearest palette
// entry, which is the pixel itself whenever its colour is in the palette. The
// answers are remembered per colour: the plain search is slow under the
// fuzzer's instrumentation.
class ExpectedAfterSave {
public:
    explicit ExpectedAfterSave(const BMPImage& loaded) : image(loaded) {}
    Pixel operator()(Pixel pixel) {
        if (!IsIndexedDepth(image.Depth())) return pixel;
        const std::uint32_t key = pixel.Blue | pixel.Green << 8 | pixel.Red << 16;
        auto [entry, added] = nearest.try_emplace(key, Pixel{});
        if (added) entry->second = image.PaletteColor(image.NearestPaletteIndex(pixel));
        return entry->second;
    }

private:
    const BMPImage& image;
    std::unordered_map<std::uint32_t, Pixel> nearest;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BMPImage first;
    if (!DecodeBMP({data, size}, first, LoadsLikeLoad()).ok()) return 0;

    BMPImage second;
    if (!DecodeBMP(Saved(first), second, LoadsLikeLoad()).ok()) std::abort();
    if (second.Width() != first.Width() || second.Height() != first.Height() || second.Depth() != first.Depth()) {
        std::abort();
    }
    ExpectedAfterSave expected(first);
    for (std::int32_t row = 0; row < first.Height(); ++row) {
        for (std::int32_t column = 0; column < first.Width(); ++column) {
            if (!SameColour(second.Row(row)[column], expected(first.Row(row)[column]))) {
                std::abort();
            }
        }
    }
    return 0;
}
