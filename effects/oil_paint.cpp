#include "effects/oil_paint.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "effects/window_counts.h"
#include "export/intensity_constants.h"
#include "export/window_histogram.h"
#include "platform/scratch_array.h"

namespace florwash {

namespace {

constexpr std::int32_t kMaxBins = 256;
constexpr std::int32_t kMaxSum = 3 * 255;

bool ValidSettings(const HistogramPaintSettings& settings) {
    return settings.radius >= 1 && settings.radius <= kMaxPaintRadius && settings.bins >= 1 &&
           settings.bins <= kMaxBins && settings.scale >= 0 && std::isfinite(settings.scale);
}

bool SameSize(const SourceRows& source, const DestinationRows& destination) {
    return source.width == destination.width && source.height == destination.height;
}

// Bin of every possible R + G + B. The product is formed in the filter's fixed
// order; comparing before the conversion keeps huge products defined, and
// gives the same bin as truncating first and capping after.
struct BinTable {
    explicit BinTable(const HistogramPaintSettings& settings) {
        for (std::int32_t sum = 0; sum <= kMaxSum; ++sum) {
            const double value = static_cast<double>(sum) * kThird * settings.scale * kInverse255;
            bin[sum] = static_cast<std::uint8_t>(value >= settings.bins - 1 ? settings.bins - 1
                                                                            : static_cast<std::int32_t>(value));
        }
    }
    std::uint8_t operator()(const Pixel& pixel) const { return bin[pixel.Red + pixel.Green + pixel.Blue]; }
    std::uint8_t operator()(std::uint32_t red, std::uint32_t green, std::uint32_t blue) const {
        return bin[red + green + blue];
    }

    std::uint8_t bin[kMaxSum + 1];
};

}  // namespace

bool HistogramPaintLiteral(const BMPImage& source, BMPImage& destination, const HistogramPaintSettings& settings) {
    if (!ValidSettings(settings) || source.Width() != destination.Width() || source.Height() != destination.Height()) {
        return false;
    }
    const BinTable binOf(settings);
    for (std::int32_t g = 0; g < source.Height(); ++g) {
        for (std::int32_t h = 0; h < source.Width(); ++h) {
            PaintPixelFromWindow(source, destination.At(h, g), h, g, settings.radius, settings.bins, binOf);
        }
    }
    return true;
}

namespace {

// The paint treats a pixel's three colour samples alike (its bin is their
// sum; each mean is of one sample), so it reads and writes them in memory
// order, whichever colour each is. The image's Pixel is such a pixel of four
// samples, its Alpha last.
static_assert(sizeof(Pixel) == 4 && offsetof(Pixel, Alpha) == 3);

template <typename Rows>
auto RowOf(const Rows& rows, std::int32_t row) {
    return rows.first + static_cast<std::size_t>(row) * rows.stride;
}

// Where pixel column starts in a row of pixels of kSamples samples; a row
// may be longer than an int holds.
template <std::int32_t kSamples>
std::size_t PixelOffset(std::int32_t column) {
    return static_cast<std::size_t>(column) * kSamples;
}

// A source pixel's three colour samples in 16-bit lanes of one word, so
// that colour sums are additions of whole words.
using SampleWord = std::uint64_t;

SampleWord MakeSampleWord(const std::uint8_t* pixel) {
    return std::uint64_t{pixel[0]} | std::uint64_t{pixel[1]} << 16 | std::uint64_t{pixel[2]} << 32;
}
std::uint32_t Lane(std::uint64_t word, int lane) { return static_cast<std::uint32_t>(word >> (16 * lane) & 0xFFFF); }

// A column's sums hold at most 101 samples, 101 x 255 < 2^16, so the lanes
// of their words stay exact, and never go negative: no carry or borrow
// crosses from one lane into the next.
static_assert((2 * kMaxPaintRadius + 1) * 255 < 1 << 16);

// Division by a count of 1 ... 255 as a multiplication: with m = ceil(2^24 / d)
// = (2^24 + e) / d, 0 <= e < d, and n = q d + r below 2^16,
// n m / 2^24 = q + (r + n e / 2^24) / d, where n e / 2^24 < 1, so the floor
// is q.
struct ByteReciprocals {
    std::uint32_t of[256];

    constexpr ByteReciprocals() : of{} {
        for (std::uint32_t count = 1; count < 256; ++count) of[count] = ((1u << 24) + count - 1) / count;
    }
};
constexpr ByteReciprocals kByteReciprocals;

// The colour sums of one bin over the window's columns, from the columns'
// sums, and their means. The words add up as they are while a bin holds at
// most 257 samples, 257 x 255 = 65535; windows of at most 255 samples divide
// by multiplication.
struct PackedSums {
    std::uint64_t lanes;

