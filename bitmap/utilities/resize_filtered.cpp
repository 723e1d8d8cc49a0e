// ResizeFiltered: two one-dimensional passes, each driven by a table of
// fixed-point weights worked out once per output column or row.

#include "bitmap/utilities/resize_filtered.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

#include "bitmap/image_limits.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace florwash {

namespace {

// Weights are 16-bit integers in units of 2^-kWeightBits, so that the vector
// units multiply and add two pairs of them with bytes in one step. The
// largest weight of any table is below 2 (1.22, at an enlarged picture's
// edge), sums of products of bytes stay far inside 32 bits, and the steps
// are fine enough that the rounding of one weight moves no output byte.
constexpr int kWeightBits = 14;
constexpr std::int32_t kWeightOne = 1 << kWeightBits;
constexpr std::int32_t kHalf = kWeightOne / 2;
constexpr std::size_t kChannels = sizeof(Pixel);

double Sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double Lanczos3(double x) { return x > -3.0 && x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0; }

// Mitchell and Netravali's cubic with B = C = 1/3, multiplied out.
double Mitchell(double x) {
    x = std::abs(x);
    if (x < 1.0) return ((7.0 * x - 12.0) * x * x + 16.0 / 3.0) / 6.0;
    if (x < 2.0) return (((-7.0 / 3.0 * x + 12.0) * x - 20.0) * x + 32.0 / 3.0) / 6.0;
    return 0.0;
}

// Half open, so that a pixel boundary falling exactly on an edge of the box
// counts once.
double Box(double x) { return x > -0.5 && x <= 0.5 ? 1.0 : 0.0; }

struct Kernel {
    double (*weight)(double);
    double support;  // weight is 0 outside -support ... support
};

Kernel KernelOf(ResizeFilter filter) {
    switch (filter) {
        case ResizeFilter::Mitchell:
            return {Mitchell, 2.0};
        case ResizeFilter::Box:
            return {Box, 0.5};
        case ResizeFilter::Lanczos3:
            break;
    }
    return {Lanczos3, 3.0};
}

// For each output index: the first source index it reads, how many, and their
// weights, which add up to exactly kWeightOne. Each index has taps weights,
// an even number, those past its count 0, so they can be taken in pairs.
struct WeightTable {
    std::int32_t taps = 0;
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> count;
    std::vector<std::int16_t> weights;
};

// Rounds the weights of one output index to fixed point and gives the
// rounding's remainder to the largest, so that they add up exactly.
void StoreFixedPoint(const std::vector<double>& exact, double total, std::int16_t* fixed) {
    std::int32_t sum = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) {
        fixed[k] = static_cast<std::int16_t>(std::lround(exact[k] / total * kWeightOne));
        sum += fixed[k];
        if (exact[k] > exact[largest]) largest = k;
    }
    fixed[largest] = static_cast<std::int16_t>(fixed[largest] + kWeightOne - sum);
}

// Output pixel i covers source positions i x scale ... (i + 1) x scale; the
// filter is centred there and, when shrinking, widened by the scale.
WeightTable MakeWeightTable(std::int32_t sourceSize, std::int32_t size, const Kernel& kernel) {
    const double scale = static_cast<double>(sourceSize) / size;
    const double stretch = std::max(scale, 1.0);
    const double support = kernel.support * stretch;
    WeightTable table;
    table.taps = static_cast<std::int32_t>(std::ceil(support)) * 2 + 2;
    table.first.resize(static_cast<std::size_t>(size));
    table.count.resize(static_cast<std::size_t>(size));
    table.weights.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(table.taps), 0);
    std::vector<double> exact;
    for (std::int32_t i = 0; i < size; ++i) {
        const double centre = (i + 0.5) * scale;
        std::int32_t low = std::max(static_cast<std::int32_t>(std::floor(centre - support + 0.5)), 0);
        std::int32_t high = std::min(static_cast<std::int32_t>(std::floor(centre + support + 0.5)), sourceSize);
        exact.clear();
        double total = 0.0;
        for (std::int32_t x = low; x < high; ++x) {
            exact.push_back(kernel.weight((x - centre + 0.5) / stretch));
            total += exact.back();
        }
        // Zero weights at either end are left out of the table.
        while (!exact.empty() && exact.back() == 0.0) exact.pop_back();
        const auto leading = std::find_if(exact.begin(), exact.end(), [](double w) { return w != 0.0; });
        low += static_cast<std::int32_t>(leading - exact.begin());
        exact.erase(exact.begin(), leading);
        if (exact.empty() || total == 0.0) {
            // The nearest pixel, where the filter finds none.
            low = std::clamp(static_cast<std::int32_t>(centre), 0, sourceSize - 1);
            exact.assign(1, 1.0);
            total = 1.0;
        }
        table.first[static_cast<std::size_t>(i)] = low;
        table.count[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(exact.size());
        StoreFixedPoint(exact, total, &table.weights[static_cast<std::size_t>(i) * table.taps]);
    }
    return table;
}

