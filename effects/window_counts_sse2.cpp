// SSE2 variant of ChooseFullestBins: part of every x86-64 processor.

#include <emmintrin.h>

#include "effects/window_counts_scan.h"
#include "effects/window_counts_spread.h"
#include "effects/window_counts_variants.h"

namespace florwash {

namespace {

// _mm_load_si128 needs a 16-byte aligned address, so every column pointer given to Add and Slide
// must be aligned.
__m128i Load(const std::uint8_t* at) { return _mm_load_si128(reinterpret_cast<const __m128i*>(at)); }
// The cast keeps just the 16 movemask bits, one per bin, and zero-extends them into the 64-bit bin
// mask.
std::uint64_t Bits(int mask) { return static_cast<std::uint16_t>(mask); }

// 16 bins of 8-bit counts in one vector: Add and Slide wrap modulo 256, and Max compares unsigned.
struct ByteLanes {
    using Block = __m128i;
    static constexpr std::int32_t kBins = 16;

    static Block Zero() { return _mm_setzero_si128(); }
    static Block Add(Block counts, const std::uint8_t* column) { return _mm_add_epi8(counts, Load(column)); }
    static Block Slide(Block counts, const std::uint8_t* entering, const std::uint8_t* leaving) {
        return _mm_sub_epi8(_mm_add_epi8(counts, Load(entering)), Load(leaving));
    }
    static Block Max(Block a, Block b) { return _mm_max_epu8(a, b); }
    static Block Spread(Block largest) { return SpreadLargestBytes(largest); }
    // After Spread every lane holds the largest count, so the low byte of the first 32-bit lane is
    // that count.
    static std::uint32_t First(Block spread) { return static_cast<std::uint32_t>(_mm_cvtsi128_si32(spread)) & 0xFF; }
    static std::uint64_t EqualBits(Block counts, Block largest) {
        // Bit i is set when bin i's count equals the largest, so several bits are set on a tie.
        return Bits(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, largest)));
    }
};

// 16 bins of 16-bit counts: two vectors, the column counts widened to match.
struct WordLanes {
    struct Block {
        __m128i low;
        __m128i high;
    };
    static constexpr std::int32_t kBins = 16;

    static Block Zero() { return {_mm_setzero_si128(), _mm_setzero_si128()}; }
    static Block Add(Block counts, const std::uint8_t* column) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i in = Load(column);
        // Unpacking against zero widens column bytes 0 to 7 into low and 8 to 15 into high,
        // matching the bin order of the two halves.
        return {_mm_add_epi16(counts.low, _mm_unpacklo_epi8(in, zero)),
                _mm_add_epi16(counts.high, _mm_unpackhi_epi8(in, zero))};
    }
    static Block Slide(Block counts, const std::uint8_t* entering, const std::uint8_t* leaving) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i out = Load(leaving);
        const Block added = Add(counts, entering);
        return {_mm_sub_epi16(added.low, _mm_unpacklo_epi8(out, zero)),
                _mm_sub_epi16(added.high, _mm_unpackhi_epi8(out, zero))};
    }
    // Signed 16-bit comparison, the same as SpreadLargestWords, so counts order correctly only up
    // to 32767.
    static Block Max(Block a, Block b) { return {_mm_max_epi16(a.low, b.low), _mm_max_epi16(a.high, b.high)}; }
    static Block Spread(Block largest) {
        // Folding high into low first leaves one vector of eight lanes to spread.
        const __m128i all = SpreadLargestWords(_mm_max_epi16(largest.low, largest.high));
        return {all, all};
    }
    static std::uint32_t First(Block spread) {
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(spread.low)) & 0xFFFF;
    }
    // Two vectors of lane masks packed into one of byte masks.
    static std::uint64_t EqualBits(Block counts, Block largest) {
        // packs_epi16 saturates each 0xFFFF or 0 lane to one 0xFF or 0 byte, low's eight bins
        // first, so bit i still marks bin i as in ByteLanes.
        return Bits(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpeq_epi16(counts.low, largest.low), _mm_cmpeq_epi16(counts.high, largest.high))));
    }
};

}  // namespace

// Forwards every argument unchanged; what is specific to SSE2 lies only in the two lane layouts
// above.
void ChooseFullestBinsSse2(const ColumnCounts& columns, std::int32_t span, std::int32_t windowSamples,
                           std::int32_t outputs, FullestBin* fullest) {
    ChooseAlongRow<ByteLanes, WordLanes>(columns, span, windowSamples, outputs, fullest);
}

}  // namespace florwash
