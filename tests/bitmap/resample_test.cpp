// Resample and the sizes it chooses.

#include <gtest/gtest.h>

#include <climits>

#include "bitmap/bmp_image.h"
#include "bitmap/image_limits.h"
#include "bitmap/utilities/resample.h"
#include "bitmap/utilities/resample_size.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

// Blue, Green and Red all get level, truncated to a byte. Alpha defaults to 0, which is what
// Resample leaves in every pixel but the bottom-right one.
constexpr Pixel Grey(int level, int alpha = 0) {
    const auto v = static_cast<std::uint8_t>(level);
    return Pixel{v, v, v, static_cast<std::uint8_t>(alpha)};
}

// The seed comes from the size, so each shape gets its own random content and the same content on
// every run. For example, 7 x 5 gives seed 222.
void MakeImage(BMPImage& image, std::int32_t width, std::int32_t height, std::int32_t depth = 24) {
    ASSERT_TRUE(image.SetDepth(depth));
    ASSERT_TRUE(image.SetDimensions(width, height));
    FillRandom(image, static_cast<std::uint32_t>(width * 31 + height));
}

// The new sides are 64-bit because ResampleSize can return a side beyond int32, as in the 1 x
// 16384, W INT32_MAX case.
struct SizeCase {
    std::int32_t width, height;
    char mode;
    std::int32_t value;
    std::int64_t newWidth, newHeight;
};

// The cases pin each mode. P scales both sides by value percent. W sets the width and derives the
// height from the ratio. H does the reverse. F acts as W when the image is wider and as H
// otherwise. Lower case matches upper case, and a result below 1 becomes 1. W INT32_MAX shows that
// ResampleSize does not clamp a derived height to the pixel limit: 2 x 1 gives INT32_MAX / 2
// floored, which is 1073741823.
TEST(ResampleSize, EachModeAndItsArithmetic) {
    const SizeCase cases[] = {
        {7, 5, 'P', 100, 7, 5},
        {3, 3, 'P', 50, 1, 1},  // 150 x 0.01 = 1.5, floored
        {10, 10, 'P', 33, 3, 3},
        {10, 10, 'p', 33, 3, 3},
        {10, 4, 'P', 0, 1, 1},
        {10, 4, 'P', -50, 1, 1},
        {16384, 1, 'P', 131073, 1, 1310},  // 131073 x 16384 wraps to a negative product
        {10, 10, 'P', INT32_MAX, 1, 1},    // INT32_MAX x 10 wraps to -10
        {2, 6, 'W', 1, 1, 3},
        {2, 1, 'W', 3, 3, 1},
        {2, 2, 'w', 7, 7, 7},
        {5, 3, 'W', 0, 1, 1},
        {5, 3, 'W', INT32_MIN, 1, 1},
        {2, 1, 'W', INT32_MAX, INT32_MAX, 1073741823},
        {1, 16384, 'W', INT32_MAX, INT32_MAX, std::int64_t{INT32_MAX} * 16384},
        {4, 8, 'H', 4, 2, 4},
        {4, 8, 'h', 0, 1, 1},
        {3, 2, 'H', 20000, 30000, 20000},
        {4, 4, 'F', 10, 10, 10},  // square: as H
        {8, 4, 'F', 6, 6, 3},     // wider: as W
        {4, 8, 'f', 6, 3, 6},     // taller: as H
        {49, 49, 'F', 2, 1, 2},   // (2 / 49) x 49 comes out just below 2
    };
    for (const SizeCase& c : cases) {
        const auto size = ResampleSize(c.width, c.height, c.mode, c.value);
        ASSERT_TRUE(size) << c.mode;
        EXPECT_EQ(size->width, c.newWidth) << c.width << " x " << c.height << " " << c.mode << " " << c.value;
        EXPECT_EQ(size->height, c.newHeight) << c.width << " x " << c.height << " " << c.mode << " " << c.value;
    }
    // These are letters outside P, W, H and F in either case, and each gives no size. The code is
    // printed as an int because ' ' and '\0' don't show.
    for (char other : {'X', 'q', ' ', '\0', '\xff'}) {
        EXPECT_FALSE(ResampleSize(4, 4, other, 50)) << int{other};
    }
}

TEST(Resample, GivesTheImageItsNewSizeAtDepth24) {
    const SizeCase cases[] = {{3, 3, 'P', 50, 1, 1},  {10, 10, 'p', 33, 3, 3}, {8, 4, 'F', 6, 6, 3},
                              {49, 49, 'F', 2, 1, 2}, {5, 3, 'W', 0, 1, 1},    {4, 8, 'H', 12, 6, 12}};
    for (const SizeCase& c : cases) {
        BMPImage image;
        // The source is paletted at depth 8, so the test also checks the switch to 24 bits.
        MakeImage(image, c.width, c.height, 8);
        EXPECT_TRUE(Resample(image, c.mode, c.value));
        EXPECT_EQ(image.Width(), c.newWidth) << c.mode << " " << c.value;
        EXPECT_EQ(image.Height(), c.newHeight) << c.mode << " " << c.value;
        EXPECT_EQ(image.Depth(), 24);
        EXPECT_FALSE(image.SetPaletteColor(0, Grey(0)));  // the palette is gone
    }
}

