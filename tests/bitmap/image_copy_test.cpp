// Copy construction and resolution in dots per inch.

#include <gtest/gtest.h>

#include <climits>

#include "bitmap/bmp_image.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

// Exact pixels-per-metre values reach an image only through a file.
void LoadResolution(BMPImage& image, std::int32_t x, std::int32_t y) {
    TempDir dir;
    // A one-pixel 24-bit file carries the chosen values in its info header; its 4 pixel bytes are
    // one 3-byte pixel padded to a 4-byte row.
    BmpSpec spec = ValidSpec(1, 1, 24);
    spec.info.biXPelsPerMeter = x;
    spec.info.biYPelsPerMeter = y;
    spec.pixelData.assign(4, 0);
    WriteBytes(dir / "r.bmp", Serialize(spec));
    ASSERT_TRUE(image.Load((dir / "r.bmp").c_str()));
    ASSERT_EQ(image.XPelsPerMeter(), x);
    ASSERT_EQ(image.YPelsPerMeter(), y);
}

TEST(ImageCopy, CopiesDepthSizePaletteAndEveryByteOfEveryPixel) {
    for (std::int32_t depth : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        BMPImage source;
        ASSERT_TRUE(source.SetDepth(depth));
        ASSERT_TRUE(source.SetDimensions(7, 5));
        FillRandom(source, 3);
        // The result is not checked because at 16, 24 and 32 bits there may be no palette to
        // write; where the write succeeds, the fourth byte must reach the copy too.
        source.SetPaletteColor(1, Pixel{1, 2, 3, 4});  // Alpha travels too
        BMPImage copy(source);
        EXPECT_EQ(copy.Depth(), depth);
        EXPECT_TRUE(SamePixels(copy, source));
        for (std::int32_t i = 0; i < 256; ++i) {
            EXPECT_EQ(copy.PaletteColor(i), source.PaletteColor(i)) << "entry " << i;
        }
    }
}

TEST(ImageCopy, ChangingTheCopyLeavesTheSourceAlone) {
    BMPImage source;
    ASSERT_TRUE(source.SetDepth(8));
    ASSERT_TRUE(source.SetDimensions(4, 3));
    FillRandom(source, 9);
    // A separate copy records the source's state for comparison after the other copy is changed.
    BMPImage before(source);

    BMPImage copy(source);
    copy.At(2, 1) = Pixel{0, 0, 0, 0};
    copy.SetPaletteColor(9, Pixel{7, 7, 7, 7});
    copy.SetResolutionDPI(600, 600);
    ASSERT_TRUE(copy.SetDimensions(1, 1));
    ASSERT_TRUE(copy.SetDepth(24));

    EXPECT_EQ(source.Depth(), 8);
    EXPECT_TRUE(SamePixels(source, before));
    EXPECT_EQ(source.PaletteColor(9), before.PaletteColor(9));
    // Copying from a mutable source stored the default 3780 in its unset resolution, so the source
    // reports that and not the copy's 600 dpi.
    EXPECT_EQ(source.XPelsPerMeter(), 3780);
}

TEST(ImageCopy, ResolutionTravelsThroughWholeDotsPerInch) {
    struct Case {
        std::int32_t source, sourceAfter, copy;
    };
    // The copy's value passes through whole dots per inch: 3780 pels per metre is 96.01 dpi, kept
    // as 96, which turns back into 3779. 3779 gives 95.98, kept as 95, then 3740; 1 and 39 fall
    // below one dpi and copy as 0; -40 truncates toward zero to -39. A source of 0 first gets 3780
    // in the source itself.
    const Case cases[] = {{0, 3780, 3779},    {3780, 3780, 3779}, {2835, 2835, 2834},
                          {3779, 3779, 3740}, {1, 1, 0},          {39, 39, 0},
                          {40, 40, 39},       {-40, -40, -39},    {INT32_MAX, INT32_MAX, 2147483622}};
    for (const Case& c : cases) {
        BMPImage source;
        LoadResolution(source, c.source, 2835);
        BMPImage copy(source);
        EXPECT_EQ(source.XPelsPerMeter(), c.sourceAfter) << c.source;
        EXPECT_EQ(copy.XPelsPerMeter(), c.copy) << c.source;
        // The vertical 2835 loses one the same way: 72.009 dpi keeps 72, which gives 2834.6 and is
        // stored as 2834.
        EXPECT_EQ(copy.YPelsPerMeter(), 2834) << c.source;
    }
    BMPImage unsetVertical;
    LoadResolution(unsetVertical, 2835, 0);
    BMPImage copy(unsetVertical);
    EXPECT_EQ(unsetVertical.XPelsPerMeter(), 2835);
    // The copy fills the source's unset vertical value with 3780 while its horizontal value stays
    // as loaded.
    EXPECT_EQ(unsetVertical.YPelsPerMeter(), 3780);
}

TEST(Resolution, QueriesGiveAnUnsetResolutionTheDefault) {
    BMPImage image;
    // A fresh image stores 0; HorizontalDPI writes the default 3780 into the stored value, which
    // is why the same query afterwards returns 3780.
    EXPECT_EQ(image.XPelsPerMeter(), 0);
    EXPECT_EQ(image.HorizontalDPI(), 96);
    EXPECT_EQ(image.XPelsPerMeter(), 3780);
    EXPECT_EQ(image.YPelsPerMeter(), 0);  // each query sees to its own axis
    EXPECT_EQ(image.VerticalDPI(), 96);
    EXPECT_EQ(image.YPelsPerMeter(), 3780);

    // Negative values are kept as they are: -3780 pels per metre reads as -96 dpi.
    LoadResolution(image, 2835, -3780);
    EXPECT_EQ(image.HorizontalDPI(), 72);
    EXPECT_EQ(image.VerticalDPI(), -96);
}

