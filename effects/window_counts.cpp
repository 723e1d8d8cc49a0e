/*
 * Holds the scalar ChooseFullestBins and, in x86 builds, the processor checks; ChooseFullestBins
 * forwards each call to the variant ChosenVariant picked, the widest this processor supports.
 */
#include "effects/window_counts.h"

#include "effects/window_counts_variants.h"

namespace florwash {

void ChooseFullestBinsPortable(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                               std::int32_t outputs, FullestBin* fullest) {
    static_cast<void>(windowSamples);  // 32-bit counts hold every window
    const std::int32_t bins = columns.groups * kBinGroup;
    auto column = [&](std::int32_t index) { return columns.first + static_cast<std::size_t>(index) * columns.stride; };
    std::uint32_t window[kMaxBinGroups * kBinGroup] = {};
    // Columns 0 ... span - 2 go in first; with span 3, output 0 then adds column 2, and output 1
    // adds column 3 and drops column 0.
    for (std::int32_t index = 0; index + 1 < span; ++index) {
        for (std::int32_t bin = 0; bin < bins; ++bin) window[bin] += column(index)[bin];
    }
    for (std::int32_t x = 0; x < outputs; ++x) {
        const std::uint8_t* entering = column(x + span - 1);
        const std::uint8_t* leaving = x > 0 ? column(x - 1) : nullptr;
        std::int32_t chosen = 0;
        for (std::int32_t bin = 0; bin < bins; ++bin) {
            // Any wrap of the byte difference cancels modulo 2^32, so the counts stay exact.
            window[bin] += entering[bin] - (leaving != nullptr ? leaving[bin] : 0u);
            // Strict > keeps the lowest bin on ties.
            if (window[bin] > window[chosen]) chosen = bin;
        }
        fullest[x] = {static_cast<std::uint16_t>(chosen), static_cast<std::uint16_t>(window[chosen])};
    }
}

#if defined(FLORWASH_X86_WINDOW_COUNTS)
bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool HasAvx512() {
    __builtin_cpu_init();
    // Both F and BW are needed, because that variant's byte and word lanes use BW instructions.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}
#endif

namespace {

// The variant for this processor, chosen once.
ChooseFullestBinsVariant ChosenVariant() {
#if defined(FLORWASH_X86_WINDOW_COUNTS)
    // A function-local static, so the checks run once, even when painting threads make their first
    // calls together.
    static const ChooseFullestBinsVariant chosen = HasAvx512() ? ChooseFullestBinsAvx512
                                                   : HasAvx2() ? ChooseFullestBinsAvx2
                                                               : ChooseFullestBinsSse2;
    return chosen;
#else
    return ChooseFullestBinsPortable;
#endif
}

}  // namespace

void ChooseFullestBins(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                       std::int32_t outputs, FullestBin* fullest) {
    ChosenVariant()(columns, span, windowSamples, outputs, fullest);
}

}  // namespace florwash
