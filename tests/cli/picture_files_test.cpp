// What the tool reads and writes besides the BMP files the module loads:
// standard input, files only the complete reader reads, PNG and JPEG in and
// out, a declared alpha, pixel data that ends early, and info's headers-only
// answers. The tool runs as a process; expectations come from the library
// and, apart from it, from another decoder's pixels painted by
// OilPaintByHand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bitmap/bmp_decoder.h"
#include "effects/oil_paint.h"
#include "export/paint_image.h"
#include "formats/jpeg_codec.h"
#include "formats/png_codec.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

const std::filesystem::path kFixtures = FLORWASH_FIXTURES;

ProcessResult Florwash(const std::vector<std::string>& arguments) { return RunProcess(FLORWASH_CLI_PATH, arguments); }

// The tool through a shell, for standard input and resource limits.
ProcessResult Shell(const std::string& script) {
    return RunProcess("/bin/sh", {"-c", script, "sh", FLORWASH_CLI_PATH});
}

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    quoted += path.string();  // built in steps: GCC 12 warns falsely on "'" + string + "'"
    return quoted + "'";
}

class PictureFilesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // What `florwash paint --module` must write for a picture the complete
    // reader or a format decoder gives: the module's filter, saved.
    Bytes ModulePainted(const BMPImage& source) {
        BMPImage painted;
        EXPECT_TRUE(PaintImage(source, painted));
        EXPECT_TRUE(painted.Save(Path("expected.bmp").c_str()));
        return ReadBytes(dir / "expected.bmp");
    }

    TempDir dir;
};

