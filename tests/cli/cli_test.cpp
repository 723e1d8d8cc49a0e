// florwash run as a process, as a user runs it.

#include <gtest/gtest.h>

#include <filesystem>

#include "export/bmp_florwash.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

// Runs the built command-line program at FLORWASH_CLI_PATH; the result carries its exit code and
// both output streams as text.
ProcessResult Florwash(const std::vector<std::string>& arguments) { return RunProcess(FLORWASH_CLI_PATH, arguments); }

// Counts newline characters, so a single message ending in a newline counts as 1, and one without
// its newline as 0.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Each test gets its own TempDir, and Path builds names inside it.
class CliTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Depth defaults to 24; the fill seed is always 11, so sources of the same size and depth hold
    // the same pixels.
    void MakeSource(const std::string& name, std::int32_t width, std::int32_t height, std::int32_t depth = 24) {
        BMPImage image;
        ASSERT_TRUE(image.SetDepth(depth));
        ASSERT_TRUE(image.SetDimensions(width, height));
        FillRandom(image, 11);
        ASSERT_TRUE(image.Save(Path(name).c_str()));
    }

    // Starts from a valid 3 by 2, 24-bit file with 24 pixel bytes, each row of 9 bytes padded to
    // 12, and lets forge change the one field the case is about.
    void WriteForged(const std::string& name, void (*forge)(BmpSpec&)) {
        BmpSpec spec = ValidSpec(3, 2, 24);
        spec.pixelData.assign(24, 0);
        forge(spec);
        WriteBytes(dir / name, Serialize(spec));
    }

    TempDir dir;
};

