#pragma once

#include <cstddef>
#include <cstdint>

namespace florwash {

// The counts side of the oil-paint filter's sliding window: a histogram of
// the window's bins, kept as the sum of one histogram per column, and the
// choice of bin among its counts.
//
// Counts come in groups of kBinGroup bins: callers keep every column's
// counts a whole number of groups long (bins they do not use stay at zero)
// and aligned to kCountAlignment bytes.
inline constexpr std::int32_t kBinGroup = 64;
inline constexpr std::int32_t kMaxBinGroups = 4;
inline constexpr std::size_t kCountAlignment = 64;

// The byte counts of a row of window columns: column c's groups x kBinGroup
// counts start at first + c x stride, stride a multiple of kCountAlignment.
struct ColumnCounts {
    const std::uint8_t* first;
    std::size_t stride;
    std::int32_t groups;  // 1 ... kMaxBinGroups
};

// A window's fullest bin, the lowest among those holding the largest count,
// and that count.
struct FullestBin {
    std::uint16_t bin;
    std::uint16_t count;
};

// The window histogram slid along one row: for every output x in
// 0 ... outputs - 1, the fullest bin of the window over columns x ... x +
// span - 1, into fullest[x]. windowSamples is the number of samples every
// window holds, at most 2^15 - 1; the window's counts are bytes when it is
// at most 255, else 16-bit words. Runs on the widest vector instructions
// this processor has, the window's counts in registers.
void ChooseFullestBins(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                       std::int32_t outputs, FullestBin* fullest);

}  // namespace florwash
