// ResizeFiltered against Pillow's Image.resize(..., LANCZOS) and ImageMagick's
// -filter Lanczos -resize of a zone plate and a photograph (fixtures made by tests/fixtures/resize/make_fixtures.sh),
// against Resample's aliasing, and on pictures whose right answer is known:
// one flat colour, and an opaque colour beside a transparent one.

#include "bitmap/utilities/resize_filtered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/utilities/resample.h"
#include "formats/jpeg_codec.h"
#include "formats/png_codec.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FLORWASH_FIXTURES) / "resize";
const std::filesystem::path kPhotograph = std::filesystem::path(FLORWASH_FIXTURES) / "../../samples/chelsea.jpg";

void Decode(const std::filesystem::path& path, BMPImage& image) {
    const Bytes bytes = ReadBytes(path);
    const CodecStatus status = path.extension() == ".png" ? DecodePng(bytes, image) : DecodeJpeg(bytes, image);
    ASSERT_TRUE(status.ok()) << path << ": " << status.Describe();
}

void Fill(BMPImage& image, std::int32_t width, std::int32_t height, Pixel colour) {
    ASSERT_TRUE(image.SetDimensions(width, height));
    for (std::int32_t y = 0; y < height; ++y) std::fill_n(image.Row(y), width, colour);
}

// The differences of Red, Green and Blue between two pictures of one size,
// smallest first.
std::vector<int> ChannelDifferences(const BMPImage& a, const BMPImage& b) {
    std::vector<int> differences;
    for (std::int32_t y = 0; y < a.Height(); ++y) {
        for (std::int32_t x = 0; x < a.Width(); ++x) {
            const Pixel p = a.PixelValue(x, y), q = b.PixelValue(x, y);
            differences.push_back(std::abs(p.Red - q.Red));
            differences.push_back(std::abs(p.Green - q.Green));
            differences.push_back(std::abs(p.Blue - q.Blue));
        }
    }
    std::sort(differences.begin(), differences.end());
    return differences;
}

struct ReferenceCase {
    const char* source;  // empty: the photograph
    std::int32_t width, height;
    const char* reference;
};

// Pillow filters in 8-bit steps with 22-bit weights, ImageMagick in floating
// point; the steps here are finer than Pillow's but round the same way, so
// nearly every byte agrees.
TEST(ResizeFilteredTest, LanczosMatchesPillowAndImageMagick) {
    const ReferenceCase cases[] = {
        {"zone-plate.png", 50, 50, "zone-plate-50x50.pillow.png"},
        {"zone-plate.png", 230, 170, "zone-plate-230x170.pillow.png"},
        {"", 225, 150, "chelsea-225x150.pillow.png"},
        {"", 148, 99, "chelsea-148x99.pillow.png"},
        {"", 45, 30, "chelsea-45x30.pillow.png"},
        {"zone-plate.png", 50, 50, "zone-plate-50x50.magick.png"},
        {"", 225, 150, "chelsea-225x150.magick.png"},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.reference);
        BMPImage image, reference;
        Decode(*c.source != '\0' ? kFixtures / c.source : kPhotograph, image);
        Decode(kFixtures / c.reference, reference);
        ASSERT_TRUE(ResizeFiltered(image, c.width, c.height, ResizeFilter::Lanczos3));
        ASSERT_EQ(image.Width(), reference.Width());
        ASSERT_EQ(image.Height(), reference.Height());
        const std::vector<int> differences = ChannelDifferences(image, reference);
        EXPECT_LE(differences[differences.size() * 99 / 100], 1);
        EXPECT_LE(differences.back(), 2);
    }
}

// Standard deviation of Green over the pixels at least radius from the
// centre, where the plate's rings are too fine for a quarter of its size.
double RingDeviation(const BMPImage& image, double radius) {
    double sum = 0.0, squares = 0.0;
    int count = 0;
    const double centre = (image.Width() - 1) / 2.0;
    for (std::int32_t y = 0; y < image.Height(); ++y) {
        for (std::int32_t x = 0; x < image.Width(); ++x) {
            if (std::hypot(x - centre, y - centre) < radius) continue;
            const double value = image.PixelValue(x, y).Green;
            sum += value;
            squares += value * value;
            ++count;
        }
    }
    const double mean = sum / count;
    return std::sqrt(squares / count - mean * mean);
}

// Beyond a quarter of the plate's radius its rings are finer than a pixel of
// the quarter-size picture holds: a filter leaves them grey, bilinear
// sampling turns them into false rings.
TEST(ResizeFilteredTest, ZonePlateAtAQuarterHasNoFalseRings) {
    BMPImage filtered, sampled;
    Decode(kFixtures / "zone-plate.png", filtered);
    Decode(kFixtures / "zone-plate.png", sampled);
    ASSERT_TRUE(ResizeFiltered(filtered, 50, 50, ResizeFilter::Lanczos3));
    ASSERT_TRUE(Resample(sampled, 'P', 25));
    const double radius = 15.0;  // source radius 60: 0.21 cycles a source pixel
    EXPECT_LT(RingDeviation(filtered, radius), 3.0);
    EXPECT_GT(RingDeviation(sampled, radius), 30.0);
}

