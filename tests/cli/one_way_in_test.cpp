// The tool's one way in: every command gives the same output, status and
// messages for FILE and for `- < FILE`, over the BMP fixtures, the generated
// suite and damaged files; ReadPictureBytes gives what ReadPicture gives for
// the same bytes; and a damaged file is read only with a warning or as an
// independent reading of it has it, else refused.

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/image_files.h"
#include "formats/png_codec.h"
#include "support/bmp_bytes.h"
#include "support/bmp_layout.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

const std::filesystem::path kFixtures = FLORWASH_FIXTURES;

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    return quoted + "'";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Damaged files, each with the independent reading of its pixels where a
// reader should give one: rows top down, Blue, Green, Red.
struct DamagedFile {
    const char* name;
    Bytes bytes;
    // Empty: the file must be refused or read with a warning.
    std::vector<std::vector<Pixel>> pixels;
};

std::vector<DamagedFile> DamagedFiles() {
    std::vector<DamagedFile> files;
    // 16-bit bit fields 8-8-0: red the high byte, green the low byte, blue 0,
    // as ImageMagick reads it (`convert rgb16-880.bmp rgb:-`).
    BmpLayout fields;
    fields.bits = 16;
    fields.compression = 3;
    fields.width = 2;
    fields.height = 2;
    fields.masks = {0xFF00, 0x00FF, 0, 0};
    fields.pixelData = PackRows({{0xFF00, 0x00FF}, {0x8040, 0x0000}}, 16);
    files.push_back(
        {"rgb16-880", BuildBmp(fields), {{{0, 0, 255, 0}, {0, 255, 0, 0}}, {{0, 0x40, 0x80, 0}, {0, 0, 0, 0}}}});

    BmpLayout indexed;
    indexed.bits = 8;
    indexed.width = 3;
    indexed.height = 2;
    for (int entry = 0; entry < 256; ++entry) {
        indexed.palette.push_back(Pixel{static_cast<std::uint8_t>(entry), 0, 0, 0});
    }
    indexed.pixelData = PackRows({{1, 2, 3}, {4, 5, 6}}, 8);
    BmpLayout offsetZero = indexed;
    offsetZero.pixelOffset = 0;
    files.push_back({"offbits-zero", BuildBmp(offsetZero), {}});
    Bytes sizeZero = BuildBmp(indexed);
    sizeZero[14] = 0;
    files.push_back({"infoheadersize-zero", sizeZero, {}});
    Bytes shortFile = BuildBmp(indexed);
    shortFile.resize(shortFile.size() - 5);
    files.push_back({"shortfile", shortFile, {}});
    Bytes headersOnly = BuildBmp(indexed);
    headersOnly.resize(54 + 1024);
    files.push_back({"no-pixels", headersOnly, {}});
    BmpLayout badWidth = indexed;
    badWidth.width = -3;
    files.push_back({"badwidth", BuildBmp(badWidth), {}});

    // RLE8: a run past its row's end (no end of line), and data cut before
    // the end of the bitmap.
    BmpLayout rle = indexed;
    rle.compression = 1;
    rle.pixelData = {5, 7, 0, 0, 3, 9, 0, 1};
    files.push_back({"rle-past-row", BuildBmp(rle), {}});
    rle.pixelData = {3, 7};
    files.push_back({"rle-cut", BuildBmp(rle), {}});
    rle.pixelData = {3, 7, 0, 0, 3, 9, 0, 1};
    files.push_back({"rle-whole",
                     BuildBmp(rle),
                     {{{9, 0, 0, 0}, {9, 0, 0, 0}, {9, 0, 0, 0}}, {{7, 0, 0, 0}, {7, 0, 0, 0}, {7, 0, 0, 0}}}});
    return files;
}

// One command and the extension of its output ("" for info, which writes
// none).
struct Command {
    const char* name;
    const char* arguments;
    const char* extension;
};

class OneWayIn : public ::testing::Test {
protected:
    TempDir dir;
};

