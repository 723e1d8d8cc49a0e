// BuildAdaptivePalette, SetPaletteColors and QuantizeToPalette.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "bitmap/bmp_image.h"
#include "bitmap/utilities/adaptive_palette.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

constexpr Pixel Grey(int level) {
    const auto v = static_cast<std::uint8_t>(level);
    return Pixel{v, v, v, 0};
}

std::uint32_t Rgb(Pixel pixel) { return std::uint32_t{pixel.Red} << 16 | std::uint32_t{pixel.Green} << 8 | pixel.Blue; }

// Saved as an indexed file and loaded again: the colours the file holds.
BMPImage ThroughFile(BMPImage& image, const TempDir& dir) {
    const std::string path = (dir / "indexed.bmp").string();
    EXPECT_TRUE(image.Save(path.c_str()));
    BMPImage loaded;
    EXPECT_TRUE(loaded.Load(path.c_str()));
    return loaded;
}

// A picture with no more colours than the depth holds keeps every pixel, with
// or without dithering, through the file.
TEST(AdaptivePalette, FewColorsComeBackExactly) {
    struct Case {
        std::int32_t depth;
        int colors;
    };
    for (const Case c : {Case{1, 2}, Case{4, 16}, Case{8, 256}, Case{8, 100}, Case{4, 3}}) {
        for (const Dither dither : {Dither::FloydSteinberg, Dither::None}) {
            SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", " << c.colors << " colours, dither "
                                            << (dither == Dither::None ? "none" : "on"));
            BMPImage source;
            ASSERT_TRUE(source.SetDimensions(41, 13));
            std::set<std::uint32_t> wanted;
            std::uint32_t state = 7;
            for (std::int32_t i = 0; i < 41 * 13; ++i) {
                state = state * 1103515245u + 12345u;
                // Colour k: spread over the cube, each one different.
                const int k = i < c.colors ? i : static_cast<int>(state >> 16) % c.colors;
                const Pixel colour{static_cast<std::uint8_t>(k * 37), static_cast<std::uint8_t>(k * 11 + 5),
                                   static_cast<std::uint8_t>(k), 0};
                source.At(i % 41, i / 41) = colour;
                wanted.insert(Rgb(colour));
            }
            const std::vector<Pixel> palette = BuildAdaptivePalette(source, 1 << c.depth);
            std::vector<std::uint32_t> have;
            for (const Pixel entry : palette) have.push_back(Rgb(entry));
            EXPECT_EQ(have, std::vector<std::uint32_t>(wanted.begin(), wanted.end()));  // ascending, each once

            BMPImage indexed;
            ASSERT_TRUE(indexed.SetDepth(c.depth));
            ASSERT_TRUE(indexed.SetDimensions(41, 13));
            ASSERT_TRUE(SetPaletteColors(indexed, palette));
            ASSERT_TRUE(QuantizeToPalette(source, indexed, dither));
            TempDir dir;
            EXPECT_TRUE(SamePixels(ThroughFile(indexed, dir), source));
        }
    }
}

// Four tight clusters of colours and four entries: one entry in the middle of
// each cluster, whatever the cut did first.
TEST(AdaptivePalette, FindsTheClustersOfAPicture) {
    const Pixel centres[] = {{40, 200, 30, 0}, {220, 60, 90, 0}, {128, 128, 128, 0}, {10, 20, 250, 0}};
    BMPImage source;
    ASSERT_TRUE(source.SetDimensions(64, 64));
    std::uint32_t state = 3;
    for (std::int32_t row = 0; row < 64; ++row) {
        for (std::int32_t column = 0; column < 64; ++column) {
            // Uneven cluster sizes; each channel within +-3 of the centre.
            const Pixel centre = centres[row < 40 ? column % 2 : 2 + column % 2];
            Pixel& pixel = source.At(column, row);
            std::uint8_t* channels[] = {&pixel.Blue, &pixel.Green, &pixel.Red};
            const std::uint8_t middles[] = {centre.Blue, centre.Green, centre.Red};
            for (int c = 0; c < 3; ++c) {
                state = state * 1103515245u + 12345u;
                *channels[c] = static_cast<std::uint8_t>(middles[c] + static_cast<int>(state >> 16) % 7 - 3);
            }
        }
    }
    const std::vector<Pixel> palette = BuildAdaptivePalette(source, 4);
    ASSERT_EQ(palette.size(), 4u);
    for (const Pixel centre : centres) {
        const bool near = std::any_of(palette.begin(), palette.end(), [centre](Pixel entry) {
            return std::abs(entry.Blue - centre.Blue) <= 1 && std::abs(entry.Green - centre.Green) <= 1 &&
                   std::abs(entry.Red - centre.Red) <= 1 && entry.Alpha == 0;
        });
        EXPECT_TRUE(near) << centre;
    }
}