TEST(Resolution, SetResolutionDPITruncatesAndSaturates) {
    struct Case {
        std::int32_t dpi, pelsPerMeter;
    };
    // Dots per inch become pels per metre by dividing by 0.0254 and truncating toward zero: 72
    // gives 2834.6, stored as 2834, and -1 gives -39.37, stored as -39. Results beyond the int32
    // range saturate: 54546085 dpi would give 2147483661, so INT32_MAX is stored.
    const Case cases[] = {{72, 2834},
                          {300, 11811},
                          {96, 3779},
                          {0, 0},
                          {-1, -39},
                          {54546084, 2147483622},  // the largest that fits
                          {54546085, INT32_MAX},
                          {-54546085, INT32_MIN},
                          {INT32_MAX, INT32_MAX},
                          {INT32_MIN, INT32_MIN}};
    for (const Case& c : cases) {
        BMPImage image;
        image.SetResolutionDPI(c.dpi, 300);
        EXPECT_EQ(image.XPelsPerMeter(), c.pelsPerMeter) << c.dpi << " dpi";
        // The vertical 300 dpi gives 11811 in every case, independently of the horizontal value.
        EXPECT_EQ(image.YPelsPerMeter(), 11811);
    }
}

// The exact setter stores what it is given; Save writes it as it stands and
// the dots-per-inch queries read it as they read a loaded value.
TEST(Resolution, SetResolutionPelsPerMeterStoresExactlyAndSaveWritesIt) {
    TempDir dir;
    struct Case {
        std::int32_t x, y;
        std::uint32_t savedX, savedY;
        std::int32_t dpiX, dpiY;
    };
    // A zero axis stays 0 in the image but is saved as 3780 and read as 96 dpi. -7 is saved as its
    // unsigned bits 0xFFFFFFF9 and reads as 0 dpi; 4724 gives 119.98 dpi, truncated to 119.
    const Case cases[] = {{3937, 4724, 3937, 4724, 99, 119},
                          {2835, 1, 2835, 1, 72, 0},
                          {0, 0, 3780, 3780, 96, 96},
                          {-7, INT32_MAX, 0xFFFFFFF9u, 0x7FFFFFFFu, 0, 54546084}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        BMPImage image;
        image.SetResolutionPelsPerMeter(c.x, c.y);
        EXPECT_EQ(image.XPelsPerMeter(), c.x);
        EXPECT_EQ(image.YPelsPerMeter(), c.y);
        ASSERT_TRUE(image.Save((dir / "r.bmp").c_str()));
        const Bytes saved = ReadBytes(dir / "r.bmp");
        EXPECT_EQ(ReadLE(saved, 38, 4), c.savedX);
        EXPECT_EQ(ReadLE(saved, 42, 4), c.savedY);
        EXPECT_EQ(image.HorizontalDPI(), c.dpiX);
        EXPECT_EQ(image.VerticalDPI(), c.dpiY);
    }
}

// A const image copies and saves as a mutable one does, and is left as it
// was: an unset resolution stays unset in it (the copy gets 3779, 96 dots
// per inch, as a copy of a mutable image does).
TEST(ConstImage, CopiesAndSavesLikeAMutableOne) {
    TempDir dir;
    BMPImage mutableSource;
    ASSERT_TRUE(mutableSource.SetDepth(4));
    ASSERT_TRUE(mutableSource.SetDimensions(3, 2));
    ASSERT_TRUE(mutableSource.StorePixel(1, 1, Pixel{10, 20, 30, 0}));
    BMPImage other;
    ASSERT_TRUE(other.SetDepth(4));
    ASSERT_TRUE(other.SetDimensions(3, 2));
    ASSERT_TRUE(other.StorePixel(1, 1, Pixel{10, 20, 30, 0}));
    // Two images built identically, one reached only through a const reference, so the same calls
    // can be compared on a const and a mutable source.
    const BMPImage& constSource = other;

    const BMPImage fromConst(constSource);
    // Copying from the const source leaves its unset resolution at 0, while copying from the
    // mutable source stores 3780 in it.
    EXPECT_EQ(constSource.XPelsPerMeter(), 0);
    BMPImage fromMutable(mutableSource);
    EXPECT_EQ(mutableSource.XPelsPerMeter(), 3780);
    EXPECT_EQ(fromConst.XPelsPerMeter(), 3779);
    EXPECT_EQ(fromConst.XPelsPerMeter(), fromMutable.XPelsPerMeter());
    EXPECT_EQ(fromConst.Depth(), 4);
    EXPECT_TRUE(SamePixels(fromConst, fromMutable));

    ASSERT_TRUE(constSource.Save((dir / "const.bmp").c_str()));
    ASSERT_TRUE(mutableSource.Save((dir / "mutable.bmp").c_str()));
    // The two saved files must match byte for byte, so the const image's unset resolution is
    // written as the same default the mutable one stored.
    EXPECT_EQ(ReadBytes(dir / "const.bmp"), ReadBytes(dir / "mutable.bmp"));
    EXPECT_TRUE(fromConst.SaveWithStatus((dir / "copy.bmp").c_str()).ok());
}

}  // namespace