    static PackedSums OfColumns(const SampleWord* columns, std::int32_t count) {
        std::uint64_t total = 0;
        for (std::int32_t column = 0; column < count; ++column) total += columns[column];
        return {total};
    }
    std::uint32_t Sample(int index) const { return Lane(lanes, index); }
    static std::uint8_t Mean(std::uint32_t sum, std::uint32_t count) {
        return static_cast<std::uint8_t>(std::uint64_t{sum} * kByteReciprocals.of[count] >> 24);
    }
};

// For larger windows: the lanes spread to 32 bits before they add up, the
// first and third sample in one word, the second in another.
struct WideSums {
    std::uint64_t outer;
    std::uint64_t middle;

    static WideSums OfColumns(const SampleWord* columns, std::int32_t count) {
        WideSums total{0, 0};
        for (std::int32_t column = 0; column < count; ++column) {
            total.outer += columns[column] & 0x0000FFFF'0000FFFF;
            total.middle += columns[column] >> 16 & 0xFFFF;
        }
        return total;
    }
    std::uint32_t Sample(int index) const {
        return static_cast<std::uint32_t>(index == 1 ? middle : outer >> (16 * index));
    }
    static std::uint8_t Mean(std::uint32_t sum, std::uint32_t count) { return static_cast<std::uint8_t>(sum / count); }
};

// The picture is painted in strips of at most this many columns, so the
// per-column state below stays within a few megabytes whatever its width.
constexpr std::int32_t kStripColumns = 1024;

// Output columns first ... first + count - 1 of one band of rows.
struct Strip {
    std::int32_t first;
    std::int32_t count;
};

// Window rows and columns outside the picture stand for its nearest edge.
std::int32_t Clamp(std::int32_t index, std::int32_t extent) { return std::clamp(index, 0, extent - 1); }

// For every window column of a strip (its count columns and radius more on
// each side, edge columns repeated beyond the picture), the counts and colour
// sums of its bins over the window's rows. Moving down a row is one removal
// and one addition per column; moving right adds one column's counts to the
// window's and takes another's away, a few vector operations whatever the
// radius. The sums are kept bin by bin, so one bin's sums over the window's
// columns lie side by side.
template <std::int32_t kSamples>
class ColumnHistograms {

public:
    // Room for strips of up to widest window columns.
    ColumnHistograms(const HistogramPaintSettings& settings, std::int32_t groups, std::int32_t widest)
        : binOf(settings),
          radius(settings.radius),
          bins(static_cast<std::size_t>(groups) * kBinGroup),
          counts(AllocateAlignedScratch<std::uint8_t>(static_cast<std::size_t>(widest) * bins, kCountAlignment)),
          sums(AllocateScratch<SampleWord>(static_cast<std::size_t>(widest) * bins)),
          padded(AllocateScratch<std::uint8_t>(static_cast<std::size_t>(widest) * kSamples)) {}

    bool Allocated() const { return counts && sums && padded; }

    // Starts over on a new strip of a picture width pixels wide: its columns'
    // counts and sums are zeroed here (what lies beyond them is never read).
    void Clear(const Strip& strip, std::int32_t width) {
        columns = static_cast<std::size_t>(strip.count + 2 * radius);
        first = strip.first - radius;
        pictureWidth = width;
        std::memset(counts.get(), 0, columns * bins);
        std::memset(sums.get(), 0, columns * bins * sizeof(SampleWord));
    }
    void AddRow(const std::uint8_t* row) { Update(WindowColumns(row), +1); }
    void RemoveRow(const std::uint8_t* row) { Update(WindowColumns(row), -1); }

    ColumnCounts Counts() const {
        return {counts.get(), bins, static_cast<std::int32_t>(bins / kBinGroup)};
    }
    const SampleWord* Sums(std::int32_t bin, std::int32_t column) const {
        return sums.get() + static_cast<std::size_t>(bin) * columns + static_cast<std::size_t>(column);
    }

private:
    // The row's pixels in the strip's window columns: the row itself where
    // they lie inside the picture, else a copy with the edge pixels repeated.
    const std::uint8_t* WindowColumns(const std::uint8_t* row) {
        const auto count = static_cast<std::int32_t>(columns);
        // In 64 bits: the last window columns lie radius beyond the picture.
        if (first >= 0 && std::int64_t{first} + count <= pictureWidth) return row + PixelOffset<kSamples>(first);
        for (std::int32_t column = 0; column < count; ++column) {
            const auto at = static_cast<std::int32_t>(std::clamp<std::int64_t>(first + std::int64_t{column}, 0,
                                                                               pictureWidth - 1));
            std::memcpy(&padded[column * kSamples], row + PixelOffset<kSamples>(at), kSamples);
        }
        return padded.get();
    }