std::uint8_t Clipped(std::int32_t sum) { return static_cast<std::uint8_t>(std::clamp(sum >> kWeightBits, 0, 255)); }

void ClearAlpha(Pixel* row, std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x) row[x].Alpha = 0;
}

// With alpha the colours are weighted by it (premultiplied): each pass adds
// w x a x c and w x a, and the colour is their ratio. Not in bytes, as the
// colours without alpha are filtered, since premultiplied bytes lose the
// colour of a faint pixel. The products of the first pass are whole numbers
// below 2^31, so its sums are exact in double precision, and a flat colour's
// sums, c x a and a, are exact in the intermediate floats: it comes back
// unchanged at any alpha.
struct Weighted {
    float blue, green, red, alpha;
};

void FilterRowWithAlpha(const Pixel* source, const WeightTable& table, Weighted* out, std::int32_t width) {
    for (std::int32_t i = 0; i < width; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const Pixel* p = source + table.first[index];
        const std::int16_t* w = &table.weights[index * table.taps];
        double blue = 0.0, green = 0.0, red = 0.0, alpha = 0.0;
        for (std::int32_t k = 0; k < table.count[index]; ++k) {
            const double weight = w[k] * p[k].Alpha;
            blue += weight * p[k].Blue;
            green += weight * p[k].Green;
            red += weight * p[k].Red;
            alpha += weight;
        }
        constexpr double kScale = 1.0 / kWeightOne;
        out[i] = Weighted{static_cast<float>(blue * kScale), static_cast<float>(green * kScale),
                          static_cast<float>(red * kScale), static_cast<float>(alpha * kScale)};
    }
}

std::uint8_t RoundedByte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// An output row from rows[0] ... rows[count - 1] of the intermediate picture;
// a pixel whose alpha rounds to 0 is transparent black.
void FilterColumnsWithAlpha(const Weighted* const* rows, std::int32_t count, const std::int16_t* weights, Pixel* out,
                            std::int32_t width) {
    for (std::int32_t x = 0; x < width; ++x) {
        double blue = 0.0, green = 0.0, red = 0.0, alpha = 0.0;
        for (std::int32_t k = 0; k < count; ++k) {
            const Weighted& p = rows[k][x];
            blue += weights[k] * static_cast<double>(p.blue);
            green += weights[k] * static_cast<double>(p.green);
            red += weights[k] * static_cast<double>(p.red);
            alpha += weights[k] * static_cast<double>(p.alpha);
        }
        const std::uint8_t opacity = RoundedByte(alpha / kWeightOne);
        out[x] = opacity == 0
                     ? Pixel{0, 0, 0, 0}
                     : Pixel{RoundedByte(blue / alpha), RoundedByte(green / alpha), RoundedByte(red / alpha), opacity};
    }
}

#ifdef __SSE2__

// Two weights side by side in every 32-bit lane, for _mm_madd_epi16.
__m128i WeightPair(const std::int16_t* weights) {
    std::int32_t pair;
    std::memcpy(&pair, weights, sizeof(pair));
    return _mm_set1_epi32(pair);
}

