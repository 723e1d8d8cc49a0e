// florwash resize run as a process.

#include <gtest/gtest.h>

#include <filesystem>

#include "bitmap/bmp_image.h"
#include "bitmap/utilities/resample.h"
#include "bitmap/utilities/resize_filtered.h"
#include "formats/jpeg_codec.h"
#include "formats/png_codec.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

// Counts newline characters only, so a message ending in one newline counts as one line and text
// with no final newline counts as zero.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Each test starts from its own temporary directory holding in.bmp, a 12 × 8 picture at depth 8
// filled by FillRandom, so inputs never carry over between tests.
class ResizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        BMPImage source;
        ASSERT_TRUE(source.SetDepth(8));
        ASSERT_TRUE(source.SetDimensions(12, 8));
        FillRandom(source, 21);
        ASSERT_TRUE(source.Save(Path("in.bmp").c_str()));
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Puts the command word first, so callers pass only what follows "resize" on the command line
    // of the built tool.
    ProcessResult Resize(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "resize");
        return RunProcess(FLORWASH_CLI_PATH, arguments);
    }

    TempDir dir;
};

TEST_F(ResizeTest, EachOptionWritesWhatResampleGives) {
    struct Case {
        const char* option;
        char mode;
        std::int32_t value;
        std::int32_t width, height;
    };
    // Expected sizes from the 12 × 8 input, with fractions dropped. 50 percent gives 6 × 4. Width
    // 7 gives a height of 8 × 7 / 12 = 4.67, so 4. Height 5 gives a width of 12 × 5 / 8 = 7.5, so
    // 7. Fit 30 scales by 30 / 12 = 2.5, giving 30 × 20.
    const Case cases[] = {{"--percent", 'P', 50, 6, 4},
                          {"--width", 'W', 7, 7, 4},
                          {"--height", 'H', 5, 7, 5},
                          {"--fit", 'F', 30, 30, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const ProcessResult run =
            Resize({Path("in.bmp"), Path("out.bmp"), c.option, std::to_string(c.value), "--filter", "bilinear"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");

        BMPImage written, expected;
        ASSERT_TRUE(written.Load(Path("out.bmp").c_str()));
        ASSERT_TRUE(expected.Load(Path("in.bmp").c_str()));
        // Resample takes the option as a mode letter and works on a fresh copy of the input, in
        // place.
        ASSERT_TRUE(Resample(expected, c.mode, c.value));
        // The 8-bit input comes out at depth 24.
        EXPECT_EQ(written.Depth(), 24);
        EXPECT_EQ(written.Width(), c.width);
        EXPECT_EQ(written.Height(), c.height);
        // A 24-bit file keeps no Alpha, so only the corner can differ.
        expected.At(c.width - 1, c.height - 1).Alpha = 0;
        EXPECT_TRUE(SamePixels(written, expected));
        // And the bilinear arithmetic worked out without Resample.
        BMPImage source, byHand;
        ASSERT_TRUE(source.Load(Path("in.bmp").c_str()));
        // A second reference that does not go through Resample, so an error shared by the tool and
        // Resample would still show.
        ResampleByHand(source, c.width, c.height, byHand);
        byHand.At(c.width - 1, c.height - 1).Alpha = 0;
        EXPECT_TRUE(SamePixels(written, byHand));
    }
}

TEST_F(ResizeTest, EachFilterWritesWhatResizeFilteredGives) {
    struct Case {
        std::vector<std::string> filterOption;
        ResizeFilter filter;
    };
    // With no --filter the tool uses Lanczos3, and filter names match in any case ("Box").
    const Case cases[] = {{{}, ResizeFilter::Lanczos3},
                          {{"--filter", "lanczos"}, ResizeFilter::Lanczos3},
                          {{"--filter", "mitchell"}, ResizeFilter::Mitchell},
                          {{"--filter", "box"}, ResizeFilter::Box},
                          {{"--filter", "Box"}, ResizeFilter::Box}};
    for (const Case& c : cases) {
        // 50 shrinks and 275 enlarges. Integer division gives 6 × 4 and 33 × 22 for the 12 × 8
        // input.
        for (const std::int32_t percent : {50, 275}) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(c.filter) << " " << percent);
            std::vector<std::string> arguments{Path("in.bmp"), Path("out.bmp"), "--percent", std::to_string(percent)};
            arguments.insert(arguments.end(), c.filterOption.begin(), c.filterOption.end());
            const ProcessResult run = Resize(arguments);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            BMPImage written, expected;
            ASSERT_TRUE(written.Load(Path("out.bmp").c_str()));
            ASSERT_TRUE(expected.Load(Path("in.bmp").c_str()));
            // The reference is built from the same truncated sizes the tool must reach.
            ASSERT_TRUE(ResizeFiltered(expected, 12 * percent / 100, 8 * percent / 100, c.filter));
            EXPECT_TRUE(SamePixels(written, expected));
        }
    }
}

// A JPEG file shrunk by 2 or more is decoded at a smaller DCT scale first, by
// name and from a pipe alike; the thumbnail stays close to one filtered from
// the full picture.
TEST_F(ResizeTest, JpegThumbnailIsCloseToTheFullPictureFiltered) {
    const std::string photograph = std::string(FLORWASH_FIXTURES) + "/../../samples/chelsea.jpg";
    for (const std::int32_t width : {100, 40}) {
        SCOPED_TRACE(width);
        const ProcessResult run = Resize({photograph, Path("out.png"), "--width", std::to_string(width)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // From a pipe, the same bytes.
        const ProcessResult piped =
            RunProcess("/bin/sh", {"-c", "cat \"$2\" | \"$1\" resize - \"$3\" --width " + std::to_string(width), "sh",
                                   FLORWASH_CLI_PATH, photograph, Path("piped.png")});
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        // Reading by name and reading from a pipe must give files that are equal byte for byte.
        EXPECT_EQ(ReadBytes(Path("piped.png")), ReadBytes(Path("out.png")));
        BMPImage written, full;
        ASSERT_TRUE(DecodePng(ReadBytes(Path("out.png")), written).ok());
        ASSERT_TRUE(DecodeJpeg(ReadBytes(photograph), full).ok());
        // Height kept in the 451 × 300 proportion with the fraction dropped: width 100 gives 66
        // and width 40 gives 26.
        const std::int32_t height = width * 300 / 451;
        ASSERT_TRUE(ResizeFiltered(full, width, height, ResizeFilter::Lanczos3));
        ASSERT_EQ(written.Width(), width);
        ASSERT_EQ(written.Height(), height);
        // Sum of absolute red, green and blue differences between the thumbnail and the full
        // picture filtered directly.
        std::int64_t total = 0;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const Pixel p = written.PixelValue(x, y), q = full.PixelValue(x, y);
                total += std::abs(p.Red - q.Red) + std::abs(p.Green - q.Green) + std::abs(p.Blue - q.Blue);
            }
        }
        // The mean difference per channel must stay under 2 out of 255.
        EXPECT_LT(static_cast<double>(total) / (3.0 * width * height), 2.0);
    }
}

TEST_F(ResizeTest, UsageErrorsWriteNothing) {
    // In order: no size option, two size options, width 0, a negative fit, a height one past the
    // largest 32-bit int, a word as the percent, OUT missing, and an unknown filter.
    const std::vector<std::string> usages[] = {
        {Path("in.bmp"), Path("out.bmp")},
        {Path("in.bmp"), Path("out.bmp"), "--percent", "50", "--width", "3"},
        {Path("in.bmp"), Path("out.bmp"), "--width", "0"},
        {Path("in.bmp"), Path("out.bmp"), "--fit", "-4"},
        {Path("in.bmp"), Path("out.bmp"), "--height", "2147483648"},
        {Path("in.bmp"), Path("out.bmp"), "--percent", "half"},
        {Path("in.bmp"), "--percent", "50"},
        {Path("in.bmp"), Path("out.bmp"), "--percent", "50", "--filter", "cubic"},
    };
    for (const auto& arguments : usages) {
        const ProcessResult run = Resize(arguments);
        // Usage errors exit 2; the argument count tells the cases apart in a failure message.
        EXPECT_EQ(run.exitCode, 2) << arguments.size();
        EXPECT_NE(run.err, "");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    }
}

TEST_F(ResizeTest, FailuresAreOneLineNamingTheFile) {
    // A directory with the output's name makes the write fail after the resize has worked.
    std::filesystem::create_directory(dir / "taken.bmp");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // 300000 percent gives 36000 × 24000 = 864000000 pixels. Width 2147483647 gives a height of
    // 2147483647 × 8 / 12 = 1431655764, and that message is checked only up to "over the limit".
    const Case cases[] = {
        {{Path("missing.bmp"), Path("out.bmp"), "--percent", "50"},
         "cannot read '" + Path("missing.bmp") + "': cannot be opened"},
        {{Path("in.bmp"), Path("out.bmp"), "--percent", "300000"},
         "cannot resize '" + Path("in.bmp") + "' to 36000 \u00d7 24000 pixels: over the limit of 268435456 pixels"},
        {{Path("in.bmp"), Path("out.bmp"), "--width", "2147483647"},
         "cannot resize '" + Path("in.bmp") + "' to 2147483647 \u00d7 1431655764 pixels: over the limit"},
        {{Path("in.bmp"), Path("taken.bmp"), "--percent", "50"}, "cannot write '" + Path("taken.bmp") + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult run = Resize(c.arguments);
        // Failures while running exit 1, not the 2 used for usage errors.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(CountLines(run.err), 1) << run.err;
        // rfind from position 0 returning 0 means stderr begins with the prefix and message.
        EXPECT_EQ(run.err.rfind("florwash: " + c.message, 0), 0u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    }
}

}  // namespace
