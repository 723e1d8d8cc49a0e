// convert's palettes and alpha: an adaptive, dithered palette as good as
// ImageMagick's, the standard palettes as before, and BMP files whose alpha
// ImageMagick and Pillow read. The fixtures and the commands that made them
// are in tests/fixtures/convert/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "bitmap/bmp_decoder.h"
#include "formats/jpeg_codec.h"
#include "formats/png_codec.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

const std::filesystem::path kFixtures = FLORWASH_FIXTURES;
const std::filesystem::path kConvert = kFixtures / "convert";
const std::filesystem::path kSamples = FLORWASH_SAMPLES;
const std::filesystem::path kChelsea = kSamples / "chelsea.jpg";

ProcessResult Florwash(const std::vector<std::string>& arguments) { return RunProcess(FLORWASH_CLI_PATH, arguments); }

std::string Text(const std::filesystem::path& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Peak signal-to-noise ratio of b against a over Red, Green and Blue, as
// ImageMagick's `compare -metric PSNR` gives it for opaque pictures.
double Psnr(const BMPImage& a, const BMPImage& b) {
    double squares = 0;
    for (std::int32_t row = 0; row < a.Height(); ++row) {
        for (std::int32_t column = 0; column < a.Width(); ++column) {
            const Pixel p = a.At(column, row);
            const Pixel q = b.At(column, row);
            for (const int d : {p.Red - q.Red, p.Green - q.Green, p.Blue - q.Blue}) squares += d * d;
        }
    }
    const double mean = squares / (3.0 * a.Width() * a.Height());
    return 10 * std::log10(255.0 * 255.0 / mean);
}

class ConvertPaletteTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    TempDir dir;
};

// The figures are ImageMagick 6.9.11's on the same photograph:
//   convert samples/chelsea.jpg -colors 256 im.bmp; compare -metric PSNR samples/chelsea.jpg im.bmp null:
// gave 35.48 dB (its default dither), and with -dither None 39.17 dB.
TEST_F(ConvertPaletteTest, EightBitPhotographAtLeastAsGoodAsImageMagick) {
    BMPImage source;
    ASSERT_TRUE(DecodeJpeg(ReadBytes(kChelsea), source).ok());
    const std::pair<std::vector<std::string>, double> cases[] = {{{}, 35.48}, {{"--dither", "none"}, 39.17}};
    for (const auto& [options, floor] : cases) {
        std::vector<std::string> arguments{"convert", kChelsea.string(), Path("out.bmp"), "--depth", "8"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ASSERT_EQ(Florwash(arguments).exitCode, 0);
        BMPImage written;
        ASSERT_TRUE(written.Load(Path("out.bmp").c_str()));
        ASSERT_EQ(written.Depth(), 8);
        EXPECT_GE(Psnr(source, written), floor) << testing::PrintToString(options);
    }
}

// 16 colours into 8 bits: the palette is the picture's colours, nothing is
// dithered, every pixel is what ImageMagick decodes from the source.
TEST_F(ConvertPaletteTest, FewColorsComeBackExactly) {
    ASSERT_EQ(
        Florwash({"convert", (kFixtures / "indexed-4bit.bmp").string(), Path("out.bmp"), "--depth", "8"}).exitCode, 0);
    BMPImage written;
    ASSERT_TRUE(written.Load(Path("out.bmp").c_str()));
    EXPECT_TRUE(MatchesRawSamples(written, ReadBytes(kFixtures / "indexed-4bit.rgb"), 3, 0));
}

// --palette standard writes what convert --depth wrote before adaptive
// palettes, byte for byte.
TEST_F(ConvertPaletteTest, StandardPaletteKeepsTheEarlierBytes) {
    const std::filesystem::path rose = kSamples / "rose.bmp";
    for (const char* depth : {"1", "4", "8"}) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(
            Florwash({"convert", rose.string(), Path("out.bmp"), "--depth", depth, "--palette", "standard"}).exitCode,
            0);
        EXPECT_EQ(ReadBytes(dir / "out.bmp"), ReadBytes(kConvert / ("rose-standard-" + std::string(depth) + ".bmp")));
    }
}

// An RGBA PNG becomes a 32-bit BMP with an alpha mask: the committed file,
// which ImageMagick and Pillow read as the PNG's pixels, alpha included; and
// back to PNG the alpha is exact.
TEST_F(ConvertPaletteTest, AlphaSurvivesPngToBmpToPngAndOtherReadersSeeIt) {
    const std::filesystem::path png = kFixtures / "formats" / "png-truecolour-alpha-8.png";
    const Bytes rgba = ReadBytes(kFixtures / "formats" / "png-truecolour-alpha-8.rgba");
    ASSERT_EQ(Florwash({"convert", png.string(), Path("alpha.bmp")}).exitCode, 0);
    const Bytes bmp = ReadBytes(dir / "alpha.bmp");
    EXPECT_EQ(bmp, ReadBytes(kConvert / "alpha-v5.bmp"));
    EXPECT_EQ(ReadLE(bmp, 14, 4), 124u);  // BITMAPV5HEADER
    EXPECT_EQ(ReadLE(bmp, 30, 4), 3u);    // BI_BITFIELDS
    EXPECT_EQ(ReadLE(bmp, 54 + 12, 4), 0xFF000000u);
    EXPECT_EQ(ReadBytes(kConvert / "alpha-v5.magick.rgba"), rgba);
    EXPECT_EQ(ReadBytes(kConvert / "alpha-v5.pillow.rgba"), rgba);
    EXPECT_EQ(Text(kConvert / "alpha-v5.magick.identify"), "True srgba\n");
    EXPECT_EQ(Text(kConvert / "alpha-v5.pillow.mode"), "RGBA\n");

    ASSERT_EQ(Florwash({"convert", Path("alpha.bmp"), Path("back.png")}).exitCode, 0);
    BMPImage back;
    ASSERT_TRUE(DecodePng(ReadBytes(dir / "back.png"), back).alphaDeclared);
    EXPECT_TRUE(MatchesRawSamples(back, rgba, 4, 0));
}