// Every filter, every size, shrinking and enlarging by whole and broken
// factors: each pixel keeps the colour exactly, and with declared alpha its
// Alpha too, however transparent.
TEST(ResizeFilteredTest, FlatColourStaysExactAtEverySize) {
    const std::int32_t sources[][2] = {{1, 1}, {2, 3}, {7, 5}, {64, 48}, {301, 17}};
    const std::int32_t sizes[][2] = {{1, 1}, {3, 2}, {13, 7}, {50, 50}, {17, 301}, {640, 31}};
    const Pixel colours[] = {Pixel{0, 0, 0, 255}, Pixel{255, 255, 255, 255}, Pixel{1, 128, 254, 255},
                             Pixel{1, 128, 254, 77}, Pixel{200, 100, 50, 1}};
    for (const ResizeFilter filter : {ResizeFilter::Lanczos3, ResizeFilter::Mitchell, ResizeFilter::Box}) {
        for (const auto& source : sources) {
            for (const auto& size : sizes) {
                for (const Pixel colour : colours) {
                    for (const bool alpha : {false, true}) {
                        SCOPED_TRACE(::testing::Message()
                                     << "filter " << static_cast<int>(filter) << ", " << source[0] << " x " << source[1]
                                     << " to " << size[0] << " x " << size[1] << ", " << colour << " alpha " << alpha);
                        BMPImage image;
                        Fill(image, source[0], source[1], colour);
                        ASSERT_TRUE(ResizeFiltered(image, size[0], size[1], filter, alpha));
                        BMPImage expected;
                        Fill(expected, size[0], size[1],
                             Pixel{colour.Blue, colour.Green, colour.Red, alpha ? colour.Alpha : std::uint8_t{0}});
                        ASSERT_TRUE(SamePixels(image, expected));
                    }
                }
            }
        }
    }
}

// Opaque red beside transparent green: filtered through premultiplied
// colours, every pixel that is not fully transparent stays pure red, however
// much of the green its filter covers.
TEST(ResizeFilteredTest, AlphaEdgesHaveNoColourFringes) {
    const std::int32_t sizes[][2] = {{12, 8}, {80, 50}, {37, 23}, {5, 40}};
    int partly = 0;  // pixels neither opaque nor transparent: there are edges
    for (const ResizeFilter filter : {ResizeFilter::Lanczos3, ResizeFilter::Mitchell, ResizeFilter::Box}) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(::testing::Message()
                         << "filter " << static_cast<int>(filter) << " to " << size[0] << " x " << size[1]);
            BMPImage image;
            Fill(image, 37, 23, Pixel{0, 255, 0, 0});
            for (std::int32_t y = 0; y < 23; ++y) std::fill_n(image.Row(y), 17, Pixel{0, 0, 255, 255});
            ASSERT_TRUE(ResizeFiltered(image, size[0], size[1], filter, /*alphaDeclared=*/true));
            for (std::int32_t y = 0; y < image.Height(); ++y) {
                for (std::int32_t x = 0; x < image.Width(); ++x) {
                    const Pixel p = image.PixelValue(x, y);
                    if (p.Alpha == 0) continue;
                    partly += p.Alpha < 255;
                    ASSERT_EQ(p, (Pixel{0, 0, 255, p.Alpha})) << "at " << x << ", " << y;
                }
            }
        }
    }
    EXPECT_GT(partly, 100);
}

TEST(ResizeFilteredTest, ThreadsChangeNoByte) {
    BMPImage one, several;
    Decode(kPhotograph, one);
    Decode(kPhotograph, several);
    ASSERT_TRUE(ResizeFiltered(one, 200, 333, ResizeFilter::Lanczos3, false, 1));
    ASSERT_TRUE(ResizeFiltered(several, 200, 333, ResizeFilter::Lanczos3, false, 7));
    EXPECT_TRUE(SamePixels(one, several));
}

TEST(ResizeFilteredTest, RefusedRequestsChangeNothing) {
    const std::int32_t requests[][3] = {
        {0, 5, 1}, {5, 0, 1}, {5, 5, 0}, {5, 5, kMaxResizeThreads + 1}, {16385, 16385, 1}};
    for (const auto& request : requests) {
        BMPImage image, original;
        ASSERT_TRUE(image.SetDimensions(9, 6));
        ASSERT_TRUE(original.SetDimensions(9, 6));
        FillRandom(image, 3);
        FillRandom(original, 3);
        ASSERT_TRUE(image.SetDepth(8));
        ASSERT_TRUE(original.SetDepth(8));
        EXPECT_FALSE(ResizeFiltered(image, request[0], request[1], ResizeFilter::Box, false, request[2]));
        EXPECT_EQ(image.Depth(), 8);
        EXPECT_TRUE(SamePixels(image, original));
    }
}

}  // namespace
