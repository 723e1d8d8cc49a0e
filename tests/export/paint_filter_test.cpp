/*
 * Tests two paint filters that share one function type. Each writes into a destination already
 * sized like the source: every interior pixel becomes the truncated mean of its 11 x 11 window,
 * the five-pixel frame ends white, and Alpha is left as the destination had it. The parameterised
 * suite runs the same checks on both filters through Paint. A differential test compares the two
 * filters pixel by pixel over sizes around the 11-pixel threshold. Further tests cover a
 * destination left at 1 x 1 and PaintImage, which sizes its destination itself.
 */
#include <gtest/gtest.h>

#include <random>

#include "export/paint_filter.h"
#include "export/paint_image.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

using Filter = void (*)(const BMPImage&, BMPImage&);

// Each test gets one of the two filters as its parameter. Paint gives the destination the source's
// size before the call, because the filters write through whatever size the destination has, as
// the clamping test below shows.
class PaintFilterTest : public ::testing::TestWithParam<Filter> {
protected:
    void Paint(const BMPImage& source, BMPImage& destination) {
        ASSERT_TRUE(destination.SetDimensions(source.Width(), source.Height()));
        GetParam()(source, destination);
    }
};

TEST_P(PaintFilterTest, EachInteriorPixelIsTheTruncatedWindowMeanAndTheFrameStaysWhite) {
    // The sizes include 11 x 11, the smallest with an interior (just pixel (5, 5)), and non-square
    // sizes in both orientations. The seed width * 100 + height differs per size, so 12 x 13 uses
    // 1213.
    for (auto [width, height] : {std::pair{11, 11}, {12, 13}, {30, 17}, {11, 40}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        BMPImage source, painted;
        ASSERT_TRUE(source.SetDimensions(width, height));
        FillRandom(source, static_cast<std::uint32_t>(width * 100 + height));
        Paint(source, painted);
        EXPECT_TRUE(PaintedLikeTheModule(source, painted));
    }
}

// At 14 x 12 the interior is columns 5 to 8 and rows 5 to 6. The mean of a uniform window is that
// colour, so Blue, Green and Red come through, while Alpha keeps the destination's 0 rather than
// the source's 9.
TEST_P(PaintFilterTest, UniformColourSurvivesInside) {
    BMPImage source, painted;
    ASSERT_TRUE(source.SetDimensions(14, 12));
    for (std::int32_t row = 0; row < 12; ++row)
        for (std::int32_t column = 0; column < 14; ++column) source.At(column, row) = Pixel{30, 200, 255, 9};
    Paint(source, painted);
    EXPECT_EQ(painted.At(5, 5), (Pixel{30, 200, 255, 0}));  // Alpha not written
    EXPECT_EQ(painted.At(8, 6), (Pixel{30, 200, 255, 0}));
    // Column 4 has only four columns to its left and column 9 only four to its right, one short of
    // a full window, so both are frame.
    EXPECT_EQ(painted.At(4, 5), kWhite);
    EXPECT_EQ(painted.At(9, 5), kWhite);
}

// A side of 10 leaves no pixel with five neighbours on both sides, so each of these destinations
// is all frame, even when the other side is 40.
TEST_P(PaintFilterTest, SmallSourcesGiveAllWhite) {
    for (auto [width, height] : {std::pair{10, 40}, {40, 10}, {1, 1}, {10, 10}}) {
        BMPImage source, painted;
        ASSERT_TRUE(source.SetDimensions(width, height));
        FillRandom(source, 3);
        Paint(source, painted);
        EXPECT_TRUE(PaintedLikeTheModule(source, painted));
    }
}

// Every window mixes 0 and 255 samples; a window of 255 alone would sum to 121 * 255 = 30855, far
// beyond a byte.
TEST_P(PaintFilterTest, ExtremeValuesDoNotOverflow) {
    BMPImage source, painted;
    ASSERT_TRUE(source.SetDimensions(13, 13));
    for (std::int32_t row = 0; row < 13; ++row)
        for (std::int32_t column = 0; column < 13; ++column)
            source.At(column, row) = (row + column) % 3 == 0 ? Pixel{0, 0, 0, 255} : Pixel{255, 255, 255, 255};
    Paint(source, painted);
    EXPECT_TRUE(PaintedLikeTheModule(source, painted));
}

// Index 0 is the running-sums filter and index 1 the histogram one, which gives each instance its
// name.
INSTANTIATE_TEST_SUITE_P(FastAndLiteral, PaintFilterTest, ::testing::Values(&PaintFilter, &PaintFilterLiteral),
                         [](const auto& param) { return param.index == 0 ? "RunningSums" : "Histogram"; });

TEST(PaintFilterDifferential, RunningSumsWriteExactlyWhatTheHistogramWrites) {
    std::mt19937 random(42);
    // Sides 10 to 13 straddle the 11 needed for an interior, and 257 x 301 gives long runs. Even
    // widths use a 24-bit source, odd widths a 32-bit one.
    for (std::int32_t width : {10, 11, 12, 13, 257}) {
        for (std::int32_t height : {10, 11, 12, 13, 301}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            BMPImage source;
            ASSERT_TRUE(source.SetDepth(width % 2 == 0 ? 24 : 32));
            ASSERT_TRUE(source.SetDimensions(width, height));
            FillRandom(source, random());
            BMPImage fast, literal;
            ASSERT_TRUE(fast.SetDimensions(width, height));
            ASSERT_TRUE(literal.SetDimensions(width, height));
            // Destinations with Alpha set: the filter must leave it alone.
            for (BMPImage* image : {&fast, &literal})
                for (std::int32_t row = 0; row < height; ++row) image->At(row % width, row).Alpha = 0x5A;
            // Each destination carries one marked Alpha per row, at column row % width, which
            // stays in range when the height exceeds the width.
            PaintFilter(source, fast);
            PaintFilterLiteral(source, literal);
            EXPECT_TRUE(SamePixels(fast, literal));
        }
    }
}

TEST(PaintFilterDifferential, MismatchedDestinationWritesThroughClamping) {
    // A destination left at 1 x 1 (as after a failed allocation) receives
    // every interior write at its single pixel; the last one stays. Each
    // filter's answer is checked against the window mean worked out in the
    // test, not against the other filter: the running sums hand a mismatched
    // destination to the histogram, so comparing the two proves nothing.
    BMPImage source;
    ASSERT_TRUE(source.SetDimensions(13, 12));
    FillRandom(source, 5);
    // The last interior pixel written is (7, 6): the mean of the 11 x 11
    // window from (2, 1) to (12, 11), truncated, Alpha 0.
    int sums[3] = {0, 0, 0};
    for (std::int32_t row = 1; row <= 11; ++row) {
        for (std::int32_t column = 2; column <= 12; ++column) {
            sums[0] += source.At(column, row).Blue;
            sums[1] += source.At(column, row).Green;
            sums[2] += source.At(column, row).Red;
        }
    }
    // At 13 x 12 the interior is columns 5 to 7 and rows 5 to 6, so (7, 6) is written last. 121 is
    // the window's pixel count, and integer division truncates: a sum of 15000 gives 123.
    const Pixel last{static_cast<std::uint8_t>(sums[0] / 121), static_cast<std::uint8_t>(sums[1] / 121),
                     static_cast<std::uint8_t>(sums[2] / 121), 0};
    for (const Filter filter : {&PaintFilter, &PaintFilterLiteral}) {
        BMPImage single;
        filter(source, single);
        // The default image is 1 x 1 and must still be 1 x 1 afterwards: the filter does not
        // resize it.
        ASSERT_EQ(single.Width(), 1);
        EXPECT_EQ(single.At(0, 0), last);
    }
}

TEST(PaintImage, SizesTheDestinationWhiteThenPaints) {
    BMPImage source, destination;
    ASSERT_TRUE(source.SetDimensions(12, 11));
    FillRandom(source, 8);
    // The 3 x 3 destination with a marked pixel checks that PaintImage resizes to 12 x 11 and
    // replaces the earlier content instead of painting over it.
    ASSERT_TRUE(destination.SetDimensions(3, 3));
    destination.At(0, 0) = Pixel{1, 2, 3, 4};
    EXPECT_TRUE(PaintImage(source, destination));
    EXPECT_TRUE(PaintedLikeTheModule(source, destination));
}

}  // namespace
