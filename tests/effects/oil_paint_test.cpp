#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <random>
#include <vector>

#include "effects/oil_paint.h"
#include "export/intensity_constants.h"
#include "export/paint_filter.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

// Smooth colour ramps with noise, so the intensity levels spread and the most
// populated level is not decided by ties alone; seed 0 gives pure noise.
void FillPhotoLike(BMPImage& image, std::uint32_t seed) {
    if (seed == 0) {
        FillRandom(image, 99);
        return;
    }
    std::mt19937 random(seed);
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            auto channel = [&](int base) {
                return static_cast<std::uint8_t>(std::clamp(base + static_cast<int>(random() % 41) - 20, 0, 255));
            };
            image.At(column, row) = Pixel{channel(column * 5 % 256), channel(row * 7 % 256),
                                          channel((column + row) * 3 % 256), static_cast<std::uint8_t>(random())};
        }
    }
}

// Paints a picture from FillPhotoLike with the fast filter on the given
// number of threads and with the reference, with levels - 1 as the scale, and
// demands the same pixels.
void ExpectSameAsReference(std::int32_t radius, std::int32_t levels, std::int32_t width, std::int32_t height,
                           std::uint32_t seed, std::int32_t threads = 1) {
    SCOPED_TRACE(testing::Message() << "radius " << radius << ", levels " << levels << ", " << width << " x " << height
                                    << ", seed " << seed << ", threads " << threads);
    BMPImage source, fast, literal;
    ASSERT_TRUE(source.SetDimensions(width, height));
    FillPhotoLike(source, seed);
    ASSERT_TRUE(fast.SetDimensions(width, height));
    ASSERT_TRUE(literal.SetDimensions(width, height));
    const HistogramPaintSettings settings{radius, levels, static_cast<double>(levels - 1)};
    ASSERT_TRUE(HistogramPaint(source, fast, settings, threads));
    ASSERT_TRUE(HistogramPaintLiteral(source, literal, settings));
    ASSERT_TRUE(SamePixels(fast, literal));
}

TEST(OilPaint, SlidingHistogramWritesExactlyWhatAFreshHistogramWrites) {
    for (std::int32_t radius : {1, 2, 5, 7}) {
        for (std::int32_t levels : {2, 16, 256}) {
            for (auto [width, height] :
                 {std::pair{2 * radius + 1, 2 * radius + 1}, {2 * radius + 2, 3 * radius}, {37, 29}}) {
                for (std::uint32_t seed : {0u, 5u}) {
                    ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(radius, levels, width, height, seed));
                }
            }
        }
    }
}

// Pictures smaller than the window, and single rows and columns, are painted
// from their edge pixels repeated.
TEST(OilPaint, PicturesSmallerThanTheWindowMatchTheReference) {
    for (auto [width, height] : {std::pair{1, 1}, {1, 40}, {40, 1}, {3, 2}, {10, 10}}) {
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(5, 256, width, height, 3));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(1, 4, width, height, 0));
    }
}

// Windows over 255 samples take 16-bit counts and wide sums; pictures wider
// than a strip are painted strip by strip, and the seams must not show.
TEST(OilPaint, WideWindowsAndWideImagesMatchTheReference) {
    struct Case {
        std::int32_t radius, levels, width, height;
    };
    for (const Case& c : {Case{8, 256, 40, 30}, Case{12, 64, 61, 27}, Case{3, 256, 2100, 9}, Case{50, 256, 1130, 102},
                          Case{1, 2, 1025, 3}}) {
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(c.radius, c.levels, c.width, c.height, 8));
    }
}

// Bands painted on several threads meet without seams, whatever the count,
// including more threads than the picture has bands to give and more bands
// than threads.
TEST(OilPaint, EveryThreadCountWritesTheSameBytes) {
    for (std::int32_t threads : {2, 3, 8, 256}) {
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(3, 256, 37, 61, 5, threads));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(12, 64, 1030, 29, 8, threads));
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(2, 16, 9, 4, 0, threads));
        // High enough for several bands per thread.
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsReference(1, 16, 30, 250, 5, threads));
    }
}