// A grey ramp onto the greys 0, 85, 170 and 255. Without dithering each pixel
// takes the nearest grey, in bands with an error of up to 42; with dithering
// the mean of every strip of 16 columns stays within 1.5 levels of the
// ramp's (a little error is lost where it would push a pixel beyond 0 or 255).
TEST(AdaptivePalette, DitheringKeepsTheMeanWhereNearestMakesBands) {
    BMPImage ramp;
    ASSERT_TRUE(ramp.SetDimensions(256, 32));
    for (std::int32_t row = 0; row < 32; ++row)
        for (std::int32_t column = 0; column < 256; ++column) ramp.At(column, row) = Grey(column);
    const Pixel greys[] = {Grey(0), Grey(85), Grey(170), Grey(255)};

    for (const Dither dither : {Dither::None, Dither::FloydSteinberg}) {
        BMPImage indexed;
        ASSERT_TRUE(indexed.SetDepth(4));
        ASSERT_TRUE(indexed.SetDimensions(256, 32));
        ASSERT_TRUE(SetPaletteColors(indexed, greys));
        ASSERT_TRUE(QuantizeToPalette(ramp, indexed, dither));
        double worstStrip = 0;
        for (std::int32_t strip = 0; strip < 16; ++strip) {
            double error = 0;
            for (std::int32_t row = 0; row < 32; ++row) {
                for (std::int32_t column = strip * 16; column < strip * 16 + 16; ++column) {
                    const Pixel have = indexed.At(column, row);
                    ASSERT_TRUE(std::find(std::begin(greys), std::end(greys), have) != std::end(greys)) << have;
                    if (dither == Dither::None) {
                        // Nearest grey: below the midpoint 42.5, 127.5 or 212.5 it is the lower one.
                        ASSERT_EQ(have, Grey((column + 42) / 85 * 85)) << column;
                    }
                    error += have.Red - column;
                }
            }
            worstStrip = std::max(worstStrip, std::abs(error / (16 * 32)));
        }
        if (dither == Dither::None) {
            EXPECT_GT(worstStrip, 15);
        } else {
            EXPECT_LT(worstStrip, 1.5);
        }
    }
}

TEST(AdaptivePalette, RefusesWhatItCannotDo) {
    BMPImage source;
    ASSERT_TRUE(source.SetDimensions(4, 4));
    EXPECT_TRUE(BuildAdaptivePalette(source, 0).empty());

    BMPImage truecolor;
    ASSERT_TRUE(truecolor.SetDimensions(4, 4));
    EXPECT_FALSE(QuantizeToPalette(source, truecolor, Dither::FloydSteinberg));
    EXPECT_FALSE(SetPaletteColors(truecolor, std::vector<Pixel>{Grey(1)}));

    BMPImage indexed;
    ASSERT_TRUE(indexed.SetDepth(1));
    ASSERT_TRUE(indexed.SetDimensions(4, 3));
    EXPECT_FALSE(QuantizeToPalette(source, indexed, Dither::None));  // another size
    EXPECT_FALSE(SetPaletteColors(indexed, std::vector<Pixel>{Grey(1), Grey(2), Grey(3)}));
    EXPECT_EQ(indexed.PaletteColor(1), Grey(255));  // unchanged: the standard entry
}

}  // namespace