// Four 32-bit sums shifted back to bytes, clipped to 0 ... 255 by the packs.
std::uint32_t PackedPixel(__m128i sums) {
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(sums, kWeightBits), _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// One row along its length: the four channels of each output pixel from the
// source pixels its weights name, two source pixels a step. A pair is
// loaded as 8 bytes only while both lie in the row.
void FilterRow(const Pixel* source, const WeightTable& table, Pixel* out, std::int32_t width) {
    const __m128i zero = _mm_setzero_si128();
    for (std::int32_t i = 0; i < width; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const Pixel* p = source + table.first[index];
        const std::int16_t* w = &table.weights[index * table.taps];
        const std::int32_t count = table.count[index];
        __m128i sums = _mm_set1_epi32(kHalf);
        std::int32_t k = 0;
        for (; k + 1 < count; k += 2) {
            // b0 g0 r0 a0 b1 g1 r1 a1 as words, then paired by channel.
            const __m128i words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)), zero);
            const __m128i pairs = _mm_unpacklo_epi16(words, _mm_srli_si128(words, 8));
            sums = _mm_add_epi32(sums, _mm_madd_epi16(pairs, WeightPair(w + k)));
        }
        if (k < count) {
            std::int32_t last;
            std::memcpy(&last, p + k, sizeof(last));
            const __m128i words = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(last), zero), zero);
            sums = _mm_add_epi32(sums, _mm_madd_epi16(words, _mm_set1_epi32(w[k])));
        }
        const std::uint32_t packed = PackedPixel(sums);
        std::memcpy(&out[i], &packed, sizeof(packed));
    }
}

// 16 bytes of an output row from rows row[0] ... row[count - 1], two rows a
// step; the weight past count is 0, so an odd last row pairs with itself.
void FilterColumnBlock(const std::uint8_t* const* rows, std::size_t at, std::int32_t count, const std::int16_t* weights,
                       std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sums[4];
    for (__m128i& sum : sums) sum = _mm_set1_epi32(kHalf);
    for (std::int32_t k = 0; k < count; k += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1 < count ? k + 1 : k] + at));
        const __m128i pair = WeightPair(weights + k);
        const __m128i low = _mm_unpacklo_epi8(a, b);
        const __m128i high = _mm_unpackhi_epi8(a, b);
        sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), pair));
        sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), pair));
        sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), pair));
        sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), pair));
    }
    for (__m128i& sum : sums) sum = _mm_srai_epi32(sum, kWeightBits);
    const __m128i words = _mm_packus_epi16(_mm_packs_epi32(sums[0], sums[1]), _mm_packs_epi32(sums[2], sums[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), words);
}

constexpr std::size_t kVectorBytes = 16;

#else

void FilterRow(const Pixel* source, const WeightTable& table, Pixel* out, std::int32_t width) {
    for (std::int32_t i = 0; i < width; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const auto* p = reinterpret_cast<const std::uint8_t*>(source + table.first[index]);
        const std::int16_t* w = &table.weights[index * table.taps];
        std::int32_t sum[kChannels] = {kHalf, kHalf, kHalf, kHalf};
        for (std::int32_t k = 0; k < table.count[index]; ++k, p += kChannels) {
            for (std::size_t c = 0; c < kChannels; ++c) sum[c] += w[k] * p[c];
        }
        out[i] = Pixel{Clipped(sum[0]), Clipped(sum[1]), Clipped(sum[2]), Clipped(sum[3])};
    }
}

#endif

// One output row from rows of the intermediate picture: vector blocks, then
// byte by byte for what is left.
void FilterColumns(const std::uint8_t* const* rows, std::size_t rowBytes, std::int32_t count,
                   const std::int16_t* weights, std::uint8_t* out) {
    std::size_t at = 0;
#ifdef __SSE2__
    for (; at + kVectorBytes <= rowBytes; at += kVectorBytes) FilterColumnBlock(rows, at, count, weights, out);
#endif
    for (; at < rowBytes; ++at) {
        std::int32_t sum = kHalf;
        for (std::int32_t k = 0; k < count; ++k) sum += weights[k] * rows[k][at];
        out[at] = Clipped(sum);
    }
}