// A picture worked out by hand, radius 1 and 4 levels: a pixel's level is
// trunc((R + G + B) / 255), and the one row is repeated above and below, so
// each window holds every column three times. Column 1's window holds three
// samples of each of levels 0, 1 and 2: the tie goes to level 0. Column 2's
// window has six samples of level 1, from two colours whose mean truncates.
TEST(OilPaint, HandWorkedPictureWithCompetingLevelsAndATie) {
    const Pixel dark{30, 20, 10, 0};      // R + G + B = 60, level 0
    const Pixel warm{200, 150, 101, 0};   // 451, level 1
    const Pixel cool{100, 151, 200, 0};   // 451, level 1
    const Pixel light{250, 250, 250, 0};  // 750, level 2
    const Pixel row[] = {dark, warm, light, cool, light};
    BMPImage source, painted;
    ASSERT_TRUE(source.SetDimensions(5, 1));
    ASSERT_TRUE(painted.SetDimensions(5, 1));
    for (std::int32_t column = 0; column < 5; ++column) {
        source.At(column, 0) = row[column];
        painted.At(column, 0).Alpha = 7;  // Alpha is never written
    }
    ASSERT_TRUE(OilPaint(source, painted, 1, 4));
    const Pixel mean{150, 150, 150, 7};  // (200 + 100) / 2, (150 + 151) / 2, (101 + 200) / 2
    const Pixel want[] = {Pixel{30, 20, 10, 7}, Pixel{30, 20, 10, 7}, mean, Pixel{250, 250, 250, 7},
                          Pixel{250, 250, 250, 7}};
    for (std::int32_t column = 0; column < 5; ++column) {
        EXPECT_EQ(painted.At(column, 0), want[column]) << "column " << column;
    }
}

// Whether two colours share a level decides what the 3 x 1 picture P, P, Q
// paints in its middle at radius 1: the window holds P six times and Q three
// times, so one level gives the truncated mean of all nine, two give P. Every
// pair of neighbouring sums s and s + 1, at several level counts, against the
// level worked out here: trunc(s x 1/3 x (levels - 1) x 1/255), capped.
TEST(OilPaint, LevelsSplitWhereTheFormulaSays) {
    const auto level = [](int sum, int levels) {
        return std::min(static_cast<int>(sum * (1.0 / 3.0) * (levels - 1) * (1.0 / 255.0)), levels - 1);
    };
    // A colour with R + G + B = sum, filled from the first channel given.
    const auto colour = [](int sum, bool redFirst) {
        const auto first = static_cast<std::uint8_t>(std::min(sum, 255));
        const auto second = static_cast<std::uint8_t>(std::clamp(sum - 255, 0, 255));
        const auto third = static_cast<std::uint8_t>(sum - first - second);
        return redFirst ? Pixel{third, second, first, 0} : Pixel{first, second, third, 0};
    };
    BMPImage source, painted;
    ASSERT_TRUE(source.SetDimensions(3, 1));
    ASSERT_TRUE(painted.SetDimensions(3, 1));
    for (const int levels : {2, 3, 4, 5, 7, 16, 100, 255, 256}) {
        for (int sum = 0; sum < 765; ++sum) {
            const Pixel p = colour(sum, true), q = colour(sum + 1, false);
            source.At(0, 0) = source.At(1, 0) = p;
            source.At(2, 0) = q;
            ASSERT_TRUE(OilPaint(source, painted, 1, levels));
            const auto mean = [](int a, int b) { return static_cast<std::uint8_t>((6 * a + 3 * b) / 9); };
            const Pixel want = level(sum, levels) == level(sum + 1, levels)
                                   ? Pixel{mean(p.Blue, q.Blue), mean(p.Green, q.Green), mean(p.Red, q.Red), 0}
                                   : p;
            ASSERT_EQ(painted.At(1, 0), want) << "sums " << sum << " and " << sum + 1 << ", " << levels << " levels";
        }
    }
}

// The module's settings paint the module's filter wherever its window lies
// inside the picture; the frame, which the module leaves white, is painted.
TEST(OilPaint, WithTheModuleScaleItIsThePaintFilterInside) {
    for (std::uint32_t seed : {0u, 3u}) {
        BMPImage source, histogram, module;
        ASSERT_TRUE(source.SetDimensions(41, 23));
        FillPhotoLike(source, seed);
        ASSERT_TRUE(histogram.SetDimensions(41, 23));
        ASSERT_TRUE(module.SetDimensions(41, 23));
        ASSERT_TRUE(HistogramPaint(source, histogram, HistogramPaintSettings{5, 256, kModuleScale}));
        PaintFilter(source, module);
        for (std::int32_t row = 5; row < 18; ++row) {
            for (std::int32_t column = 5; column < 36; ++column) {
                ASSERT_EQ(histogram.At(column, row), module.At(column, row)) << column << ", " << row;
            }
        }
        EXPECT_NE(histogram.At(0, 0), kWhite);
    }
}