    // Adding and removing are the same steps with the sign flipped: the
    // arithmetic wraps, and the counts and sums never leave their range.
    void Update(const std::uint8_t* in, int sign) {
        const auto step = static_cast<std::uint8_t>(sign);
        const auto words = static_cast<std::uint64_t>(static_cast<std::int64_t>(sign));
        for (std::size_t column = 0; column < columns; ++column) {
            const std::uint8_t* pixel = in + column * kSamples;
            const std::uint8_t bin = binOf(pixel[0], pixel[1], pixel[2]);
            counts[column * bins + bin] = static_cast<std::uint8_t>(counts[column * bins + bin] + step);
            sums[bin * columns + column] += words * MakeSampleWord(pixel);
        }
    }

    const BinTable binOf;
    const std::int32_t radius;
    const std::size_t bins;
    ScratchArray<std::uint8_t> counts;
    ScratchArray<SampleWord> sums;
    ScratchArray<std::uint8_t> padded;
    std::size_t columns = 0;
    std::int32_t first = 0;
    std::int32_t pictureWidth = 0;
};

// The output pixels of one row of a strip, from its column histograms: the
// fullest bin of every output's window first, along the whole row, then the
// means, whose loads then no longer wait on the choice before them.
template <typename Sums, std::int32_t kSamples>
class RowSweep {
public:
    explicit RowSweep(std::int32_t windowRadius) : radius(windowRadius) {}

    // out is the destination row at the strip's first column. Output column
    // x's window is window columns x ... x + 2 radius.
    void Paint(const ColumnHistograms<kSamples>& columns, std::int32_t count, std::uint8_t* out) {
        const std::int32_t span = 2 * radius + 1;
        ChooseFullestBins(columns.Counts(), span, span * span, count, fullest);
        for (std::int32_t x = 0; x < count; ++x) WriteMean(columns, fullest[x], x, out + PixelOffset<kSamples>(x));
    }

private:
    // The mean colour of the chosen bin in output column x's window into
    // the colour samples of the pixel at out; a fourth sample is kept.
    void WriteMean(const ColumnHistograms<kSamples>& columns, FullestBin chosen, std::int32_t x,
                   std::uint8_t* out) const {
        const Sums sums = Sums::OfColumns(columns.Sums(chosen.bin, x), 2 * radius + 1);
        for (int sample = 0; sample < 3; ++sample) out[sample] = Sums::Mean(sums.Sample(sample), chosen.count);
    }

    std::int32_t radius;
    FullestBin fullest[kStripColumns];
};

// Output rows top ... bottom - 1.
struct Band {
    std::int32_t top;
    std::int32_t bottom;
};

// The monitor of one painting, shared by its threads: once it says stop,
// every thread stops at its next row.
class SharedMonitor {
public:
    explicit SharedMonitor(const PaintMonitor& paintMonitor) : monitor(paintMonitor) {}

    // After pixels more are painted: false when painting is to stop.
    bool Painted(std::int64_t pixels) {
        if (stopped.load(std::memory_order_relaxed)) return false;
        if (monitor && !monitor(pixels)) stopped = true;
        return !stopped.load(std::memory_order_relaxed);
    }
    bool Stopped() const { return stopped.load(); }

private:
    const PaintMonitor& monitor;
    std::atomic<bool> stopped{false};
};

template <typename Sums, std::int32_t kSamples>
void PaintStrip(const SourceRows& source, const DestinationRows& destination, ColumnHistograms<kSamples>& columns,
                const Band& band, const Strip& strip, std::int32_t radius, SharedMonitor& monitor) {
    RowSweep<Sums, kSamples> sweep(radius);
    const std::int32_t height = source.height;
    columns.Clear(strip, source.width);
    for (std::int32_t row = band.top - radius; row < band.top + radius; ++row) {
        columns.AddRow(RowOf(source, Clamp(row, height)));
    }
    for (std::int32_t g = band.top; g < band.bottom; ++g) {
        if (g > band.top) columns.RemoveRow(RowOf(source, Clamp(g - radius - 1, height)));
        columns.AddRow(RowOf(source, Clamp(g + radius, height)));
        sweep.Paint(columns, strip.count, RowOf(destination, g) + PixelOffset<kSamples>(strip.first));
        if (!monitor.Painted(strip.count)) return;
    }
}

template <typename Sums, std::int32_t kSamples>
void PaintBand(const SourceRows& source, const DestinationRows& destination, ColumnHistograms<kSamples>& columns,
               const Band& band, std::int32_t radius, SharedMonitor& monitor) {
    for (Strip strip{0, 0}; strip.first < source.width && !monitor.Stopped(); strip.first += strip.count) {
        strip.count = std::min(kStripColumns, source.width - strip.first);
        PaintStrip<Sums>(source, destination, columns, band, strip, radius, monitor);
    }
}

// Rows in memory read as the reference reads an image: At() clamps to the
// nearest edge.
template <std::int32_t kSamples>
struct ClampedRows {
    Pixel At(std::int32_t column, std::int32_t row) const {
        const std::uint8_t* pixel = RowOf(rows, Clamp(row, rows.height)) + PixelOffset<kSamples>(Clamp(column, rows.width));
        return Pixel{pixel[0], pixel[1], pixel[2], 0};
    }

