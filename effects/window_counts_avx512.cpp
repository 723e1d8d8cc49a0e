// AVX-512 (F and BW) variant of ChooseFullestBins: a group of 64 bins is one
// vector, and compares give bit masks directly. Compiled and called as the
// AVX2 variant is, after HasAvx512().

#include <immintrin.h>

#include "effects/window_counts_scan.h"
#include "effects/window_counts_spread.h"
#include "effects/window_counts_variants.h"

namespace florwash {

namespace {

// Word blocks start 32 bins apart, so these loads are 32-byte aligned.
__m256i Load256(const std::uint8_t* at) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(at)); }
// _mm512_load_si512 needs 64-byte alignment; a byte block starts at the column plus a multiple of
// 64, and kCountAlignment is 64.
__m512i Load(const std::uint8_t* at) { return _mm512_load_si512(at); }

// The lower and upper 256-bit halves of a vector.
__m256i Lower(__m512i value) { return _mm512_castsi512_si256(value); }
__m256i Upper(__m512i value) { return _mm512_extracti64x4_epi64(value, 1); }
__m128i Lower(__m256i value) { return _mm256_castsi256_si128(value); }
__m128i Upper(__m256i value) { return _mm256_extracti128_si256(value, 1); }

// One 64-bin group per vector, so Fullest needs no shifting and the 64-bit mask from EqualBits is
// already in bin order.
struct ByteLanes {
    using Block = __m512i;
    static constexpr std::int32_t kBins = 64;

    static Block Zero() { return _mm512_setzero_si512(); }
    // 8-bit adds wrap; with windows of at most 255 samples, the final counts are exact.
    static Block Add(Block counts, const std::uint8_t* column) { return _mm512_add_epi8(counts, Load(column)); }
    static Block Slide(Block counts, const std::uint8_t* entering, const std::uint8_t* leaving) {
        return _mm512_sub_epi8(_mm512_add_epi8(counts, Load(entering)), Load(leaving));
    }
    static Block Max(Block a, Block b) { return _mm512_max_epu8(a, b); }
    // Folds down to 128 bits, then applies SpreadLargestBytes and broadcasts the result to all
    // four 128-bit lanes.
    static Block Spread(Block largest) {
        const __m256i half = _mm256_max_epu8(Lower(largest), Upper(largest));
        return _mm512_broadcast_i32x4(SpreadLargestBytes(_mm_max_epu8(Lower(half), Upper(half))));
    }
    static std::uint32_t First(Block spread) {
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(spread))) & 0xFF;
    }
    // The compare writes a mask register directly, one bit per byte lane, with bin 0 lowest.
    static std::uint64_t EqualBits(Block counts, Block largest) { return _mm512_cmpeq_epi8_mask(counts, largest); }
};

// 32 bins of 16-bit counts, the column counts widened to match.
struct WordLanes {
    using Block = __m512i;
    // Two blocks per group; Fullest shifts the second block's 32-bit mask up by 32.
    static constexpr std::int32_t kBins = 32;

    static Block Zero() { return _mm512_setzero_si512(); }
    static Block Add(Block counts, const std::uint8_t* column) {
        // Zero-extends 32 byte counts to words before adding.
        return _mm512_add_epi16(counts, _mm512_cvtepu8_epi16(Load256(column)));
    }
    static Block Slide(Block counts, const std::uint8_t* entering, const std::uint8_t* leaving) {
        return _mm512_sub_epi16(Add(counts, entering), _mm512_cvtepu8_epi16(Load256(leaving)));
    }
    // Signed max holds because window counts stay below 2^15.
    static Block Max(Block a, Block b) { return _mm512_max_epi16(a, b); }
    static Block Spread(Block largest) {
        const __m256i half = _mm256_max_epi16(Lower(largest), Upper(largest));
        return _mm512_broadcast_i32x4(SpreadLargestWords(_mm_max_epi16(Lower(half), Upper(half))));
    }
    static std::uint32_t First(Block spread) {
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(spread))) & 0xFFFF;
    }
    static std::uint64_t EqualBits(Block counts, Block largest) { return _mm512_cmpeq_epi16_mask(counts, largest); }
};

}  // namespace

// ChooseAlongRow picks the byte lanes for windows of up to 255 samples and the word lanes above
// that.
void ChooseFullestBinsAvx512(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                             std::int32_t outputs, FullestBin* fullest) {
    ChooseAlongRow<ByteLanes, WordLanes>(columns, span, windowSamples, outputs, fullest);
}

}  // namespace florwash