// At 100% the size and every colour survive from depth 1, 8 or 32. Alpha is zeroed everywhere
// except at the bottom-right pixel (6, 4), which keeps its own.
TEST(Resample, HundredPercentKeepsColoursAndClearsAlphaButTheCorner) {
    for (std::int32_t depth : {1, 8, 32}) {
        BMPImage image;
        MakeImage(image, 7, 5, depth);
        BMPImage before(image);
        ASSERT_TRUE(Resample(image, 'P', 100));
        EXPECT_EQ(image.Depth(), 24);
        ASSERT_EQ(image.Width(), 7);
        ASSERT_EQ(image.Height(), 5);
        for (std::int32_t row = 0; row < 5; ++row) {
            for (std::int32_t column = 0; column < 7; ++column) {
                Pixel want = before.At(column, row);
                if (column != 6 || row != 4) want.Alpha = 0;
                EXPECT_EQ(image.At(column, row), want) << "(" << column << ", " << row << ") at depth " << depth;
            }
        }
    }
}

TEST(Resample, SmallCasesByteForByte) {
    {
        SCOPED_TRACE("3 x 3, P 50: the old bottom-right pixel with its Alpha");
        BMPImage image;
        MakeImage(image, 3, 3);
        // Shrinking 3 x 3 to 1 x 1 maps the one output pixel onto the last source pixel, so Alpha
        // comes along.
        const Pixel corner = image.At(2, 2);
        ASSERT_TRUE(Resample(image, 'P', 50));
        EXPECT_EQ(image.At(0, 0), corner);
    }
    {
        SCOPED_TRACE("2 x 1 black and white, W 3");
        BMPImage image;
        ASSERT_TRUE(image.SetDimensions(2, 1));
        // The two ends get different Alphas, so the test shows that the first pixel loses its
        // Alpha of 5 and only the last keeps its 9.
        image.At(0, 0) = Grey(0, 5);
        image.At(1, 0) = Grey(255, 9);
        ASSERT_TRUE(Resample(image, 'W', 3));
        EXPECT_EQ(image.At(0, 0), Grey(0));
        // Three outputs from two inputs sample positions 0, 0.5 and 1. The middle pixel is half of
        // each neighbour.
        EXPECT_EQ(image.At(1, 0), Grey(127));  // 255 x 0.5, truncated
        EXPECT_EQ(image.At(2, 0), Grey(255, 9));
    }
    {
        // Width 1 from 2 x 6 gives height 3. The single column maps onto source column 1, and the
        // rows map to source positions 0, 2.5 and 5. The middle row is therefore the truncated
        // mean of rows 2 and 3, and the last row is the corner pixel with its Alpha.
        SCOPED_TRACE("2 x 6, W 1: built from the right-hand column");
        BMPImage image;
        MakeImage(image, 2, 6);
        BMPImage old(image);
        ASSERT_TRUE(Resample(image, 'W', 1));
        ASSERT_EQ(image.Height(), 3);
        Pixel top = old.At(1, 0);
        top.Alpha = 0;
        const Pixel a = old.At(1, 2);
        const Pixel b = old.At(1, 3);
        const Pixel mean{static_cast<std::uint8_t>((a.Blue + b.Blue) / 2),
                         static_cast<std::uint8_t>((a.Green + b.Green) / 2),
                         static_cast<std::uint8_t>((a.Red + b.Red) / 2), 0};
        EXPECT_EQ(image.At(0, 0), top);
        EXPECT_EQ(image.At(0, 1), mean);
        EXPECT_EQ(image.At(0, 2), old.At(1, 5));
    }
    {
        SCOPED_TRACE("2 x 2 white, W 7: each channel keeps its own grouping");
        BMPImage image;
        ASSERT_TRUE(image.SetDimensions(2, 2));
        ASSERT_TRUE(Resample(image, 'W', 7));
        ASSERT_EQ(image.Height(), 7);
        // Interpolating white against white still gives 254 in Green and Red at (5, 1), while Blue
        // stays 255. The fractional weights are summed in floating point and truncated, and the
        // result is not shared between channels.
        EXPECT_EQ(image.At(5, 1), (Pixel{255, 254, 254, 0}));
    }
}