TEST(OilPaint, UniformPictureSmallerThanTheWindowKeepsItsColour) {
    BMPImage source, painted;
    ASSERT_TRUE(source.SetDimensions(10, 10));
    ASSERT_TRUE(painted.SetDimensions(10, 10));
    for (std::int32_t row = 0; row < 10; ++row)
        for (std::int32_t column = 0; column < 10; ++column) source.At(column, row) = Pixel{12, 34, 56, 78};
    ASSERT_TRUE(OilPaint(source, painted, 5, 256));
    for (std::int32_t row = 0; row < 10; ++row)
        for (std::int32_t column = 0; column < 10; ++column)
            ASSERT_EQ(painted.At(column, row), (Pixel{12, 34, 56, 0})) << column << ", " << row;
}

// Out-of-range settings and a destination of another size are refused
// before anything is written.
TEST(OilPaint, RefusedCallsWriteNothing) {
    BMPImage source, destination, small;
    ASSERT_TRUE(source.SetDimensions(12, 12));
    FillPhotoLike(source, 1);
    ASSERT_TRUE(destination.SetDimensions(12, 12));
    ASSERT_TRUE(small.SetDimensions(9, 8));
    struct Case {
        std::int32_t radius, levels, threads;
    };
    for (const Case& c : {Case{0, 16, 1}, Case{51, 16, 1}, Case{2, 1, 1}, Case{2, 257, 1}, Case{-1, -1, 1},
                          Case{2, 16, 0}, Case{2, 16, 257}}) {
        EXPECT_FALSE(OilPaint(source, destination, c.radius, c.levels, c.threads))
            << c.radius << ", " << c.levels << ", " << c.threads;
    }
    EXPECT_FALSE(OilPaint(source, small, 2, 16));
    const HistogramPaintSettings settings{2, 16, 15.0};
    EXPECT_FALSE(HistogramPaint(source, small, settings));
    EXPECT_FALSE(HistogramPaintLiteral(source, small, settings));
    for (const BMPImage* image : {&destination, &small})
        for (std::int32_t row = 0; row < image->Height(); ++row)
            for (std::int32_t column = 0; column < image->Width(); ++column) ASSERT_EQ(image->At(column, row), kWhite);
}

}  // namespace

namespace {

// The monitor hears of every pixel once and changes no byte; one that says
// stop ends the painting early, on every thread, and OilPaint says so. The
// reference is the painting without a monitor, itself checked against the
// fresh-histogram reference above.
TEST(OilPaint, MonitorCountsEveryPixelAndCanStopThePainting) {
    BMPImage source, plain, watched;
    ASSERT_TRUE(source.SetDimensions(1500, 90));  // two strips of columns
    FillPhotoLike(source, 3);
    ASSERT_TRUE(plain.SetDimensions(1500, 90));
    ASSERT_TRUE(OilPaint(source, plain, 4, 24));
    const std::int64_t pixels = 1500 * 90;
    for (std::int32_t threads : {1, 3}) {
        SCOPED_TRACE(threads);
        std::atomic<std::int64_t> reported{0};
        std::atomic<int> calls{0};
        ASSERT_TRUE(watched.SetDimensions(1500, 90));
        ASSERT_TRUE(OilPaint(source, watched, OilPaintOptions{4, 24, threads, [&](std::int64_t painted) {
                                                                  reported += painted;
                                                                  ++calls;
                                                                  return true;
                                                              }}));
        EXPECT_EQ(reported, pixels);
        EXPECT_GE(calls, 90);  // at least once a row
        EXPECT_TRUE(SamePixels(watched, plain));

        std::atomic<std::int64_t> beforeStop{0};
        EXPECT_FALSE(OilPaint(source, watched, OilPaintOptions{4, 24, threads, [&](std::int64_t painted) {
                                                                   beforeStop += painted;
                                                                   return false;
                                                               }}));
        // Each thread paints at most one row of a strip after another said stop.
        EXPECT_LE(beforeStop, std::int64_t{1024} * threads);
    }
}

}  // namespace

