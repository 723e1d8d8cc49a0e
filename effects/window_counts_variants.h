#pragma once

// Each variant behind ChooseFullestBins, so tests can hold every one this
// processor runs against a reference. Each takes ChooseFullestBins'
// arguments.

#include <cstdint>

#include "effects/window_counts.h"

namespace florwash {

using ChooseFullestBinsVariant = void (*)(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                                          std::int32_t outputs, FullestBin* fullest);

// One bin at a time: for processors with no vector variant here.
void ChooseFullestBinsPortable(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                               std::int32_t outputs, FullestBin* fullest);

#if defined(__x86_64__)
#define FLORWASH_X86_WINDOW_COUNTS 1

void ChooseFullestBinsSse2(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                           std::int32_t outputs, FullestBin* fullest);
void ChooseFullestBinsAvx2(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                           std::int32_t outputs, FullestBin* fullest);
void ChooseFullestBinsAvx512(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                             std::int32_t outputs, FullestBin* fullest);

// Whether this processor (and its operating system) runs the AVX2 and the
// AVX-512 (F and BW) variants.
bool HasAvx2();
bool HasAvx512();
#endif

}  // namespace florwash
