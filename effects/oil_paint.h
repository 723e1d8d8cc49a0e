#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "../bitmap/bmp_image.h"

namespace florwash {

// The oil-paint effect: each pixel becomes the average colour of the most
// populated intensity level among the (2 radius + 1)^2 source pixels around
// it (the lowest level on ties). Window samples outside the picture take the
// nearest edge pixel, as At() clamps, so the whole picture is painted, even
// one smaller than the window. Alpha is not written. A pixel's level is
// trunc((R + G + B) x 1/3 x (levels - 1) x 1/255), capped at levels - 1.
//
// The picture is split into horizontal bands painted on threads threads at
// once; every thread count writes the same bytes. OilPaint returns false,
// writing nothing, unless radius is 1 ... 50, levels 2 ... 256, threads
// 1 ... 256 and the destination has the source's width and height.
inline constexpr std::int32_t kMinPaintRadius = 1;
inline constexpr std::int32_t kMaxPaintRadius = 50;
inline constexpr std::int32_t kMinPaintLevels = 2;
inline constexpr std::int32_t kMaxPaintLevels = 256;
inline constexpr std::int32_t kMaxPaintThreads = 256;

bool OilPaint(const BMPImage& source, BMPImage& destination, std::int32_t radius, std::int32_t levels,
              std::int32_t threads = 1);

// Told, after each row of each band and strip, how many more pixels are
// painted; called from the painting threads, so possibly from several at
// once. Returning false stops the painting at every thread's next row: a
// batch that was interrupted gives up in a fraction of a second, whatever
// the picture's size.
using PaintMonitor = std::function<bool(std::int64_t paintedPixels)>;

// OilPaint with a monitor. False also when the monitor stopped it, with the
// destination then partly painted; the pixels it did paint, and all of them
// when it ran to the end, are OilPaint's.
struct OilPaintOptions {
    std::int32_t radius;
    std::int32_t levels;
    std::int32_t threads = 1;
    PaintMonitor monitor;  // none: paint to the end
};
bool OilPaint(const BMPImage& source, BMPImage& destination, const OilPaintOptions& options);

// Rows of pixels that a paint reads or writes where they lie, such as
// another library's buffer: width x height pixels of samples 8-bit samples
// each, row r starting stride x r bytes after first. A pixel's first three
// samples are its colour, in any order (RGB and BGR are painted alike); a
// fourth, such as alpha, is not read and not written.
template <typename Byte>
struct SampleRows {
    Byte* first;
    std::size_t stride;
    std::int32_t width;
    std::int32_t height;
    std::int32_t samples;  // 3 or 4
};
using SourceRows = SampleRows<const std::uint8_t>;
using DestinationRows = SampleRows<std::uint8_t>;

// OilPaint on rows in memory, which must not overlap. False, writing
// nothing, also when the two differ in size or samples per pixel, or a row
// is longer than its stride.
bool OilPaint(const SourceRows& source, const DestinationRows& destination, const OilPaintOptions& options);

// The general filter behind OilPaint: window radius, number of bins, and the
// scale that stands where levels - 1 stands above.
struct HistogramPaintSettings {
    std::int32_t radius;  // 1 ... 50
    std::int32_t bins;    // 1 ... 256
    double scale;         // finite, not negative
};

// Histograms of each column that slide down a band and a window histogram
// that slides along each row: a few vector operations and 2 radius + 1
// additions per pixel. False, writing nothing, for settings out of range, a
// thread count outside 1 ... kMaxPaintThreads or a destination of another
// size.
bool HistogramPaint(const BMPImage& source, BMPImage& destination, const HistogramPaintSettings& settings,
                    std::int32_t threads = 1);
// The same bytes from a fresh histogram for every pixel: the reference.
bool HistogramPaintLiteral(const BMPImage& source, BMPImage& destination, const HistogramPaintSettings& settings);

}  // namespace florwash