class EveryCommand : public ::testing::TestWithParam<Command> {
protected:
    // The command over path by name and from standard input: the same
    // status, the same messages and output but for the name, the same output
    // file.
    void ExpectSameByNameAndPipe(const std::filesystem::path& path) {
        SCOPED_TRACE(path.string());
        const Command& command = GetParam();
        const std::string extension = command.extension;
        const std::filesystem::path named = dir / ("named" + extension);
        const std::filesystem::path piped = dir / ("piped" + extension);
        std::filesystem::remove(named);
        std::filesystem::remove(piped);
        const std::string run = std::string("\"$1\" ") + command.arguments + " ";
        const ProcessResult byName = RunProcess(
            "/bin/sh",
            {"-c", run + Quoted(path) + (extension.empty() ? "" : " " + Quoted(named)), "sh", FLORWASH_CLI_PATH});
        const ProcessResult byPipe = RunProcess(
            "/bin/sh", {"-c", run + "-" + (extension.empty() ? "" : " " + Quoted(piped)) + " < " + Quoted(path), "sh",
                        FLORWASH_CLI_PATH});
        EXPECT_EQ(byName.exitCode, byPipe.exitCode) << byName.err << byPipe.err;
        EXPECT_EQ(Replaced(byName.err, path.string(), "-"), byPipe.err);
        EXPECT_EQ(Replaced(byName.out, path.string(), "-"), byPipe.out);
        ASSERT_EQ(std::filesystem::exists(named), std::filesystem::exists(piped));
        if (std::filesystem::exists(named)) {
            EXPECT_TRUE(ReadBytes(named) == ReadBytes(piped));
        }
    }

    TempDir dir;
};

TEST_P(EveryCommand, ReadsAFileAndItsPipeAlike) {
    std::vector<std::filesystem::path> files;
    for (const auto& folder : {kFixtures, kFixtures / "suite"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".bmp") files.push_back(entry.path());
        }
    }
    for (const DamagedFile& damaged : DamagedFiles()) {
        files.push_back(dir / (std::string(damaged.name) + ".bmp"));
        WriteBytes(files.back(), damaged.bytes);
    }
    ASSERT_GT(files.size(), 60u);
    for (const auto& file : files) ExpectSameByNameAndPipe(file);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EveryCommand,
    ::testing::Values(Command{"paint", "paint", ".bmp"}, Command{"oil_paint", "paint --radius 1 --levels 16", ".png"},
                      Command{"convert", "convert", ".png"}, Command{"convert8", "convert --depth 8", ".bmp"},
                      Command{"resize", "resize --percent 50", ".bmp"}, Command{"info", "info --json", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The library entry points Python's module calls: the same picture, facts
// and messages from bytes in memory as from the file, for both readings.
TEST_F(OneWayIn, BytesInMemoryReadAsTheFile) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures / "suite")) {
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    }
    for (const DamagedFile& damaged : DamagedFiles()) {
        files.push_back(dir / (std::string(damaged.name) + ".bmp"));
        WriteBytes(files.back(), damaged.bytes);
    }
    files.push_back(kFixtures / "formats" / "png-grey-1.png");
    for (const auto& file : files) {
        for (const bool moduleLoader : {false, true}) {
            SCOPED_TRACE(file.string() + (moduleLoader ? " (module first)" : ""));
            BMPImage fromFile;
            BMPImage fromBytes;
            SourceFacts fileFacts;
            SourceFacts byteFacts;
            const PictureOptions options;
            const auto byName = ReadPicture(file.string(), fromFile, options, moduleLoader, fileFacts);
            const Bytes bytes = ReadBytes(file);
            const auto inMemory = ReadPictureBytes(bytes, file.string(), fromBytes, options, moduleLoader, byteFacts);
            EXPECT_EQ(byName, inMemory);
            EXPECT_EQ(fileFacts.warning, byteFacts.warning);
            EXPECT_EQ(fileFacts.alphaDeclared, byteFacts.alphaDeclared);
            if (!byName) {
                EXPECT_TRUE(SamePixels(fromFile, fromBytes));
            }
        }
    }
}