// "-" reads standard input, a pipe with no size, and gives what the file
// gives, whatever the format.
TEST_F(PictureFilesTest, StandardInputReadsLikeTheFile) {
    for (const std::filesystem::path& file :
         {kFixtures / "truecolor-24bit.bmp", kFixtures / "suite" / "pal8topdown.bmp",
          kFixtures / "formats" / "png-truecolour-alpha-8.png", kFixtures / "formats" / "jpeg-progressive-420.jpg"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(Florwash({"paint", file.string(), Path("from-file.bmp")}).exitCode, 0);
        const ProcessResult piped = Shell("cat " + Quoted(file) + " | \"$1\" paint - " + Quoted(dir / "from-pipe.bmp"));
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_EQ(ReadBytes(dir / "from-pipe.bmp"), ReadBytes(dir / "from-file.bmp"));
        const ProcessResult info = Shell("\"$1\" info --json - < " + Quoted(file));
        EXPECT_EQ(info.exitCode, 0) << info.out;
        EXPECT_NE(info.out.find("\"reads\": true"), std::string::npos) << info.out;
    }
}

// Files the module's loader refuses (top-down, RLE, 2 bits, 32-bit bit
// fields, OS/2 headers) are painted from what the complete reader decodes.
TEST_F(PictureFilesTest, FilesTheModuleRefusesArePaintedFromTheCompleteReader) {
    for (const char* name :
         {"pal8topdown.bmp", "pal8rle.bmp", "pal4rle.bmp", "pal2.bmp", "rgb32bf.bmp", "pal8os2.bmp"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = kFixtures / "suite" / name;
        const Bytes bytes = ReadBytes(file);
        BMPImage decoded;
        ASSERT_TRUE(DecodeBMP(bytes, decoded).ok());
        const ProcessResult run = Florwash({"paint", "--module", file.string(), Path("out.bmp")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadBytes(dir / "out.bmp"), ModulePainted(decoded));

        // The oil paint of the pixels make_suite.py encoded, worked out
        // without the reader or the effect.
        const ProcessResult oil =
            Florwash({"paint", "--radius", "2", "--levels", "16", file.string(), Path("oil.bmp")});
        ASSERT_EQ(oil.exitCode, 0) << oil.err;
        const std::filesystem::path model = file.parent_path() / (file.stem().string() + ".model.rgba");
        BMPImage picture, written, byHand;
        ASSERT_TRUE(ImageFromRawSamples(ReadBytes(model), 4, decoded.Width(), decoded.Height(), picture));
        OilPaintByHand(picture, 2, 16, byHand);
        ASSERT_TRUE(written.Load(Path("oil.bmp").c_str()));
        EXPECT_TRUE(SamePixels(written, byHand));
    }
}

TEST_F(PictureFilesTest, PixelDataEndingEarlyWarnsAndStrictRefuses) {
    const Bytes whole = ReadBytes(kFixtures / "truecolor-24bit.bmp");
    WriteBytes(dir / "cut.bmp", Bytes(whole.begin(), whole.end() - 100));  // 9 rows of 40 bytes: 3 cut
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {{{"paint", Path("cut.bmp"), Path("painted.bmp")}, "painted.bmp"},
                          {{"convert", Path("cut.bmp"), Path("converted.png")}, "converted.png"},
                          {{"resize", Path("cut.bmp"), Path("resized.bmp"), "--percent", "50"}, "resized.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const ProcessResult warned = Florwash(c.arguments);
        EXPECT_EQ(warned.exitCode, 0);
        EXPECT_EQ(warned.err, "florwash: warning: '" + Path("cut.bmp") +
                                  "': pixel data ends early: 3 of 9 rows incomplete, 39 pixels missing" +
                                  " (read as white)\n");
        EXPECT_TRUE(std::filesystem::exists(dir / c.output));
        std::filesystem::remove(dir / c.output);

        // The same file from a pipe warns in the same words, under "-".
        std::string script = "cat " + Quoted(dir / "cut.bmp") + " | \"$1\"";
        for (const std::string& argument : c.arguments) {
            script += " ";
            script += argument == Path("cut.bmp") ? "-" : Quoted(argument);
        }
        const ProcessResult piped = Shell(script);
        EXPECT_EQ(piped.exitCode, 0);
        std::string byName = warned.err;
        byName.replace(byName.find(Path("cut.bmp")), Path("cut.bmp").size(), "-");
        EXPECT_EQ(piped.err, byName);
        std::filesystem::remove(dir / c.output);

        std::vector<std::string> strict = c.arguments;
        strict.push_back("--strict");
        const ProcessResult refused = Florwash(strict);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, "florwash: cannot read '" + Path("cut.bmp") +
                                   "': pixel data ends early: 3 of 9 rows incomplete, 39 pixels missing\n");
        EXPECT_FALSE(std::filesystem::exists(dir / c.output));
    }
}

// The output's format follows --format, else OUT's extension; a batch keeps
// each name and changes the extension only for --format.
TEST_F(PictureFilesTest, OutputFormatFollowsFormatOptionOrName) {
    const std::string in = (kFixtures / "truecolor-24bit.bmp").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        ImageFormat format;
    };
    const Case cases[] = {
        {{"paint", in, Path("a.png")}, "a.png", ImageFormat::Png},
        {{"paint", "--radius", "2", "--levels", "16", in, Path("a.JPEG")}, "a.JPEG", ImageFormat::Jpeg},
        {{"paint", "--format", "png", in, Path("a.out")}, "a.out", ImageFormat::Png},
        {{"convert", (kFixtures / "formats" / "jpeg-grey.jpg").string(), Path("b.bmp")}, "b.bmp", ImageFormat::Bmp},
        {{"resize", in, Path("c.jpg"), "--percent", "200", "--quality", "50"}, "c.jpg", ImageFormat::Jpeg},
        {{"paint", "--output-dir", Path("batch"), "--format", "jpeg", in},
         "batch/truecolor-24bit.jpg",
         ImageFormat::Jpeg},
        {{"paint", "--output-dir", Path("kept"), (kFixtures / "formats" / "png-grey-8.png").string()},
         "kept/png-grey-8.png",
         ImageFormat::Png},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const ProcessResult run = Florwash(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(DetectFormat(ReadBytes(dir / c.output)), c.format);
    }
    // A painted JPEG holds the oil paint of what ImageMagick decodes from IN,
    // painted by hand, through the JPEG encoder at the tool's quality: the
    // same pixels in all three channels.
    BMPImage source, painted, want, written;
    ASSERT_TRUE(ImageFromRawSamples(ReadBytes(kFixtures / "truecolor-24bit.rgb"), 3, 13, 9, source));
    OilPaintByHand(source, 2, 16, painted);
    Bytes encoded;
    ASSERT_TRUE(EncodeJpeg(painted, kDefaultJpegQuality, encoded));
    ASSERT_TRUE(DecodeJpeg(encoded, want).ok());
    ASSERT_TRUE(DecodeJpeg(ReadBytes(dir / "a.JPEG"), written).ok());
    EXPECT_TRUE(SamePixels(written, want));
    // And, apart from the encoder, close to the painting in every channel:
    // JPEG's loss (colour at half resolution) on this small painting of hard
    // edges averages 13 a sample in red and 6 in green and blue; red and
    // blue swapped would average 80.
    int sums[3] = {0, 0, 0};
    for (std::int32_t row = 0; row < painted.Height(); ++row) {
        for (std::int32_t column = 0; column < painted.Width(); ++column) {
            const Pixel have = written.At(column, row), paint = painted.At(column, row);
            sums[0] += std::abs(have.Red - paint.Red);
            sums[1] += std::abs(have.Green - paint.Green);
            sums[2] += std::abs(have.Blue - paint.Blue);
        }
    }
    for (const int sum : sums) EXPECT_LE(sum, 20 * 13 * 9) << sums[0] << " " << sums[1] << " " << sums[2];
}

// A PNG with alpha keeps it through paint, convert and resize; a BMP whose
// fourth bytes are set without an alpha mask gives an opaque PNG.
TEST_F(PictureFilesTest, DeclaredAlphaSurvivesAndNoneIsInvented) {
    const std::string rgba = (kFixtures / "formats" / "png-truecolour-alpha-8.png").string();
    BMPImage source;
    ASSERT_TRUE(DecodePng(ReadBytes(rgba), source).alphaDeclared);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"paint", "--radius", "2", rgba, Path("out.png")},
          {"convert", rgba, Path("out.png")},
          {"resize", rgba, Path("out.png"), "--percent", "100"}}) {
        SCOPED_TRACE(arguments[0]);
        ASSERT_EQ(Florwash(arguments).exitCode, 0);
        BMPImage written;
        ASSERT_TRUE(DecodePng(ReadBytes(dir / "out.png"), written).alphaDeclared);
        for (std::int32_t row = 0; row < source.Height(); ++row)
            for (std::int32_t column = 0; column < source.Width(); ++column)
                ASSERT_EQ(written.At(column, row).Alpha, source.At(column, row).Alpha) << column << ", " << row;
    }

    BMPImage junk;
    ASSERT_TRUE(junk.SetDepth(32));
    ASSERT_TRUE(junk.SetDimensions(5, 4));
    FillRandom(junk, 3);  // random fourth bytes, stored in a BI_RGB file
    ASSERT_TRUE(junk.Save(Path("junk.bmp").c_str()));
    ASSERT_EQ(Florwash({"convert", Path("junk.bmp"), Path("junk.png")}).exitCode, 0);
    BMPImage opaque;
    EXPECT_FALSE(DecodePng(ReadBytes(dir / "junk.png"), opaque).alphaDeclared);
}

