/*
 * Checks that each compiled-in variant of ChooseFullestBins, and the dispatching entry point,
 * picks for every sliding window of columns the same bin and count as a brute-force sum.
 * ColumnTable holds per-column byte counts in aligned, zero-filled memory, a whole number of
 * kBinGroup-bin groups per column, and hands the variants a non-owning ColumnCounts view of it.
 * Reference adds up each window's columns afresh and keeps the first largest bin, which sets the
 * tie rule the variants must match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "effects/window_counts.h"
#include "effects/window_counts_variants.h"

using namespace florwash;

namespace {

// Every variant this processor runs, by name; the dispatching entry point too.
std::vector<std::pair<const char*, ChooseFullestBinsVariant>> Variants() {
    // The dispatched and portable variants are always tested; the vector ones only when built for
    // x86 and when the running processor reports the instruction set.
    std::vector<std::pair<const char*, ChooseFullestBinsVariant>> variants{{"dispatched", ChooseFullestBins},
                                                                           {"portable", ChooseFullestBinsPortable}};
#if defined(FLORWASH_X86_WINDOW_COUNTS)
    variants.emplace_back("SSE2", ChooseFullestBinsSse2);
    if (HasAvx2()) variants.emplace_back("AVX2", ChooseFullestBinsAvx2);
    if (HasAvx512()) variants.emplace_back("AVX-512", ChooseFullestBinsAvx512);
#endif
    return variants;
}

// Column counts in memory as the filter keeps them: aligned, a whole number
// of groups per column.
struct ColumnTable {
    // The zero fill is needed because aligned_alloc leaves the memory uninitialised and the tests
    // only ever increment counts; the unique_ptr frees it with std::free.
    ColumnTable(std::int32_t columnCount, std::int32_t groups)
        : stride(static_cast<std::size_t>(groups) * kBinGroup),
          counts(static_cast<std::uint8_t*>(std::aligned_alloc(kCountAlignment, columnCount * stride)), &std::free),
          groups(groups) {
        std::fill_n(counts.get(), columnCount * stride, std::uint8_t{0});
    }
    // Column i starts i × stride bytes in, so a table with 3 groups puts column 2 at 6 ×
    // kBinGroup.
    std::uint8_t* Column(std::int32_t index) { return counts.get() + static_cast<std::size_t>(index) * stride; }
    // The view points into this table's memory and does not own it, so it must not outlive the
    // table.
    ColumnCounts View() const { return {counts.get(), stride, groups}; }

    std::size_t stride;
    std::unique_ptr<std::uint8_t, decltype(&std::free)> counts;
    std::int32_t groups;
};

// Each window's counts summed afresh, the first largest kept.
std::vector<FullestBin> Reference(ColumnTable& table, std::int32_t span, std::int32_t outputs) {
    std::vector<FullestBin> fullest;
    for (std::int32_t x = 0; x < outputs; ++x) {
        std::vector<int> window(table.stride, 0);
        for (std::int32_t column = x; column < x + span; ++column) {
            for (std::size_t bin = 0; bin < table.stride; ++bin) window[bin] += table.Column(column)[bin];
        }
        std::size_t chosen = 0;
        // The strict comparison keeps the earliest bin on a tie: if bins 2 and 5 both hold 4, bin
        // 2 is chosen.
        for (std::size_t bin = 1; bin < window.size(); ++bin) chosen = window[bin] > window[chosen] ? bin : chosen;
        // The largest possible count, 101 × 101 = 10201 samples, fits in 16 bits.
        fullest.push_back({static_cast<std::uint16_t>(chosen), static_cast<std::uint16_t>(window[chosen])});
    }
    return fullest;
}

struct WindowShape {
    std::int32_t span;
    std::int32_t rows;  // samples per column
};

// Columns of rows samples each in a handful of bins, drawn from both ends
// of the range among others, so that ties for the largest count are common
// and fall in every group.
TEST(WindowCounts, VariantsChooseAsTheReference) {
    // Windows of 9, 121 and 255 samples (byte counts), 289 and 10201 (words).
    const WindowShape shapes[] = {{3, 3}, {11, 11}, {15, 17}, {17, 17}, {101, 101}};
    // A fixed seed makes every trial, and any failure it reports, reproducible.
    std::mt19937 random(17);
    for (const auto& [name, choose] : Variants()) {
        for (const WindowShape& shape : shapes) {
            for (std::int32_t groups = 1; groups <= kMaxBinGroups; ++groups) {
                for (int trial = 0; trial < 20; ++trial) {
                    SCOPED_TRACE(testing::Message() << name << ", span " << shape.span << " x " << shape.rows << ", "
                                                    << groups << " groups, trial " << trial);
                    const auto outputs = static_cast<std::int32_t>(1 + random() % 80);
                    const std::int32_t bins = groups * kBinGroup;
                    // The palette always holds the first and last bin, plus three random ones that
                    // may repeat them.
                    std::vector<std::int32_t> palette{0, bins - 1};
                    for (int more = 0; more < 3; ++more) palette.push_back(static_cast<std::int32_t>(random() % bins));
                    // Each output needs span columns, so outputs + span - 1 are filled: 5 outputs
                    // at span 3 take 7 columns.
                    ColumnTable table(outputs + shape.span - 1, groups);
                    for (std::int32_t column = 0; column < outputs + shape.span - 1; ++column) {
                        for (std::int32_t sample = 0; sample < shape.rows; ++sample) {
                            ++table.Column(column)[palette[random() % palette.size()]];
                        }
                    }
                    const std::vector<FullestBin> expected = Reference(table, shape.span, outputs);
                    std::vector<FullestBin> chosen(static_cast<std::size_t>(outputs));
                    // The third argument is the number of samples in one window, span × rows; 15 ×
                    // 17 = 255 is the largest case that still fits byte counts.
                    choose(table.View(), shape.span, shape.span * shape.rows, outputs, chosen.data());
                    for (std::int32_t x = 0; x < outputs; ++x) {
                        ASSERT_EQ(chosen[x].bin, expected[x].bin) << "output " << x;
                        ASSERT_EQ(chosen[x].count, expected[x].count) << "output " << x;
                    }
                }
            }
        }
    }
}

// An all-zero table makes every bin tie at zero, so the first, bin 0, must win; the outputs start
// at 7 so a variant that writes nothing fails.
TEST(WindowCounts, EmptyWindowsChooseBinZero) {
    for (const auto& [name, choose] : Variants()) {
        ColumnTable table(4, kMaxBinGroups);
        std::vector<FullestBin> chosen(2, FullestBin{7, 7});
        choose(table.View(), 3, 9, 2, chosen.data());
        for (const FullestBin& bin : chosen) {
            EXPECT_EQ(bin.bin, 0) << name;
            EXPECT_EQ(bin.count, 0) << name;
        }
    }
}

}  // namespace