namespace {

// A picture's pixels laid out as another library keeps them: colour samples
// in the given order (indices into Blue, Green, Red), then Alpha when there
// are four; rows stride bytes apart, the bytes between them set to 0xEE.
std::vector<std::uint8_t> LaidOut(const BMPImage& image, std::array<int, 3> order, std::int32_t samples,
                                  std::size_t stride) {
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(image.Height()), 0xEE);
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            const Pixel& pixel = image.At(column, row);
            const std::uint8_t colour[] = {pixel.Blue, pixel.Green, pixel.Red};
            std::uint8_t* at = bytes.data() + static_cast<std::size_t>(row) * stride +
                               static_cast<std::size_t>(column) * static_cast<std::size_t>(samples);
            for (int sample = 0; sample < 3; ++sample) at[sample] = colour[order[sample]];
            if (samples == 4) at[3] = pixel.Alpha;
        }
    }
    return bytes;
}

// Rows in memory, RGB or BGR, with and without alpha, packed or padded, are
// painted as the same picture in an image is; alpha and the bytes between
// rows are left as they were.
TEST(OilPaint, RowsInMemoryArePaintedAsTheImageIs) {
    const std::int32_t width = 2100;  // three strips, the middle one away from both edges
    const std::int32_t height = 23;
    BMPImage source, painted;
    ASSERT_TRUE(source.SetDimensions(width, height));
    FillPhotoLike(source, 6);
    ASSERT_TRUE(painted.SetDimensions(width, height));
    ASSERT_TRUE(OilPaint(source, painted, 4, 200, 1));
    // The painted colours with the source's alpha.
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t column = 0; column < width; ++column) painted.At(column, row).Alpha = source.At(column, row).Alpha;
    for (const std::array<int, 3> order : {std::array{2, 1, 0}, std::array{0, 1, 2}}) {
        for (std::int32_t samples : {3, 4}) {
            for (std::size_t padding : {0, 5}) {
                for (std::int32_t threads : {1, 3}) {
                    const std::size_t stride = static_cast<std::size_t>(width * samples) + padding;
                    SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2] << ", "
                                                    << samples << " samples, stride " << stride << ", threads "
                                                    << threads);
                    const std::vector<std::uint8_t> in = LaidOut(source, order, samples, stride);
                    std::vector<std::uint8_t> out = in;
                    ASSERT_TRUE(OilPaint(SourceRows{in.data(), stride, width, height, samples},
                                         DestinationRows{out.data(), stride, width, height, samples},
                                         OilPaintOptions{4, 200, threads, PaintMonitor()}));
                    ASSERT_EQ(out, LaidOut(painted, order, samples, stride));
                }
            }
        }
    }
}

// Rows of different sizes, or samples per pixel, or rows longer than their
// stride, are refused before anything is written.
TEST(OilPaint, RefusedRowsWriteNothing) {
    std::vector<std::uint8_t> in(12 * 10 * 4, 7);
    std::vector<std::uint8_t> out(12 * 10 * 4, 0xEE);
    const OilPaintOptions options{2, 16, 1, PaintMonitor()};
    const SourceRows rgb{in.data(), 12 * 3, 12, 10, 3};
    struct Case {
        SourceRows source;
        DestinationRows destination;
    };
    for (const Case& c : {Case{rgb, {out.data(), 12 * 3, 12, 9, 3}}, Case{rgb, {out.data(), 12 * 4, 12, 10, 4}},
                          Case{rgb, {out.data(), 12 * 3 - 1, 12, 10, 3}},
                          Case{{in.data(), 12 * 4, 12, 10, 4}, {out.data(), 12 * 3, 12, 10, 4}},
                          Case{{in.data(), 12 * 2, 12, 10, 2}, {out.data(), 12 * 2, 12, 10, 2}},
                          Case{{nullptr, 12 * 3, 12, 10, 3}, {out.data(), 12 * 3, 12, 10, 3}},
                          Case{{in.data(), 12 * 3, -12, 10, 3}, {out.data(), 12 * 3, -12, 10, 3}}}) {
        EXPECT_FALSE(OilPaint(c.source, c.destination, options));
    }
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t byte) { return byte == 0xEE; }));
}

}  // namespace