    const SourceRows& rows;
};

// The reference's pixel by pixel histograms, for a band whose column state
// cannot be allocated.
template <std::int32_t kSamples>
void PaintBandLiterally(const SourceRows& source, const DestinationRows& destination,
                        const HistogramPaintSettings& settings, const Band& band, SharedMonitor& monitor) {
    const BinTable binOf(settings);
    const ClampedRows<kSamples> reader{source};
    for (std::int32_t g = band.top; g < band.bottom && monitor.Painted(source.width); ++g) {
        for (std::int32_t h = 0; h < source.width; ++h) {
            Pixel painted{};
            PaintPixelFromWindow(reader, painted, h, g, settings.radius, settings.bins, binOf);
            std::uint8_t* out = RowOf(destination, g) + PixelOffset<kSamples>(h);
            out[0] = painted.Blue;
            out[1] = painted.Green;
            out[2] = painted.Red;
        }
    }
}

// Paints bands one after another with one column state, allocated once;
// without one, bands are painted literally.
template <std::int32_t kSamples>
class BandPainter {
public:
    BandPainter(const SourceRows& from, const DestinationRows& to, const HistogramPaintSettings& paint,
                SharedMonitor& shared)
        : source(from),
          destination(to),
          settings(paint),
          monitor(shared),
          columns(paint, (paint.bins + kBinGroup - 1) / kBinGroup,
                  std::min(from.width, kStripColumns) + 2 * paint.radius) {}