// The CLI's --module output must match, byte for byte, what calling the module directly writes for
// the same source, at 24 and at 32 bits.
TEST_F(CliTest, PaintModuleWritesTheBytesTheModuleWrites) {
    MakeSource("in24.bmp", 31, 19);
    MakeSource("in32.bmp", 12, 40, 32);
    for (const char* name : {"in24.bmp", "in32.bmp"}) {
        SCOPED_TRACE(name);
        const ProcessResult run = Florwash({"paint", "--module", Path(name), Path("cli.bmp")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // BMPFlorwash takes UTF-16 paths, hence u16string; it writes module.bmp for the comparison
        // on the next line.
        EXPECT_EQ(BMPFlorwash((dir / name).u16string().c_str(), (dir / "module.bmp").u16string().c_str()), 999);
        EXPECT_EQ(ReadBytes(dir / "cli.bmp"), ReadBytes(dir / "module.bmp"));
    }
}

TEST_F(CliTest, UnreadableSourceIsNamedWithItsReasonAndNothingIsWritten) {
    WriteBytes(dir / "png.bmp", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10});
    WriteBytes(dir / "gif.bmp", Bytes{'G', 'I', 'F', '8', '9', 'a'});
    // A compression value of 1 on a 24-bit file, and 4 on the next line, change nothing else, so
    // the message alone tells which check refused the file.
    WriteForged("rle.bmp", [](BmpSpec& s) { s.info.biCompression = 1; });
    WriteForged("jpeg.bmp", [](BmpSpec& s) { s.info.biCompression = 4; });
    WriteForged("64-bit.bmp", [](BmpSpec& s) { s.info.biBitCount = 64; });
    // Only the dimensions grow; the pixel data stays at 24 bytes, and the case expects the size
    // check's message.
    WriteForged("huge.bmp", [](BmpSpec& s) {
        s.info.biWidth = 20000;
        s.info.biHeight = 20000;
    });
    WriteBytes(dir / "short.bmp", Bytes{'B', 'M', 0, 0});
    const std::pair<const char*, std::string> cases[] = {
        {"missing.bmp", "cannot be opened"},
        {"png.bmp", "truncated PNG data"},
        {"gif.bmp", "a GIF file"},
        {"rle.bmp", "RLE8 at 24 bits per pixel is invalid"},
        {"jpeg.bmp", "embedded JPEG is not supported"},
        {"64-bit.bmp", "64 bits per pixel is not supported"},
        {"huge.bmp", "too large"},
        {"short.bmp", "truncated header"},
    };
    // For each case: a nonzero exit, exactly one line on stderr naming both the path and the
    // reason, and no output file.
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const ProcessResult run = Florwash({"paint", Path(name), Path("out.bmp")});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(CountLines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(Path(name)), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        // Checked on every pass, as every case writes to the same out.bmp.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    }
}

TEST_F(CliTest, UnwritableDestinationFailsAndKeepsAnEarlierFile) {
    MakeSource("in.bmp", 12, 12);
    // The parent directory does not exist, so the file cannot be created.
    const ProcessResult missingDir = Florwash({"paint", Path("in.bmp"), Path("nowhere/out.bmp")});
    EXPECT_NE(missingDir.exitCode, 0);
    EXPECT_NE(missingDir.err.find("cannot write '" + Path("nowhere/out.bmp") + "'"), std::string::npos)
        << missingDir.err;

    // A directory in the way: the save fails and nothing of ours is left.
    std::filesystem::create_directory(dir / "taken.bmp");
    // taken.bmp is a directory, so saving under that name must fail.
    const ProcessResult taken = Florwash({"paint", Path("in.bmp"), Path("taken.bmp")});
    EXPECT_NE(taken.exitCode, 0);
    EXPECT_EQ(CountLines(taken.err), 1) << taken.err;
    std::size_t entries = 0;
    // Counts what is left in the directory; anything the failed save left behind would raise the
    // count above 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 2u);  // in.bmp and the directory, no temporary file
}

TEST_F(CliTest, HelpAndVersion) {
    const ProcessResult help = Florwash({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("paint"), std::string::npos);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
    const ProcessResult version = Florwash({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "florwash 1.0.0.1\nmodule PelwickBMPFlorwash 1.0.0.1\n");
}

TEST_F(CliTest, ExitStatusTwoForUsageErrorsAndOneForFiles) {
    MakeSource("in.bmp", 4, 4);
    const std::string in = Path("in.bmp");
    const std::string out = Path("out.bmp");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Usage errors exit 2 and an unreadable file exits 1; the last case also fixes the wording,
    // with the path in quotes.
    const Case cases[] = {
        {{}, 2, "florwash needs a command"},
        {{"bogus"}, 2, "unknown command 'bogus'"},
        {{"--verbose"}, 2, "unknown option '--verbose'"},
        {{"paint", "--verbose", in, out}, 2, "unknown option '--verbose'"},
        {{"convert", in, out, "--depth", "24", "--grayscale"}, 2, "--grayscale needs an indexed output"},
        {{"paint", Path("missing.bmp"), out}, 1, "cannot read '" + Path("missing.bmp") + "': cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult run = Florwash(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(CountLines(run.err), 1) << run.err;
        // rfind from position 0 can match only at the start, so stderr must begin with the
        // program's name.
        EXPECT_EQ(run.err.rfind("florwash: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    }
}

TEST_F(CliTest, DirectoryAsInputIsNamedAsOne) {
    std::filesystem::create_directory(dir / "folder.bmp");
    const std::string folder = Path("folder.bmp");
    const std::vector<std::string> commands[] = {
        {"paint", folder, Path("out.bmp")},
        {"convert", folder, Path("out.bmp"), "--depth", "8"},
        {"resize", folder, Path("out.bmp"), "--percent", "50"},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        const ProcessResult run = Florwash(arguments);
        EXPECT_EQ(run.exitCode, 1);
        // The whole stderr text is compared: one line with the quoted path and "is a directory",
        // for each of the three commands.
        EXPECT_EQ(run.err, "florwash: cannot read '" + folder + "': is a directory\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    }
    // info writes its report, the failure included, on stdout and still exits 1.
    const ProcessResult info = Florwash({"info", folder});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.out, folder + "\n  reads            no: is a directory\n");
}

}  // namespace

namespace {

TEST_F(CliTest, ConvertWritesEveryDepthWithItsLayout) {
    MakeSource("in.bmp", 7, 3);
    // Expected pixel offsets: 54 is the 14-byte file header plus the 40-byte info header; 1, 4 and
    // 8 bits add 2, 16 and 256 four-byte palette entries, giving 62, 118 and 1078; 16 bits leaves
    // 12 bytes more, 66.
    const std::pair<const char*, std::uint32_t> depths[] = {{"1", 62},  {"4", 118}, {"8", 1078},
                                                            {"16", 66}, {"24", 54}, {"32", 54}};
    for (const auto& [depth, offBits] : depths) {
        SCOPED_TRACE(depth);
        const ProcessResult run = Florwash({"convert", Path("in.bmp"), Path("out.bmp"), "--depth", depth});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Bytes file = ReadBytes(dir / "out.bmp");
        // Offsets 28, 10 and 2 hold the bits per pixel, the pixel offset and the file size; the
        // last must equal the bytes actually written.
        EXPECT_EQ(ReadLE(file, 28, 2), static_cast<std::uint32_t>(std::stoi(depth)));
        EXPECT_EQ(ReadLE(file, 10, 4), offBits);
        EXPECT_EQ(ReadLE(file, 2, 4), file.size());
    }
    EXPECT_NE(Florwash({"convert", Path("in.bmp"), Path("out.bmp"), "--depth", "2"}).exitCode, 0);
    const ProcessResult missing = Florwash({"convert", Path("nope.bmp"), Path("out.bmp"), "--depth", "8"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("cannot be opened"), std::string::npos) << missing.err;
}

// A 4-bit source with one palette entry set, converted once at its own depth and once to 8 bits
// with the standard palette.
TEST_F(CliTest, ConvertKeepsTheSourcePaletteOnlyAtTheSameDepth) {
    BMPImage source;
    ASSERT_TRUE(source.SetDepth(4));
    ASSERT_TRUE(source.SetDimensions(2, 1));
    // Entry 3 and pixel (0, 0) get the same colour, so the pixel reads back as that colour in the
    // 4-bit output only if the entry survives.
    ASSERT_TRUE(source.SetPaletteColor(3, Pixel{1, 2, 3, 0}));
    source.At(0, 0) = Pixel{1, 2, 3, 0};
    ASSERT_TRUE(source.Save(Path("in.bmp").c_str()));

    ASSERT_EQ(Florwash({"convert", Path("in.bmp"), Path("same.bmp"), "--depth", "4"}).exitCode, 0);
    BMPImage same;
    ASSERT_TRUE(same.Load(Path("same.bmp").c_str()));
    EXPECT_EQ(same.PaletteColor(3), (Pixel{1, 2, 3, 0}));
    EXPECT_EQ(same.At(0, 0), (Pixel{1, 2, 3, 0}));

    ASSERT_EQ(
        Florwash({"convert", Path("in.bmp"), Path("eight.bmp"), "--depth", "8", "--palette", "standard"}).exitCode, 0);
    BMPImage eight;
    ASSERT_TRUE(eight.Load(Path("eight.bmp").c_str()));
    // With the standard 8-bit palette, entry 3 holds the standard colour, not the source's.
    EXPECT_EQ(eight.PaletteColor(3), (Pixel{0, 128, 128, 0}));  // the standard 8-bit entry
}

}  // namespace

namespace {

// Pixels of a 24-bit file, and their greys as ImageMagick computes them with
// BT.601 weights; tests/fixtures/make_fixtures.sh makes both.
constexpr const char* kLumaSource = FLORWASH_FIXTURES "/luma-source.bmp";
constexpr const char* kLumaGrey = FLORWASH_FIXTURES "/luma-source.gray";

TEST_F(CliTest, ConvertGrayscaleMapsEachPixelsLumaOntoTheGreyRamp) {
    BMPImage source;
    ASSERT_TRUE(source.SetDimensions(4, 1));
    // Pixel fields run Blue, Green, Red, Alpha, so this one is pure red.
    source.At(0, 0) = Pixel{0, 0, 255, 0};  // red
    source.At(1, 0) = Pixel{0, 255, 0, 0};  // green
    source.At(2, 0) = Pixel{255, 0, 0, 0};  // blue
    source.At(3, 0) = Pixel{60, 100, 200, 0};
    ASSERT_TRUE(source.Save(Path("in.bmp").c_str()));
    // Greys by BT.601 weights, rounded: red 255 × 0.299 = 76.2 gives 76, green 149.7 gives 150,
    // blue 29.1 gives 29, and 200 × 0.299 + 100 × 0.587 + 60 × 0.114 = 125.3 gives 125; at 4 bits
    // each goes to the nearest multiple of 17, as 76 / 17 ≈ 4.47 gives 68.
    const std::pair<const char*, std::vector<int>> depths[] = {{"8", {76, 150, 29, 125}}, {"4", {68, 153, 34, 119}}};
    for (const auto& [depth, greys] : depths) {
        SCOPED_TRACE(depth);
        const ProcessResult run =
            Florwash({"convert", Path("in.bmp"), Path("grey.bmp"), "--depth", depth, "--grayscale"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        BMPImage grey;
        ASSERT_TRUE(grey.Load(Path("grey.bmp").c_str()));
        for (std::int32_t column = 0; column < 4; ++column) {
            const auto level = static_cast<std::uint8_t>(greys[static_cast<std::size_t>(column)]);
            // Each grey reads back with equal Red, Green and Blue and Alpha 0.
            EXPECT_EQ(grey.At(column, 0), (Pixel{level, level, level, 0})) << column;
        }
    }

    // Against ImageMagick, which computes in floating point at 16 bits and
    // may round a level the other way.
    const ProcessResult run = Florwash({"convert", kLumaSource, Path("grey.bmp"), "--depth", "8", "--grayscale"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    BMPImage grey;
    ASSERT_TRUE(grey.Load(Path("grey.bmp").c_str()));
    const Bytes want = ReadBytes(kLumaGrey);
    // One grey byte per pixel, row 0 first; checking the count first keeps the indexing in the
    // loop inside the fixture.
    ASSERT_EQ(want.size(), static_cast<std::size_t>(grey.Width()) * static_cast<std::size_t>(grey.Height()));
    for (std::int32_t row = 0; row < grey.Height(); ++row) {
        for (std::int32_t column = 0; column < grey.Width(); ++column) {
            const Pixel have = grey.At(column, row);
            const int level = want[static_cast<std::size_t>(row * grey.Width() + column)];
            // A difference of 1 per channel is allowed, for ImageMagick's rounding.
            EXPECT_LE(std::abs(have.Red - level), 1) << column << ", " << row;
            EXPECT_LE(std::abs(have.Green - level), 1) << column << ", " << row;
            EXPECT_LE(std::abs(have.Blue - level), 1) << column << ", " << row;
        }
    }
}

}  // namespace
