// florwash paint: the oil-paint effect by default and with --radius/--levels,
// and batches with --output-dir.

#include <gtest/gtest.h>

#include <filesystem>

#include "effects/oil_paint.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

ProcessResult Florwash(const std::vector<std::string>& arguments) { return RunProcess(FLORWASH_CLI_PATH, arguments); }

class PaintOptionsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // ASSERT_TRUE inside a void helper returns only from this helper, so a failed source does not
    // stop the calling test; it shows up later as a failed run or load.
    void MakeSource(const std::string& name, std::int32_t width, std::int32_t height, std::uint32_t seed) {
        BMPImage image;
        ASSERT_TRUE(image.SetDimensions(width, height));
        FillRandom(image, seed);
        ASSERT_TRUE(image.Save(Path(name).c_str()));
    }

    // What --radius R --levels L must write: the library's OilPaint, saved.
    Bytes Expected(const std::string& name, int radius, int levels) {
        BMPImage source, painted;
        EXPECT_TRUE(source.Load(Path(name).c_str()));
        // The painted image gets the source's size before OilPaint fills it.
        EXPECT_TRUE(painted.SetDimensions(source.Width(), source.Height()));
        EXPECT_TRUE(OilPaint(source, painted, radius, levels));
        EXPECT_TRUE(painted.Save(Path("expected.bmp").c_str()));
        return ReadBytes(dir / "expected.bmp");
    }

    TempDir dir;
};

TEST_F(PaintOptionsTest, OilPaintByDefaultWithRadiusFourAndTwentyFourLevels) {
    MakeSource("in.bmp", 25, 18, 1);
    struct Case {
        std::vector<std::string> options;
        int radius, levels;
    };
    // Any thread count writes what one thread writes; the defaults are the
    // documented radius 4 and 24 levels.
    const Case cases[] = {{{}, 4, 24},
                          {{"--radius", "6", "--levels", "20"}, 6, 20},
                          {{"-r", "3", "-l", "100"}, 3, 100},
                          {{"--levels", "8", "--threads", "3"}, 4, 8},
                          {{"--radius", "2", "--threads", "1"}, 2, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << ", " << c.levels);
        std::vector<std::string> arguments{"paint"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // Input and output paths go after all options.
        arguments.insert(arguments.end(), {Path("in.bmp"), Path("out.bmp")});
        const ProcessResult run = Florwash(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The library output gives a byte-exact reference, and OilPaintByHand below gives a second
        // check that does not use the effect's code.
        EXPECT_EQ(ReadBytes(dir / "out.bmp"), Expected("in.bmp", c.radius, c.levels));
        // And the effect worked out without its code.
        BMPImage source, written, byHand;
        ASSERT_TRUE(source.Load(Path("in.bmp").c_str()));
        ASSERT_TRUE(written.Load(Path("out.bmp").c_str()));
        OilPaintByHand(source, c.radius, c.levels, byHand);
        EXPECT_TRUE(SamePixels(written, byHand));
    }
    // Each value lies just outside the range the good cases use: radius 1 to 50, levels 2 to 256,
    // at least one thread.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--radius", "0"},
                                                {"--radius", "51"},
                                                {"--levels", "1"},
                                                {"--levels", "257"},
                                                {"--threads", "0"}}) {
        std::vector<std::string> arguments{"paint"};
        arguments.insert(arguments.end(), bad.begin(), bad.end());
        arguments.insert(arguments.end(), {Path("in.bmp"), Path("bad.bmp")});
        // Exit code 2 marks a refused option.
        EXPECT_EQ(Florwash(arguments).exitCode, 2) << bad[0] << " " << bad[1];
        // No output file may appear, so the option is refused before anything is written.
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.bmp"));
    }
}

TEST_F(PaintOptionsTest, BatchPaintsEveryGoodFileAndNamesTheBadOnes) {
    std::filesystem::create_directory(dir / "in");
    // Widths 14 to 18 and different seeds make each source distinct, so a mixed-up output shows.
    for (int i = 0; i < 5; ++i)
        MakeSource("in/picture" + std::to_string(i) + ".bmp", 14 + i, 12, static_cast<std::uint32_t>(i));
    // "BM" and two bytes is too short for a header, and missing.bmp is never created. That leaves
    // five good files of seven, which gives exit 1 and "painted 5 of 7 files".
    WriteBytes(dir / "in" / "broken.bmp", Bytes{'B', 'M', 1, 2});
    std::vector<std::string> arguments{"paint", "-j", "2", "--output-dir", Path("out")};
    for (int i = 0; i < 5; ++i) arguments.push_back(Path("in/picture" + std::to_string(i) + ".bmp"));
    arguments.push_back(Path("in/broken.bmp"));
    arguments.push_back(Path("in/missing.bmp"));

    const ProcessResult run = Florwash(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(Path("in/broken.bmp") + "': truncated header"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(Path("in/missing.bmp") + "': cannot be opened"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("painted 5 of 7 files"), std::string::npos) << run.err;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "picture" + std::to_string(i) + ".bmp";
        // A one-file run with the same default options is the reference. The batch output must
        // match it byte for byte, so running two jobs changes nothing. single.bmp is overwritten
        // on each loop.
        ASSERT_EQ(Florwash({"paint", Path("in/" + name), Path("single.bmp")}).exitCode, 0);
        EXPECT_EQ(ReadBytes(dir / "out" / name), ReadBytes(dir / "single.bmp")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "broken.bmp"));

    // --radius after --output-dir still applies; levels stay at the default 24.
    const ProcessResult good =
        Florwash({"paint", "--output-dir", Path("out2"), "--radius", "2", Path("in/picture0.bmp")});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(ReadBytes(dir / "out2" / "picture0.bmp"), Expected("in/picture0.bmp", 2, 24));
}

TEST_F(PaintOptionsTest, BatchRefusesInputsThatWouldShareAnOutputName) {
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    MakeSource("a/same.bmp", 12, 12, 1);
    MakeSource("b/same.bmp", 12, 12, 2);
    // Both inputs map to out/same.bmp. The run fails with exit 1 and writes neither file.
    const ProcessResult run = Florwash({"paint", "--output-dir", Path("out"), Path("a/same.bmp"), Path("b/same.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("would both be painted into"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "same.bmp"));
}

}  // namespace