    // With the sums the window needs: packed sums and the reciprocals hold
    // windows of up to 255 samples.
    void Paint(const Band& band) {
        const std::int32_t radius = settings.radius;
        static_assert((2 * kMaxPaintRadius + 1) * (2 * kMaxPaintRadius + 1) < 1 << 15);
        if (!columns.Allocated()) {
            PaintBandLiterally<kSamples>(source, destination, settings, band, monitor);
        } else if ((2 * radius + 1) * (2 * radius + 1) <= 255) {
            PaintBand<PackedSums>(source, destination, columns, band, radius, monitor);
        } else {
            PaintBand<WideSums>(source, destination, columns, band, radius, monitor);
        }
    }

private:
    const SourceRows& source;
    const DestinationRows& destination;
    const HistogramPaintSettings& settings;
    SharedMonitor& monitor;
    ColumnHistograms<kSamples> columns;
};

// The bands are handed out in turn to up to threads painting threads, the
// calling thread one of them, so a thread that falls behind (its core busy
// with other work) leaves more of them to the rest; with fewer threads to
// be had, fewer share them. Every output pixel depends on its window alone,
// so the split changes no byte.
template <std::int32_t kSamples>
void PaintBands(const SourceRows& source, const DestinationRows& destination, const HistogramPaintSettings& settings,
                std::int32_t threads, std::int32_t bandCount, SharedMonitor& monitor) {
    const std::int32_t height = source.height;
    auto bandOf = [&](std::int32_t index) {
        return Band{static_cast<std::int32_t>(std::int64_t{height} * index / bandCount),
                    static_cast<std::int32_t>(std::int64_t{height} * (index + 1) / bandCount)};
    };
    std::atomic<std::int32_t> next{0};
    auto work = [&] {
        BandPainter<kSamples> painter(source, destination, settings, monitor);
        for (std::int32_t index = next++; index < bandCount && !monitor.Stopped(); index = next++) {
            painter.Paint(bandOf(index));
        }
    };
    std::vector<std::thread> workers;
    try {
        workers.reserve(static_cast<std::size_t>(std::min(threads, bandCount) - 1));
        while (static_cast<std::int32_t>(workers.size()) + 1 < std::min(threads, bandCount)) workers.emplace_back(work);
    } catch (const std::exception&) {
        // No more threads (or no room to keep track of them): those running share the bands.
    }
    work();
    for (std::thread& worker : workers) worker.join();
}

// Bands of rows for threads threads. Each band repeats 2 radius rows of its
// neighbour's work to fill its first window: one thread paints one band, and
// more threads one band each, at least a window high, or, in a picture high
// enough, kBandsPerThread each, at least kWindowsPerBand windows high.
constexpr std::int32_t kBandsPerThread = 4;
constexpr std::int32_t kWindowsPerBand = 8;

std::int32_t BandCount(std::int32_t height, std::int32_t radius, std::int32_t threads) {
    if (threads == 1) return 1;
    const std::int32_t window = 2 * radius + 1;
    const std::int32_t oneEach = std::min(threads, height / window);
    const std::int32_t several = std::min(threads * kBandsPerThread, height / (kWindowsPerBand * window));
    return std::max({1, oneEach, several});
}

template <typename Rows>
bool Addressable(const Rows& rows) {
    if (rows.width < 0 || rows.height < 0 || (rows.samples != 3 && rows.samples != 4)) return false;
    if (rows.width == 0 || rows.height == 0) return true;
    return rows.first != nullptr &&
           std::uint64_t{static_cast<std::uint32_t>(rows.width)} * rows.samples <= rows.stride;
}

bool MonitoredHistogramPaint(const SourceRows& source, const DestinationRows& destination,
                             const HistogramPaintSettings& settings, std::int32_t threads,
                             const PaintMonitor& paintMonitor) {
    if (!ValidSettings(settings) || !SameSize(source, destination) || source.samples != destination.samples ||
        !Addressable(source) || !Addressable(destination) || threads < 1 || threads > kMaxPaintThreads) {
        return false;
    }
    SharedMonitor monitor(paintMonitor);
    const std::int32_t bands = BandCount(source.height, settings.radius, threads);
    if (source.samples == 3) {
        PaintBands<3>(source, destination, settings, threads, bands, monitor);
    } else {
        PaintBands<4>(source, destination, settings, threads, bands, monitor);
    }
    return !monitor.Stopped();
}

SourceRows RowsOf(const BMPImage& image) {
    return {reinterpret_cast<const std::uint8_t*>(image.Row(0)), static_cast<std::size_t>(image.Width()) * sizeof(Pixel),
            image.Width(), image.Height(), 4};
}

DestinationRows RowsOf(BMPImage& image) {
    return {reinterpret_cast<std::uint8_t*>(image.Row(0)), static_cast<std::size_t>(image.Width()) * sizeof(Pixel),
            image.Width(), image.Height(), 4};
}

bool ValidOilPaint(const OilPaintOptions& options) {
    return options.radius >= kMinPaintRadius && options.radius <= kMaxPaintRadius &&
           options.levels >= kMinPaintLevels && options.levels <= kMaxPaintLevels;
}

HistogramPaintSettings OilPaintSettings(const OilPaintOptions& options) {
    return {options.radius, options.levels, static_cast<double>(options.levels - 1)};
}

}  // namespace

bool HistogramPaint(const BMPImage& source, BMPImage& destination, const HistogramPaintSettings& settings,
                    std::int32_t threads) {
    return MonitoredHistogramPaint(RowsOf(source), RowsOf(destination), settings, threads, PaintMonitor());
}

bool OilPaint(const BMPImage& source, BMPImage& destination, const OilPaintOptions& options) {
    return ValidOilPaint(options) && MonitoredHistogramPaint(RowsOf(source), RowsOf(destination),
                                                             OilPaintSettings(options), options.threads,
                                                             options.monitor);
}

bool OilPaint(const SourceRows& source, const DestinationRows& destination, const OilPaintOptions& options) {
    return ValidOilPaint(options) &&
           MonitoredHistogramPaint(source, destination, OilPaintSettings(options), options.threads, options.monitor);
}

bool OilPaint(const BMPImage& source, BMPImage& destination, std::int32_t radius, std::int32_t levels,
              std::int32_t threads) {
    return OilPaint(source, destination, OilPaintOptions{radius, levels, threads, PaintMonitor()});
}

}  // namespace florwash