// Random pictures of every shape against the bilinear arithmetic written out
// in ResampleByHand: shrinking and growing, by each mode, from 1- and 2-pixel
// sides (where neighbours clamp) and with the corner's Alpha set.
TEST(Resample, RandomPicturesFollowTheBilinearFormula) {
    // The expected sizes follow ResampleSize. For example, 7 x 5 at W 13 gives a height of 5 x 13
    // / 7 = 9.28, floored to 9.
    const SizeCase cases[] = {{7, 5, 'W', 13, 13, 9},    {13, 9, 'P', 70, 9, 6},  {10, 8, 'H', 20, 25, 20},
                              {31, 3, 'W', 11, 11, 1},   {3, 31, 'H', 40, 3, 40}, {1, 6, 'H', 9, 1, 9},
                              {6, 1, 'W', 17, 17, 2},    {2, 2, 'W', 9, 9, 9},    {40, 25, 'F', 17, 17, 10},
                              {17, 12, 'P', 300, 51, 36}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.mode << " " << c.value);
        BMPImage image, expected;
        // Depth 32 gives the corner a random Alpha, which Resample must carry over.
        MakeImage(image, c.width, c.height, 32);
        // The target size is passed explicitly, so this compares pixels only and does not test the
        // size arithmetic.
        ResampleByHand(image, static_cast<std::int32_t>(c.newWidth), static_cast<std::int32_t>(c.newHeight), expected);
        ASSERT_TRUE(Resample(image, c.mode, c.value));
        EXPECT_TRUE(SamePixels(image, expected));
    }
}

// A rejected letter leaves depth, pixels and palette as they were. Resolution is the exception: an
// unset resolution comes back as 3780 on both axes.
TEST(Resample, UnknownLetterKeepsTheImageButSetsAnUnsetResolution) {
    BMPImage image;
    MakeImage(image, 4, 3, 8);
    image.SetPaletteColor(3, Pixel{1, 2, 3, 4});
    BMPImage before(image);  // this copy already gave image 3780 x 3780
    // Both resolutions are zeroed after the copy, so only Resample can restore them.
    image.SetResolutionDPI(0, 0);
    EXPECT_FALSE(Resample(image, 'X', 50));
    EXPECT_EQ(image.Depth(), 8);
    EXPECT_TRUE(SamePixels(image, before));
    EXPECT_EQ(image.PaletteColor(3), (Pixel{1, 2, 3, 4}));
    EXPECT_EQ(image.XPelsPerMeter(), 3780);
    EXPECT_EQ(image.YPelsPerMeter(), 3780);

    // X is set to 72 dpi, which is 72 / 0.0254 ≈ 2834.6 and truncates to 2834 pels per metre. Y
    // stays 0, so only the unset axis may change.
    image.SetResolutionDPI(72, 0);
    ASSERT_TRUE(Resample(image, 'P', 200));
    EXPECT_EQ(image.XPelsPerMeter(), 2834);  // kept, not passed through the copy
    EXPECT_EQ(image.YPelsPerMeter(), 3780);
}

// On a 3 x 2 source, each request asks for at least 30000 x 20000, far past the 16384 x 16384 that
// PixelCountWithinLimit accepts. Resample must fail before touching the image.
TEST(Resample, SizeBeyondThePixelLimitFailsAndKeepsTheImage) {
    const std::pair<char, std::int32_t> requests[] = {{'W', 30000},     {'H', 20000},     {'W', INT32_MAX},
                                                      {'H', INT32_MAX}, {'F', INT32_MAX}, {'P', 1000000}};
    for (auto [mode, value] : requests) {
        BMPImage image;
        // Depth 4 makes any change of depth show.
        MakeImage(image, 3, 2, 4);
        BMPImage before(image);
        EXPECT_FALSE(Resample(image, mode, value)) << mode << " " << value;
        EXPECT_EQ(image.Depth(), 4);
        EXPECT_TRUE(SamePixels(image, before)) << mode << " " << value;
    }
}

// The sides are 64-bit, so products such as 2^31 x 2^31 and INT64_MAX squared must be refused
// without overflowing. A zero or negative side is refused too.
TEST(ResampleSize, PixelLimitTestsSidesOfAnyMagnitude) {
    struct Case {
        std::int64_t width, height;
        bool allowed;
    };
    const Case cases[] = {{16384, 16384, true},
                          {16384, 16385, false},
                          {1, kMaxPixelCount, true},
                          {1, kMaxPixelCount + 1, false},
                          {kMaxPixelCount + 1, 1, false},
                          {std::int64_t{1} << 31, std::int64_t{1} << 31, false},
                          {INT64_MAX, INT64_MAX, false},
                          {0, 5, false},
                          {5, -1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PixelCountWithinLimit(c.width, c.height), c.allowed) << c.width << " x " << c.height;
    }
}

}  // namespace