// A damaged file read without a warning must give the independent reading;
// one without such a reading must be refused or warned about.
TEST_F(OneWayIn, DamagedFilesAreRefusedWarnedOrReadRight) {
    for (const DamagedFile& damaged : DamagedFiles()) {
        SCOPED_TRACE(damaged.name);
        const std::filesystem::path in = dir / (std::string(damaged.name) + ".bmp");
        WriteBytes(in, damaged.bytes);
        const ProcessResult run = RunProcess(FLORWASH_CLI_PATH, {"convert", in.string(), (dir / "out.png").string()});
        const bool warned = run.err.find("warning:") != std::string::npos;
        if (run.exitCode != 0 || warned) {
            EXPECT_TRUE(run.exitCode != 0 || !std::filesystem::exists(dir / "out.png") || warned);
            const ProcessResult strict =
                RunProcess(FLORWASH_CLI_PATH, {"convert", "--strict", in.string(), (dir / "strict.png").string()});
            EXPECT_EQ(strict.exitCode, 1) << strict.err;
            EXPECT_FALSE(std::filesystem::exists(dir / "strict.png"));
            std::filesystem::remove(dir / "out.png");
            continue;
        }
        ASSERT_FALSE(damaged.pixels.empty()) << "read without a warning: " << run.err;
        BMPImage image;
        ASSERT_TRUE(DecodePng(ReadBytes(dir / "out.png"), image).ok());
        ASSERT_EQ(image.Height(), static_cast<std::int32_t>(damaged.pixels.size()));
        for (std::int32_t row = 0; row < image.Height(); ++row) {
            ASSERT_EQ(image.Width(), static_cast<std::int32_t>(damaged.pixels[row].size()));
            for (std::int32_t column = 0; column < image.Width(); ++column) {
                const Pixel have = image.At(column, row);
                const Pixel want = damaged.pixels[row][column];
                EXPECT_LE(
                    std::abs(have.Red - want.Red) + std::abs(have.Green - want.Green) + std::abs(have.Blue - want.Blue),
                    1)
                    << column << ", " << row << ": " << have << " for " << want;
            }
        }
        std::filesystem::remove(dir / "out.png");
    }
}

}  // namespace

namespace {

// --max-pixels lowers (or raises) the limit for one run, before anything is
// allocated; the message names the limit given.
TEST(MaxPixels, RefusesLargerPicturesInEveryFormat) {
    TempDir dir;
    for (const char* name : {"truecolor-24bit.bmp", "formats/png-grey-1.png"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path in = kFixtures / name;
        BMPImage image;
        SourceFacts facts;
        ASSERT_FALSE(ReadPicture(in.string(), image, PictureOptions{}, false, facts));
        const std::int64_t pixels = std::int64_t{image.Width()} * image.Height();
        const std::string out = (dir / "out.bmp").string();
        std::filesystem::remove(out);
        const ProcessResult refused =
            RunProcess(FLORWASH_CLI_PATH, {"convert", "--max-pixels", std::to_string(pixels - 1), in.string(), out});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, "florwash: cannot read '" + in.string() + "': too large: " +
                                   std::to_string(image.Width()) + " \u00d7 " + std::to_string(image.Height()) +
                                   " pixels, the limit is " + std::to_string(pixels - 1) + " pixels\n");
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(RunProcess(FLORWASH_CLI_PATH, {"convert", "--max-pixels", std::to_string(pixels), in.string(), out})
                      .exitCode,
                  0);
    }
    EXPECT_EQ(RunProcess(FLORWASH_CLI_PATH, {"convert", "--max-pixels", "0", "a.bmp", "b.bmp"}).exitCode, 2);
}

// resize holds the picture it makes to the same limit: a 40 x 30 picture
// doubled is 80 x 60 = 4800 pixels, refused under a limit of 4799.
TEST(MaxPixels, ResizeRefusesALargerResult) {
    TempDir dir;
    BMPImage image;
    ASSERT_TRUE(image.SetDimensions(40, 30));
    const std::string in = (dir / "in.bmp").string();
    const std::string out = (dir / "out.bmp").string();
    ASSERT_TRUE(image.Save(in.c_str()));
    const ProcessResult refused =
        RunProcess(FLORWASH_CLI_PATH, {"resize", "--max-pixels", "4799", in, out, "--percent", "200"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("over the limit of 4799 pixels"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(RunProcess(FLORWASH_CLI_PATH, {"resize", "--max-pixels", "4800", in, out, "--percent", "200"}).exitCode,
              0);
}

}  // namespace