// info reads headers only: a 54-byte file that claims 16000 x 16000 pixels
// is described within a 64 MB address space, as is one that claims the
// largest picture the library allows. Every command refuses such a file as
// having no pixel data, and with --strict one with a row of pixels as
// truncated, all before the picture is allocated.
TEST_F(PictureFilesTest, ForgedSizesAllocateNoPixels) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory alone takes more address space than the limit";
#endif
    const std::string limit = "ulimit -v 65536; \"$1\" ";
    for (auto [width, height] : {std::pair{16000, 16000}, {16384, 16384}}) {
        BmpSpec forged = ValidSpec(width, height, 32);
        WriteBytes(dir / "forged.bmp", Serialize(forged));
        const ProcessResult run = Shell(limit + "info --json " + Quoted(dir / "forged.bmp"));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.out.find("\"width\": " + std::to_string(width)), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"read_reason\": \"no pixel data\""), std::string::npos) << run.out;
        for (const char* command : {"paint", "convert"}) {
            const ProcessResult read =
                Shell(limit + command + " " + Quoted(dir / "forged.bmp") + " " + Quoted(dir / "out.bmp"));
            EXPECT_EQ(read.err, "florwash: cannot read '" + Path("forged.bmp") + "': no pixel data\n") << command;
        }
        forged.pixelData.assign(static_cast<std::size_t>(width) * 4, 0x7F);
        WriteBytes(dir / "forged.bmp", Serialize(forged));
        for (const char* command : {"paint", "convert"}) {
            const ProcessResult read =
                Shell(limit + command + " --strict " + Quoted(dir / "forged.bmp") + " " + Quoted(dir / "out.bmp"));
            EXPECT_NE(read.err.find("pixel data ends early: " + std::to_string(height - 1) + " of"), std::string::npos)
                << command << ": " << read.err;
        }
    }
}

}  // namespace