// Runs work(band, begin, end) over 0 ... count - 1 split into at most threads
// bands, the first on the calling thread; a band that gets no thread runs
// here too.
template <typename Work>
void InBands(std::int32_t count, std::int32_t threads, const Work& work) {
    const std::int32_t bands = std::clamp(count / 16, 1, threads);
    auto bound = [&](std::int32_t index) { return static_cast<std::int32_t>(std::int64_t{count} * index / bands); };
    std::vector<std::thread> workers;
    try {
        workers.reserve(static_cast<std::size_t>(bands - 1));
    } catch (const std::bad_alloc&) {
        work(0, 0, count);
        return;
    }
    for (std::int32_t index = 1; index < bands; ++index) {
        try {
            workers.emplace_back(work, index, bound(index), bound(index + 1));
        } catch (const std::system_error&) {
            work(index, bound(index), bound(index + 1));
        }
    }
    work(0, 0, bound(1));
    for (std::thread& worker : workers) worker.join();
}

// Filters every row of image into an intermediate picture (the old height by
// the new width), gives the image its new size and filters the columns of
// the intermediate picture into it: filterRow(source row, table, out row,
// width) and filterColumns(rows, count, weights, out row, width).
template <typename Intermediate, typename RowFilter, typename ColumnFilter>
bool TwoPasses(BMPImage& image, std::int32_t width, std::int32_t height, const Kernel& kernel, std::int32_t threads,
               const RowFilter& filterRow, const ColumnFilter& filterColumns) {
    const std::int32_t sourceHeight = image.Height();
    if (!PixelCountWithinLimit(width, sourceHeight)) return false;
    const WeightTable across = MakeWeightTable(image.Width(), width, kernel);
    const WeightTable down = MakeWeightTable(sourceHeight, height, kernel);
    std::vector<Intermediate> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(sourceHeight));
    // The rows one output row reads, for each band.
    std::vector<const Intermediate*> rowLists(static_cast<std::size_t>(down.taps) * threads);
    InBands(sourceHeight, threads, [&](std::int32_t, std::int32_t begin, std::int32_t end) {
        for (std::int32_t y = begin; y < end; ++y) {
            filterRow(image.Row(y), across, &rows[static_cast<std::size_t>(y) * width], width);
        }
    });
    if (!image.SetDimensions(width, height)) return false;
    image.SetDepth(24);
    InBands(height, threads, [&](std::int32_t band, std::int32_t begin, std::int32_t end) {
        const Intermediate** sources = &rowLists[static_cast<std::size_t>(band) * down.taps];
        for (std::int32_t y = begin; y < end; ++y) {
            const auto i = static_cast<std::size_t>(y);
            for (std::int32_t k = 0; k < down.count[i]; ++k) {
                sources[k] = &rows[static_cast<std::size_t>(down.first[i] + k) * static_cast<std::size_t>(width)];
            }
            filterColumns(sources, down.count[i], &down.weights[i * down.taps], image.Row(y), width);
        }
    });
    return true;
}

bool Resize(BMPImage& image, std::int32_t width, std::int32_t height, ResizeFilter filter, bool alphaDeclared,
            std::int32_t threads) {
    const Kernel kernel = KernelOf(filter);
    if (alphaDeclared) {
        return TwoPasses<Weighted>(image, width, height, kernel, threads, FilterRowWithAlpha, FilterColumnsWithAlpha);
    }
    return TwoPasses<Pixel>(
        image, width, height, kernel, threads, FilterRow,
        [](const Pixel* const* rows, std::int32_t count, const std::int16_t* weights, Pixel* out, std::int32_t length) {
            FilterColumns(reinterpret_cast<const std::uint8_t* const*>(rows), length * kChannels, count, weights,
                          reinterpret_cast<std::uint8_t*>(out));
            ClearAlpha(out, length);
        });
}

}  // namespace

bool ResizeFiltered(BMPImage& image, std::int32_t width, std::int32_t height, ResizeFilter filter, bool alphaDeclared,
                    std::int32_t threads) {
    if (width < 1 || height < 1 || threads < 1 || threads > kMaxResizeThreads ||
        !PixelCountWithinLimit(width, height)) {
        return false;
    }
    try {
        return Resize(image, width, height, filter, alphaDeclared, threads);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace florwash
