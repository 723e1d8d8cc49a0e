// Resolution and ICC profile from file to file in convert, resize and paint,
// as independent readers see them: ImageMagick's identify and its icc:
// writer for every format, Pillow for PNG and JPEG. The sources are
// committed fixtures that ImageMagick and Pillow wrote (see
// fixtures/formats/make_fixtures.sh) and BMP files built here byte by byte.
// The tests that need a peer are skipped where it is not installed.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "support/bmp_bytes.h"
#include "support/bmp_layout.h"
#include "support/process.h"

using namespace florwash;

namespace {

const std::filesystem::path kFormats = std::filesystem::path(FLORWASH_FIXTURES) / "formats";
const std::filesystem::path kProfile = kFormats / "metadata-a98.icc";
const std::string kIdentify = "/usr/bin/identify";
const std::string kMagick = "/usr/bin/convert";
const std::string kPython = "/usr/bin/python3";

ProcessResult Florwash(const std::vector<std::string>& arguments) { return RunProcess(FLORWASH_CLI_PATH, arguments); }

bool Installed(const std::string& program) { return std::filesystem::exists(program); }

// ImageMagick's reading of a file's resolution, as it prints it: "%x %y
// %[units]". PixelsPerCentimeter values are turned into pixels per metre.
struct MagickResolution {
    double x = 0;
    double y = 0;
    std::string units;
};

MagickResolution ReadMagickResolution(const std::filesystem::path& file) {
    const ProcessResult run = RunProcess(kIdentify, {"-format", "%x %y %[units]", file.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    MagickResolution resolution;
    std::istringstream(run.out) >> resolution.x >> resolution.y >> resolution.units;
    return resolution;
}

// Pixels per metre from ImageMagick's pixels per centimetre.
std::pair<long, long> MagickPelsPerMeter(const std::filesystem::path& file) {
    const MagickResolution resolution = ReadMagickResolution(file);
    EXPECT_EQ(resolution.units, "PixelsPerCentimeter") << file;
    return {std::lround(resolution.x * 100), std::lround(resolution.y * 100)};
}

// The profile ImageMagick finds in a file; empty when it finds none.
Bytes MagickProfile(const std::filesystem::path& file) {
    const ProcessResult run = RunProcess(kMagick, {file.string(), "icc:-"});
    return run.exitCode == 0 ? Bytes(run.out.begin(), run.out.end()) : Bytes{};
}

// Pillow's im.info of a PNG or JPEG file: its dpi turned back into pixels
// per metre, rounded, and whether its icc_profile equals the bytes of
// profile: "3937 4724 same", "none none absent".
std::string PillowMetadata(const std::filesystem::path& file, const std::filesystem::path& profile = kProfile) {
    const ProcessResult run = RunProcess(kPython, {"-c",
                                                   "import sys\n"
                                                   "from PIL import Image\n"
                                                   "info = Image.open(sys.argv[1]).info\n"
                                                   "dpi = info.get('dpi')\n"
                                                   "icc = info.get('icc_profile')\n"
                                                   "expected = open(sys.argv[2], 'rb').read()\n"
                                                   "ppm = [str(round(d / 0.0254)) for d in dpi] if dpi else "
                                                   "['none', 'none']\n"
                                                   "state = 'absent' if not icc else 'same' if icc == expected else "
                                                   "'differs'\n"
                                                   "print(' '.join(ppm + [state]), end='')\n",
                                                   file.string(), profile.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

bool PillowInstalled() { return Installed(kPython) && RunProcess(kPython, {"-c", "import PIL"}).exitCode == 0; }

// A 3 x 2 24-bit BMP file with the given resolution.
Bytes BmpWithResolution(std::int32_t x, std::int32_t y) {
    BmpSpec spec = ValidSpec(3, 2, 24);
    spec.info.biXPelsPerMeter = x;
    spec.info.biYPelsPerMeter = y;
    spec.pixelData.assign(2 * 12, 0x80);
    return Serialize(spec);
}

std::pair<std::uint32_t, std::uint32_t> BmpResolution(const std::filesystem::path& file) {
    const Bytes bytes = ReadBytes(file);
    return {ReadLE(bytes, 38, 4), ReadLE(bytes, 42, 4)};
}

class MetadataTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed(kIdentify) || !Installed(kMagick)) GTEST_SKIP() << "ImageMagick is not installed";
    }
    std::filesystem::path Out(const std::string& name) const { return dir / name; }

    TempDir dir;
};

// The fixtures hold 100 x 120 dots per inch, stored by ImageMagick as 3937 x
// 4724 pixels per metre in BMP and PNG, and as 100 x 120 dots per inch in
// JPEG, and the same 564-byte profile. Every output keeps both, whatever the
// pair of formats.
TEST_F(MetadataTest, ResolutionAndProfileReachEveryFormat) {
    const Bytes profile = ReadBytes(kProfile);
    for (const char* source :
         {"metadata-a98.bmp", "metadata-a98.png", "metadata-a98.jpg", "metadata-a98-3-segments.jpg"}) {
        for (const char* format : {"bmp", "png", "jpg"}) {
            SCOPED_TRACE(std::string(source) + " to " + format);
            const std::filesystem::path out = Out(std::string("out.") + format);
            const ProcessResult run = Florwash({"convert", (kFormats / source).string(), out.string()});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(MagickProfile(out), profile);
            if (std::string(format) == "jpg") {
                const MagickResolution resolution = ReadMagickResolution(out);
                EXPECT_EQ(resolution.units, "PixelsPerInch");
                EXPECT_EQ(resolution.x, 100);
                EXPECT_EQ(resolution.y, 120);
            } else {
                EXPECT_EQ(MagickPelsPerMeter(out), std::pair(3937L, 4724L));
            }
            if (std::string(format) != "bmp" && PillowInstalled()) {
                EXPECT_EQ(PillowMetadata(out), "3937 4724 same");
            }
        }
    }
}

// BMP to PNG to JPEG to BMP. PNG holds any pixels per metre exactly. JPEG
// holds whole dots per inch or per centimetre, one unit for both sides: the
// writer takes dots per centimetre when that is exact, otherwise the unit
// whose value reads back nearer (summed over both sides), where dots per
// inch d read back as d / 0.0254 rounded, so 2835 (72.009 dpi) stores 72 and
// comes back as 2835, while 12345 stores 314 dpi and comes back as 12362.
TEST_F(MetadataTest, ResolutionRoundTripsThroughPngAndJpeg) {
    struct Case {
        std::int32_t x, y;
        const char* jpegUnits;
        double jpegX, jpegY;
        std::uint32_t backX, backY;
    };
    const Case cases[] = {
        {3937, 4724, "PixelsPerInch", 100, 120, 3937, 4724},
        {2835, 2835, "PixelsPerInch", 72, 72, 2835, 2835},
        {5000, 2000, "PixelsPerCentimeter", 50, 20, 5000, 2000},
        // 1001: 10 per cm reads back 1000, 25 per inch 984.
        {1001, 1001, "PixelsPerCentimeter", 10, 10, 1000, 1000},
        // 12345: 123 per cm reads back 12300, 314 per inch 12362.
        {12345, 12345, "PixelsPerInch", 314, 314, 12362, 12362},
        // Per cm 10 and 123 miss by 1 + 45, per inch 25 and 314 by 17 + 17.
        {1001, 12345, "PixelsPerInch", 25, 314, 984, 12362},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.y));
        WriteBytes(Out("a.bmp"), BmpWithResolution(c.x, c.y));
        ASSERT_EQ(Florwash({"convert", Out("a.bmp").string(), Out("b.png").string()}).exitCode, 0);
        EXPECT_EQ(MagickPelsPerMeter(Out("b.png")), std::pair(long{c.x}, long{c.y}));
        ASSERT_EQ(Florwash({"convert", Out("b.png").string(), Out("c.jpg").string()}).exitCode, 0);
        const MagickResolution jpeg = ReadMagickResolution(Out("c.jpg"));
        EXPECT_EQ(jpeg.units, c.jpegUnits);
        EXPECT_EQ(jpeg.x, c.jpegX);
        EXPECT_EQ(jpeg.y, c.jpegY);
        ASSERT_EQ(Florwash({"convert", Out("c.jpg").string(), Out("d.bmp").string()}).exitCode, 0);
        EXPECT_EQ(BmpResolution(Out("d.bmp")), std::pair(c.backX, c.backY));
        // BMP to BMP keeps any value, 2835 too (it used to come out 2834),
        // read by convert and by paint's oil-paint effect alike.
        ASSERT_EQ(Florwash({"convert", Out("a.bmp").string(), Out("e.bmp").string()}).exitCode, 0);
        EXPECT_EQ(BmpResolution(Out("e.bmp")), std::pair(std::uint32_t(c.x), std::uint32_t(c.y)));
        ASSERT_EQ(Florwash({"paint", "--radius", "1", Out("a.bmp").string(), Out("f.bmp").string()}).exitCode, 0);
        EXPECT_EQ(BmpResolution(Out("f.bmp")), std::pair(std::uint32_t(c.x), std::uint32_t(c.y)));
    }
}

// --strip writes neither: no profile anywhere, no pHYs or JFIF density, and
// in a BMP header the default 3780 pixels per metre that a picture without
// resolution gets.
TEST_F(MetadataTest, StripDropsResolutionAndProfile) {
    for (const char* format : {"bmp", "png", "jpg"}) {
        SCOPED_TRACE(format);
        const std::filesystem::path out = Out(std::string("out.") + format);
        const ProcessResult run =
            Florwash({"convert", (kFormats / "metadata-a98.jpg").string(), out.string(), "--strip"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(MagickProfile(out), Bytes{});
        if (std::string(format) == "bmp") {
            EXPECT_EQ(BmpResolution(out), std::pair(3780u, 3780u));
            EXPECT_EQ(ReadLE(ReadBytes(out), 14, 4), 40u);  // a plain info header
        } else {
            EXPECT_EQ(ReadMagickResolution(out).units, "Undefined");
            if (PillowInstalled()) {
                EXPECT_EQ(PillowMetadata(out), "none none absent");
            }
        }
    }
}

// resize and the oil-paint effect keep both; the module's filter (--module)
// writes the module's bytes, so neither. A BMP with a profile read by name for paint
// and from a pipe for convert keeps it too.
TEST_F(MetadataTest, ResizeAndOilPaintKeepThemTheModuleFilterDoesNot) {
    const Bytes profile = ReadBytes(kProfile);
    const std::string bmp = (kFormats / "metadata-a98.bmp").string();
    struct Case {
        std::vector<std::string> arguments;
        bool kept;
    };
    const Case cases[] = {
        {{"resize", (kFormats / "metadata-a98.png").string(), Out("r.png").string(), "--percent", "50"}, true},
        {{"resize", (kFormats / "metadata-a98.jpg").string(), Out("r.bmp").string(), "--width", "20"}, true},
        {{"paint", "--radius", "2", bmp, Out("p.png").string()}, true},
        {{"paint", "--levels", "16", (kFormats / "metadata-a98.jpg").string(), Out("p.jpg").string()}, true},
        {{"paint", bmp, Out("d.png").string()}, true},  // the oil-paint effect by default
        {{"paint", "--module", bmp, Out("m.bmp").string()}, false},
        {{"paint", "--module", (kFormats / "metadata-a98.png").string(), Out("m.png").string()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProcessResult run = Florwash(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::filesystem::path out = c.arguments[0] == "paint" ? c.arguments.back() : c.arguments[2];
        EXPECT_EQ(MagickProfile(out), c.kept ? profile : Bytes{});
        if (!c.kept && out.extension() == ".bmp") {
            EXPECT_EQ(BmpResolution(out), std::pair(3780u, 3780u));
        } else if (!c.kept) {
            EXPECT_EQ(ReadMagickResolution(out).units, "Undefined");
        } else if (out.extension() == ".jpg") {
            const MagickResolution resolution = ReadMagickResolution(out);
            EXPECT_EQ(resolution.x, 100);
            EXPECT_EQ(resolution.y, 120);
        } else {
            EXPECT_EQ(MagickPelsPerMeter(out), std::pair(3937L, 4724L));
        }
    }
    const ProcessResult piped = RunProcess(
        "/bin/sh", {"-c", "\"$1\" convert - \"$3\" < \"$2\"", "sh", FLORWASH_CLI_PATH, bmp, Out("piped.png").string()});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(MagickProfile(Out("piped.png")), profile);
}

// 150000 bytes (the fixture's profile, padded) take three APP2 segments; a
// V5 BMP file built here holds them after its pixels.
TEST_F(MetadataTest, ProfileLongerThanOneJpegSegmentArrivesWhole) {
    Bytes profile = ReadBytes(kProfile);
    for (std::size_t i = profile.size(); i < 150000; ++i) profile.push_back(static_cast<std::uint8_t>(i * 13 % 256));
    // The profile's own size field, big-endian, which libpng checks.
    profile[1] = 150000 >> 16;
    profile[2] = (150000 >> 8) & 0xFF;
    profile[3] = 150000 & 0xFF;
    WriteBytes(Out("long.icc"), profile);
    BmpLayout layout;
    layout.headerSize = 124;
    layout.colorSpace = 0x4D424544;  // PROFILE_EMBEDDED
    layout.width = 3;
    layout.pixelData.assign(12, 0x40);
    Bytes bmp = BuildBmp(layout);
    const std::size_t profileData = bmp.size() - 14;  // counted from the info header
    for (int i = 0; i < 4; ++i) {
        bmp[14 + 112 + i] = static_cast<std::uint8_t>(profileData >> (8 * i));
        bmp[14 + 116 + i] = static_cast<std::uint8_t>(profile.size() >> (8 * i));
    }
    bmp.insert(bmp.end(), profile.begin(), profile.end());
    WriteBytes(Out("long.bmp"), bmp);
    for (const char* name : {"long.jpg", "long.png"}) {
        SCOPED_TRACE(name);
        const ProcessResult run = Florwash({"convert", Out("long.bmp").string(), Out(name).string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(MagickProfile(Out(name)), profile);
        if (PillowInstalled()) {
            EXPECT_EQ(PillowMetadata(Out(name), Out("long.icc")), "2835 2835 same");
        }
    }
}

// A declared alpha and a profile together: the 32-bit V5 header with its
// alpha mask gets the profile too. The source is made here by ImageMagick.
TEST_F(MetadataTest, AlphaAndProfileTogetherInBmp) {
    const std::string source = Out("alpha.png").string();
    ASSERT_EQ(
        RunProcess(kMagick, {(kFormats / "png-truecolour-alpha-8.png").string(), "-profile", kProfile.string(), source})
            .exitCode,
        0);
    const ProcessResult run = Florwash({"convert", source, Out("alpha.bmp").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(MagickProfile(Out("alpha.bmp")), ReadBytes(kProfile));
    const ProcessResult expected = RunProcess(kMagick, {source, "-depth", "8", "rgba:-"});
    const ProcessResult written = RunProcess(kMagick, {Out("alpha.bmp").string(), "-depth", "8", "rgba:-"});
    EXPECT_EQ(written.out, expected.out);
}

// A JPEG whose JFIF segment has no unit takes its resolution from EXIF, as
// cameras write it and ImageMagick reads it: 300 x 240 dots per inch.
TEST_F(MetadataTest, ExifResolutionWhereJfifHasNone) {
    const std::filesystem::path source = kFormats / "metadata-exif-resolution.jpg";
    const MagickResolution stored = ReadMagickResolution(source);
    EXPECT_EQ(stored.units, "PixelsPerInch");
    EXPECT_EQ(stored.x, 300);
    EXPECT_EQ(stored.y, 240);
    ASSERT_EQ(Florwash({"convert", source.string(), Out("e.png").string()}).exitCode, 0);
    EXPECT_EQ(MagickPelsPerMeter(Out("e.png")), std::pair(11811L, 9449L));
}

// EXIF orientation 6 turns the stored picture a quarter: its 100 x 120 dots
// per inch belong to the stored columns and rows, so the upright picture has
// 120 x 100. (ImageMagick's -auto-orient leaves the densities as stored.)
TEST_F(MetadataTest, OrientationTurnsTheResolutionWithThePicture) {
    ASSERT_EQ(Florwash({"convert", (kFormats / "metadata-orientation-6.jpg").string(), Out("o.png").string()}).exitCode,
              0);
    EXPECT_EQ(MagickPelsPerMeter(Out("o.png")), std::pair(4724L, 3937L));
}

}  // namespace
