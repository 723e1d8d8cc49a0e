#pragma once

// The one loop behind every vector variant of ChooseFullestBins, for the
// files that build them, each compiled for its own instruction set. Lanes
// describes a variant: a Block of counts for kBins bins and the operations
// on blocks. Everything here has internal linkage, so no function compiled
// for one instruction set can stand in for another's.

#include <cstdint>

#include "effects/window_counts.h"

namespace florwash {

namespace {

// Lanes::Add adds kBins column counts to a block and Lanes::Slide adds one
// column's and takes another's away; Max keeps the larger lane of each pair;
// Spread puts the largest lane of a block into all its lanes and First reads
// lane 0; EqualBits gives one bit per bin, from the lowest, set where the
// counts equal largest. Every loop over the blocks is unrolled, which lets
// the compiler keep them in registers.
template <typename Lanes, std::int32_t kGroups>
struct WindowBlocks {
    static constexpr std::int32_t kBlocksPerGroup = kBinGroup / Lanes::kBins;
    static constexpr std::int32_t kCount = kGroups * kBlocksPerGroup;

    void Clear() {
#pragma GCC unroll 16
        for (std::int32_t index = 0; index < kCount; ++index) block[index] = Lanes::Zero();
    }
    void Add(const std::uint8_t* column) {
#pragma GCC unroll 16
        for (std::int32_t index = 0; index < kCount; ++index) {
            block[index] = Lanes::Add(block[index], column + index * Lanes::kBins);
        }
    }
    void Slide(const std::uint8_t* entering, const std::uint8_t* leaving) {
#pragma GCC unroll 16
        for (std::int32_t index = 0; index < kCount; ++index) {
            const std::int32_t bin = index * Lanes::kBins;
            block[index] = Lanes::Slide(block[index], entering + bin, leaving + bin);
        }
    }

    FullestBin Fullest() const {
        typename Lanes::Block largest = block[0];
#pragma GCC unroll 16
        for (std::int32_t index = 1; index < kCount; ++index) largest = Lanes::Max(largest, block[index]);
        largest = Lanes::Spread(largest);
        const auto count = static_cast<std::uint16_t>(Lanes::First(largest));
        // The largest count is somewhere, so some group has a set bit.
#pragma GCC unroll 4
        for (std::int32_t group = 0; group < kGroups; ++group) {
            std::uint64_t bits = 0;
#pragma GCC unroll 4
            for (std::int32_t part = 0; part < kBlocksPerGroup; ++part) {
                bits |= Lanes::EqualBits(block[group * kBlocksPerGroup + part], largest) << (part * Lanes::kBins);
            }
            if (bits != 0) return {static_cast<std::uint16_t>(group * kBinGroup + __builtin_ctzll(bits)), count};
        }
        return {0, count};
    }

    typename Lanes::Block block[kCount];
};

// The window's counts stay in registers (or, where there are too few, on
// the stack) along the row: each output costs one column added and one
// taken away, and the choice.
template <typename Lanes, std::int32_t kGroups>
void SlideAlongRow(const ColumnCounts& columns, std::int32_t span, std::int32_t outputs, FullestBin* fullest) {
    auto column = [&](std::int32_t index) { return columns.first + static_cast<std::size_t>(index) * columns.stride; };
    WindowBlocks<Lanes, kGroups> window;
    window.Clear();
    for (std::int32_t index = 0; index < span; ++index) window.Add(column(index));
    fullest[0] = window.Fullest();
    for (std::int32_t x = 1; x < outputs; ++x) {
        window.Slide(column(x + span - 1), column(x - 1));
        fullest[x] = window.Fullest();
    }
}

template <typename Lanes>
void SlideAlongRow(const ColumnCounts& columns, std::int32_t span, std::int32_t outputs, FullestBin* fullest) {
    if (outputs < 1) return;
    switch (columns.groups) {
        case 1: return SlideAlongRow<Lanes, 1>(columns, span, outputs, fullest);
        case 2: return SlideAlongRow<Lanes, 2>(columns, span, outputs, fullest);
        case 3: return SlideAlongRow<Lanes, 3>(columns, span, outputs, fullest);
        default: return SlideAlongRow<Lanes, kMaxBinGroups>(columns, span, outputs, fullest);
    }
}

// Byte counts hold a window of up to 255 samples; 16-bit ones, compared as
// signed, the rest.
template <typename ByteLanes, typename WordLanes>
void ChooseAlongRow(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples, std::int32_t outputs,
                    FullestBin* fullest) {
    if (windowSamples <= 255) {
        SlideAlongRow<ByteLanes>(columns, span, outputs, fullest);
    } else {
        SlideAlongRow<WordLanes>(columns, span, outputs, fullest);
    }
}

}  // namespace

}  // namespace florwash