// A 16-bit source with an alpha mask keeps its alpha in 32 bits: the
// output holds exactly the pixels, alpha included, read from the source.
TEST_F(ConvertPaletteTest, SixteenBitAlphaIsKeptInThirtyTwoBits) {
    const Bytes source = ReadBytes(kFixtures / "suite" / "rgba16-4444.bmp");
    BMPImage read;
    ASSERT_TRUE(DecodeBMP(source, read).alphaDeclared);
    ASSERT_EQ(read.Depth(), 16);
    ASSERT_EQ(Florwash({"convert", (kFixtures / "suite" / "rgba16-4444.bmp").string(), Path("out.bmp")}).exitCode, 0);
    const Bytes bmp = ReadBytes(dir / "out.bmp");
    EXPECT_EQ(ReadLE(bmp, 28, 2), 32u);
    EXPECT_EQ(ReadLE(bmp, 54 + 12, 4), 0xFF000000u);
    BMPImage written;
    ASSERT_TRUE(DecodeBMP(bmp, written).alphaDeclared);
    EXPECT_TRUE(SamePixels(written, read));
}

// paint and resize keep a declared alpha in a BMP OUT as convert does: the
// oil paint carries each source pixel's alpha unchanged, resize filters it
// as it does into a PNG file; the module's filter keeps its 24-bit file.
TEST_F(ConvertPaletteTest, PaintAndResizeKeepAlphaInBmp) {
    const std::string png = (kFixtures / "formats" / "png-truecolour-alpha-8.png").string();
    const Bytes rgba = ReadBytes(kFixtures / "formats" / "png-truecolour-alpha-8.rgba");
    ASSERT_EQ(Florwash({"paint", "-r", "2", "-l", "16", png, Path("painted.bmp")}).exitCode, 0);
    const Bytes painted = ReadBytes(dir / "painted.bmp");
    EXPECT_EQ(ReadLE(painted, 28, 2), 32u);
    EXPECT_EQ(ReadLE(painted, 54 + 12, 4), 0xFF000000u);  // the alpha mask
    BMPImage paintedImage;
    ASSERT_TRUE(DecodeBMP(painted, paintedImage).alphaDeclared);
    for (std::int32_t row = 0; row < paintedImage.Height(); ++row) {
        for (std::int32_t column = 0; column < paintedImage.Width(); ++column) {
            const std::size_t at = (static_cast<std::size_t>(row) * paintedImage.Width() + column) * 4 + 3;
            ASSERT_EQ(paintedImage.Row(row)[column].Alpha, rgba[at]) << "have alpha at " << column << ", " << row;
        }
    }

    ASSERT_EQ(Florwash({"resize", png, Path("half.bmp"), "--percent", "50"}).exitCode, 0);
    ASSERT_EQ(Florwash({"resize", png, Path("half.png"), "--percent", "50"}).exitCode, 0);
    BMPImage fromBmp;
    BMPImage fromPng;
    ASSERT_TRUE(DecodeBMP(ReadBytes(dir / "half.bmp"), fromBmp).alphaDeclared);
    ASSERT_TRUE(DecodePng(ReadBytes(dir / "half.png"), fromPng).alphaDeclared);
    EXPECT_TRUE(SamePixels(fromBmp, fromPng));

    ASSERT_EQ(Florwash({"paint", "--module", png, Path("module.bmp")}).exitCode, 0);
    EXPECT_EQ(ReadLE(ReadBytes(dir / "module.bmp"), 28, 2), 24u);
}

// Without a declared alpha a 32-bit BMP is written as before: a 40-byte
// header, BI_RGB, its fourth bytes as they were; a PNG without alpha the same.
TEST_F(ConvertPaletteTest, WithoutAlphaTheFileIsAsBefore) {
    BMPImage junk;
    ASSERT_TRUE(junk.SetDepth(32));
    ASSERT_TRUE(junk.SetDimensions(5, 4));
    FillRandom(junk, 3);
    ASSERT_TRUE(junk.Save(Path("junk.bmp").c_str()));
    ASSERT_EQ(Florwash({"convert", Path("junk.bmp"), Path("out.bmp")}).exitCode, 0);
    const Bytes written = ReadBytes(dir / "out.bmp");
    const Bytes before = ReadBytes(dir / "junk.bmp");
    ASSERT_EQ(written.size(), before.size());
    EXPECT_EQ(ReadLE(written, 14, 4), 40u);
    EXPECT_EQ(ReadLE(written, 30, 4), 0u);
    EXPECT_TRUE(std::equal(written.begin() + 54, written.end(), before.begin() + 54));  // the rows, fourth bytes too

    const std::string opaque = (kFixtures / "formats" / "png-truecolour-8.png").string();
    ASSERT_EQ(Florwash({"convert", opaque, Path("opaque.bmp"), "--depth", "32"}).exitCode, 0);
    const Bytes bmp = ReadBytes(dir / "opaque.bmp");
    EXPECT_EQ(ReadLE(bmp, 14, 4), 40u);
    EXPECT_EQ(ReadLE(bmp, 30, 4), 0u);
}

}  // namespace
