// Mapping a picture onto its palette, with or without error diffusion.

#include <algorithm>

#include "bitmap/nearest_color_search.h"
#include "bitmap/utilities/adaptive_palette.h"
#include "platform/scratch_array.h"

namespace florwash {

namespace {

// Errors are carried in sixteenths, the unit of the Floyd-Steinberg weights.
constexpr int kWeightRight = 7;
constexpr int kWeightBelowBehind = 3;
constexpr int kWeightBelow = 5;
constexpr int kWeightBelowAhead = 1;

void MapNearest(const BMPImage& source, BMPImage& destination, NearestColorSearch& search, const Pixel* entries,
                std::uint8_t* indices) {
    const std::int32_t width = source.Width();
    for (std::int32_t row = 0; row < source.Height(); ++row) {
        search.FindRow(source.Row(row), width, indices);
        Pixel* out = destination.Row(row);
        for (std::int32_t column = 0; column < width; ++column) out[column] = entries[indices[column]];
    }
}

std::uint8_t ClampedChannel(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Floyd-Steinberg error diffusion, each row visited in the direction opposite
// to the one before (which keeps the error from drifting sideways into
// streaks). errors holds two rows of (width + 2) x 3 sixteenths, zeroed, one
// spare pixel at each end so that the neighbours beyond the edges need no
// test; what falls there is dropped.
void Diffuse(const BMPImage& source, BMPImage& destination, NearestColorSearch& search, const Pixel* entries,
             int* errors) {
    const std::int32_t width = source.Width();
    const auto rowLength = static_cast<std::size_t>(width + 2) * 3;
    int* current = errors;
    int* below = errors + rowLength;
    for (std::int32_t row = 0; row < source.Height(); ++row) {
        const Pixel* in = source.Row(row);
        Pixel* out = destination.Row(row);
        const int step = row % 2 == 0 ? 1 : -1;
        std::int32_t column = step > 0 ? 0 : width - 1;
        for (std::int32_t i = 0; i < width; ++i, column += step) {
            int* here = current + static_cast<std::size_t>(column + 1) * 3;
            int* under = below + static_cast<std::size_t>(column + 1) * 3;
            const Pixel wanted{ClampedChannel(in[column].Blue + here[0] / 16),
                               ClampedChannel(in[column].Green + here[1] / 16),
                               ClampedChannel(in[column].Red + here[2] / 16), 0};
            std::uint8_t index = 0;
            search.FindRow(&wanted, 1, &index);
            const Pixel chosen = entries[index];
            const int error[3] = {wanted.Blue - chosen.Blue, wanted.Green - chosen.Green, wanted.Red - chosen.Red};
            for (int c = 0; c < 3; ++c) {
                here[step * 3 + c] += error[c] * kWeightRight;
                under[-step * 3 + c] += error[c] * kWeightBelowBehind;
                under[c] += error[c] * kWeightBelow;
                under[step * 3 + c] += error[c] * kWeightBelowAhead;
            }
            out[column] = chosen;
        }
        std::swap(current, below);
        std::fill(below, below + rowLength, 0);
    }
}

}  // namespace

bool QuantizeToPalette(const BMPImage& source, BMPImage& destination, Dither dither) {
    if (!IsIndexedDepth(destination.Depth()) || source.Width() != destination.Width() ||
        source.Height() != destination.Height()) {
        return false;
    }
    const auto width = static_cast<std::size_t>(source.Width());
    const ScratchArray<std::uint8_t> indices = AllocateScratch<std::uint8_t>(width);
    const ScratchArray<int> errors = AllocateZeroedScratch<int>((width + 2) * 3 * 2);
    if (!indices || !errors) return false;
    Pixel entries[256];
    for (std::int32_t k = 0; k < destination.ColorCount(); ++k) entries[k] = destination.PaletteColor(k);
    NearestColorSearch search(destination);
    if (dither == Dither::None) {
        MapNearest(source, destination, search, entries, indices.get());
    } else {
        Diffuse(source, destination, search, entries, errors.get());
    }
    return true;
}

}  // namespace florwash
