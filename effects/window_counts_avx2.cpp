// AVX2 variant of ChooseFullestBins. This file alone is compiled for AVX2
// and is called only after HasAvx2(); it uses no function with external
// linkage from elsewhere, so no AVX2 code can take the place of a function
// other files share.

#include <immintrin.h>

#include "effects/window_counts_scan.h"
#include "effects/window_counts_spread.h"
#include "effects/window_counts_variants.h"

namespace florwash {

namespace {

__m128i Load128(const std::uint8_t* at) { return _mm_load_si128(reinterpret_cast<const __m128i*>(at)); }
// Aligned loads: column counts start on 64-byte kCountAlignment boundaries and every block's
// offset is a multiple of 16 or 32, so both loads meet their alignment.
__m256i Load(const std::uint8_t* at) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(at)); }
// Zero-extends the movemask, whose bit 31 makes the int negative; sign extension would fill the
// upper 32 bits that Fullest ORs the next block's bits into.
std::uint64_t Bits(int mask) { return static_cast<std::uint32_t>(mask); }

// 32 bins of byte counts per 256-bit vector, two blocks per 64-bin group; used only for windows of
// at most 255 samples.
struct ByteLanes {
    using Block = __m256i;
    static constexpr std::int32_t kBins = 32;

    static Block Zero() { return _mm256_setzero_si256(); }
    static Block Add(Block counts, const std::uint8_t* column) { return _mm256_add_epi8(counts, Load(column)); }
    // Adding before subtracting may wrap a byte past 255, but the subtraction brings it back,
    // since 8-bit arithmetic is modular.
    static Block Slide(Block counts, const std::uint8_t* entering, const std::uint8_t* leaving) {
        return _mm256_sub_epi8(_mm256_add_epi8(counts, Load(entering)), Load(leaving));
    }
    // Unsigned compare, as byte counts run 0 ... 255.
    static Block Max(Block a, Block b) { return _mm256_max_epu8(a, b); }
    // Folds the two 128-bit halves, spreads the largest byte across 16 lanes and copies it to both
    // halves, so EqualBits can compare every lane.
    static Block Spread(Block largest) {
        const __m128i halves = _mm_max_epu8(_mm256_castsi256_si128(largest), _mm256_extracti128_si256(largest, 1));
        return _mm256_broadcastsi128_si256(SpreadLargestBytes(halves));
    }
    // The mask keeps lane 0 alone out of the four bytes read.
    static std::uint32_t First(Block spread) { return static_cast<std::uint32_t>(_mm256_cvtsi256_si32(spread)) & 0xFF; }
    static std::uint64_t EqualBits(Block counts, Block largest) {
        return Bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(counts, largest)));
    }
};

// 32 bins of 16-bit counts: two vectors, the column counts widened to match.
struct WordLanes {
    struct Block {
        __m256i low;
        __m256i high;
    };
    static constexpr std::int32_t kBins = 32;

    static Block Zero() { return {_mm256_setzero_si256(), _mm256_setzero_si256()}; }
    static Block Add(Block counts, const std::uint8_t* column) {
        return {_mm256_add_epi16(counts.low, _mm256_cvtepu8_epi16(Load128(column))),
                _mm256_add_epi16(counts.high, _mm256_cvtepu8_epi16(Load128(column + 16)))};
    }
    static Block Slide(Block counts, const std::uint8_t* entering, const std::uint8_t* leaving) {
        const Block added = Add(counts, entering);
        return {_mm256_sub_epi16(added.low, _mm256_cvtepu8_epi16(Load128(leaving))),
                _mm256_sub_epi16(added.high, _mm256_cvtepu8_epi16(Load128(leaving + 16)))};
    }
    // Signed compares hold because counts never pass 2^15 - 1.
    static Block Max(Block a, Block b) { return {_mm256_max_epi16(a.low, b.low), _mm256_max_epi16(a.high, b.high)}; }
    static Block Spread(Block largest) {
        const __m256i both = _mm256_max_epi16(largest.low, largest.high);
        const __m128i halves = _mm_max_epi16(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
        const __m256i all = _mm256_broadcastsi128_si256(SpreadLargestWords(halves));
        return {all, all};
    }
    static std::uint32_t First(Block spread) {
        return static_cast<std::uint32_t>(_mm256_cvtsi256_si32(spread.low)) & 0xFFFF;
    }
    // Packing works within 128-bit halves; the permutation puts the 32 byte
    // masks back in bin order.
    static std::uint64_t EqualBits(Block counts, Block largest) {
        // Saturating packs keep each -1 or 0 as one byte; the quarters come out as low 0-7, high
        // 0-7, low 8-15, high 8-15, and the shuffle's order 0, 2, 1, 3 gives bins 0 ... 31.
        const __m256i packed = _mm256_packs_epi16(_mm256_cmpeq_epi16(counts.low, largest.low),
                                                  _mm256_cmpeq_epi16(counts.high, largest.high));
        return Bits(_mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))));
    }
};

}  // namespace

void ChooseFullestBinsAvx2(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                           std::int32_t outputs, FullestBin* fullest) {
    ChooseAlongRow<ByteLanes, WordLanes>(columns, span, windowSamples, outputs, fullest);
}

}  // namespace florwash
