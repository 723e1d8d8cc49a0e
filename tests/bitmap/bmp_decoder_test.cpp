// DecodeBMP, InspectBMP and ReadBMP on files built byte by byte: every header
// kind, top-down rows, the depths Load lacks, RLE with each escape, bit
// fields of many widths, refusals, and pixel data that ends early.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "bitmap/image_limits.h"
#include "support/bmp_layout.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

constexpr Pixel kBlack{0, 0, 0, 0};
constexpr Pixel kRed{0, 0, 255, 0};
constexpr Pixel kGreen{0, 255, 0, 0};
constexpr Pixel kBlue{255, 0, 0, 0};
constexpr Pixel kGray{128, 128, 128, 7};  // Alpha 7: the entry's fourth byte is kept

using Picture = std::vector<std::vector<Pixel>>;  // top row first

Picture PictureOf(const BMPImage& image) {
    Picture picture;
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        picture.emplace_back(image.Row(row), image.Row(row) + image.Width());
    }
    return picture;
}

// The picture the indices give through palette, top row first.
Picture Paint(const std::vector<std::vector<std::uint32_t>>& indices, const std::vector<Pixel>& palette) {
    Picture picture;
    for (const auto& row : indices) {
        picture.emplace_back();
        for (std::uint32_t index : row) picture.back().push_back(index < palette.size() ? palette[index] : kBlack);
    }
    return picture;
}

DecodeStatus Decode(const Bytes& file, BMPImage& image, DecodeOptions options = {}) {
    return DecodeBMP(file, image, options);
}

const std::vector<Pixel> kFour = {kGreen, kRed, kBlue, kGray};
const std::vector<std::vector<std::uint32_t>> kIndices = {{0, 1, 2}, {3, 0, 1}};

// An 8-bit 3 x 2 picture under each header kind.
struct HeaderCase {
    std::uint32_t size;
    BmpHeaderKind kind;
};

class HeaderKinds : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderKinds, DecodeTheSamePicture) {
    BmpLayout layout;
    layout.headerSize = GetParam().size;
    layout.width = 3;
    layout.height = 2;
    layout.bits = 8;
    layout.colorsUsed = 4;
    layout.palette = kFour;
    layout.pixelData = PackRows(kIndices, 8);
    BMPImage image;
    const DecodeStatus status = Decode(BuildBmp(layout), image);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(status.headerKind, GetParam().kind);
    EXPECT_EQ(image.Depth(), 8);
    const bool core = GetParam().kind == BmpHeaderKind::Os2Core;
    Picture want = Paint(kIndices, kFour);
    // OS/2 1.x entries have three bytes: no Alpha.
    if (core) want[1][0].Alpha = 0;
    EXPECT_EQ(PictureOf(image), want);
    EXPECT_EQ(image.PaletteColor(4), kBlack);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, HeaderKinds,
                         ::testing::Values(HeaderCase{12, BmpHeaderKind::Os2Core}, HeaderCase{16, BmpHeaderKind::Os2V2},
                                           HeaderCase{40, BmpHeaderKind::Info}, HeaderCase{52, BmpHeaderKind::InfoV2},
                                           HeaderCase{56, BmpHeaderKind::InfoV3}, HeaderCase{64, BmpHeaderKind::Os2V2},
                                           HeaderCase{108, BmpHeaderKind::V4}, HeaderCase{124, BmpHeaderKind::V5}));

TEST(DecodeBMP, TopDownRowsGiveTheSamePicture) {
    BmpLayout layout;
    layout.width = 2;
    layout.height = 3;
    const std::vector<std::vector<std::uint32_t>> rows = {{0x0000FF, 0x00FF00}, {0xFF0000, 0x808080}, {0, 0xFFFFFF}};
    layout.pixelData = PackRows(rows, 24);
    BMPImage bottomUp;
    ASSERT_TRUE(Decode(BuildBmp(layout), bottomUp).ok());
    layout.height = -3;
    layout.pixelData = PackRows({rows.rbegin(), rows.rend()}, 24);
    BMPImage topDown;
    const Bytes file = BuildBmp(layout);
    ASSERT_TRUE(Decode(file, topDown).ok());
    EXPECT_TRUE(InspectBMP(file).description.topDown);
    EXPECT_TRUE(SamePixels(topDown, bottomUp));
    EXPECT_EQ(topDown.At(0, 0), (Pixel{0xFF, 0, 0, 0}));
    EXPECT_EQ(topDown.At(1, 2), (Pixel{0xFF, 0xFF, 0xFF, 0}));
}

// 1, 2 and 4 bits with a row of 5 pixels (a partly used byte), and an index
// beyond a palette of 3 entries, which draws black.
TEST(DecodeBMP, PackedIndicesOfEachDepth) {
    for (std::uint16_t bits : {1, 2, 4}) {
        SCOPED_TRACE(bits);
        const std::uint32_t top = (1u << bits) - 1;
        const std::vector<std::vector<std::uint32_t>> indices = {{0, 1, top, 0, top}, {top, 1, 0, 1, 1}};
        BmpLayout layout;
        layout.width = 5;
        layout.height = 2;
        layout.bits = bits;
        layout.palette = {kGreen, kRed, kGray};
        layout.colorsUsed = bits == 1 ? 2 : 3;
        layout.palette.resize(layout.colorsUsed);
        layout.pixelData = PackRows(indices, bits);
        BMPImage image;
        ASSERT_TRUE(Decode(BuildBmp(layout), image).ok());
        EXPECT_EQ(image.Depth(), bits == 2 ? 8 : bits);
        EXPECT_EQ(PictureOf(image), Paint(indices, layout.palette));
    }
}

// RLE: a run longer than its row is cut; an absolute run (padded for RLE8);
// end of line; a delta over a row and a half; end of bitmap. Every pixel
// passed over is palette entry 0 (green).
struct RleCase {
    const char* name;
    std::uint16_t bits;
    Bytes data;
    std::vector<std::vector<std::uint32_t>> indices;
};

class RleEscapes : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleEscapes, DecodeEveryEscape) {
    BmpLayout layout;
    layout.width = 4;
    layout.height = 4;
    layout.bits = GetParam().bits;
    layout.compression = GetParam().bits == 8 ? 1 : 2;
    layout.palette = kFour;
    layout.colorsUsed = 4;
    layout.pixelData = GetParam().data;
    BMPImage image;
    const DecodeStatus status = Decode(BuildBmp(layout), image);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_FALSE(status.truncated());
    EXPECT_EQ(image.Depth(), GetParam().bits);
    EXPECT_EQ(PictureOf(image), Paint(GetParam().indices, kFour));
}

INSTANTIATE_TEST_SUITE_P(Rle, RleEscapes,
                         ::testing::Values(RleCase{"rle8",
                                                   8,
                                                   {6, 1, 0, 0,  // bottom row: 6 x index 1, cut at 4; end of line
                                                    0, 3, 2, 3,
                                                    2, 0, 0, 0,   // absolute 2, 3, 2 and its pad; end of line
                                                    0, 2, 2, 1,   // delta: 2 right, 1 up
                                                    1, 3, 0, 1},  // one 3; end of bitmap
                                                   {{0, 0, 3, 0}, {0, 0, 0, 0}, {2, 3, 2, 0}, {1, 1, 1, 1}}},
                                           RleCase{"rle4",
                                                   4,
                                                   {6, 0x12, 0, 0,           // 1, 2 alternating, cut at 4
                                                    0, 3, 0x23, 0x20, 0, 0,  // absolute 2, 3, 2 in two bytes
                                                    0, 2, 2, 1, 1, 0x30, 0, 1},
                                                   {{0, 0, 3, 0}, {0, 0, 0, 0}, {2, 3, 2, 0}, {1, 2, 1, 2}}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DecodeBMP, RleDataEndingEarlyLeavesTheRestWhiteAndCountsIt) {
    BmpLayout layout;
    layout.width = 10;
    layout.height = 4;
    layout.bits = 8;
    layout.compression = 1;
    layout.palette = kFour;
    layout.pixelData = {10, 1, 0, 0, 2, 2, 0, 5, 3};  // an absolute run of 5 cut after its first pixel
    const Bytes file = BuildBmp(layout);
    BMPImage image;
    const DecodeStatus status = Decode(file, image);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.missingPixels, 40 - 13);
    EXPECT_EQ(status.missingRows, 3);
    EXPECT_NE(status.Describe().find("27 pixels missing"), std::string::npos) << status.Describe();
    Picture want(4, std::vector<Pixel>(10, kWhite));
    want[2][0] = want[2][1] = kBlue;
    want[2][2] = kGray;
    want[3].assign(10, kRed);
    EXPECT_EQ(PictureOf(image), want);
    EXPECT_EQ(Decode(file, image, {.refuseTruncated = true}).error, DecodeError::TruncatedPixels);
}

// One pixel of bit fields: masks, the stored word, the colour and whether
// alpha is declared.
struct BitFieldCase {
    const char* name;
    std::uint16_t bits;
    std::uint32_t compression;
    std::uint32_t headerSize;
    BitMasks masks;
    std::uint32_t word;
    Pixel want;
};

class BitFields : public ::testing::TestWithParam<BitFieldCase> {};

TEST_P(BitFields, ScaleEachChannelWithRounding) {
    const BitFieldCase& c = GetParam();
    BmpLayout layout;
    layout.headerSize = c.headerSize;
    layout.bits = c.bits;
    layout.compression = c.compression;
    layout.masks = c.masks;
    layout.pixelData = PackRows({{c.word}}, c.bits);
    BMPImage image;
    const DecodeStatus status = Decode(BuildBmp(layout), image);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(image.Depth(), c.bits);
    EXPECT_EQ(image.At(0, 0), c.want);
    EXPECT_EQ(status.alphaDeclared, c.compression != 0 && c.masks.alpha != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, BitFields,
    ::testing::Values(
        // 16-bit BI_RGB is 5-5-5: 31 is 255, 16 is 131.6, rounded to 132.
        BitFieldCase{"rgb555", 16, 0, 40, {}, 0x7C00 | 16 << 5 | 31, {255, 132, 255, 0}},
        BitFieldCase{"rgb565", 16, 3, 40, {0xF800, 0x07E0, 0x001F, 0}, 0xFFFF & (31 << 11 | 32 << 5), {0, 130, 255, 0}},
        BitFieldCase{"rgb231", 16, 3, 40, {0x0030, 0x000E, 0x0001, 0}, 0x24, {0, 73, 170, 0}},
        BitFieldCase{"rgb3103", 16, 3, 40, {0xE000, 0x1FF8, 0x0007, 0}, 7 << 13 | 1023 << 3 | 1, {36, 255, 255, 0}},
        BitFieldCase{"argb4444", 16, 6, 40, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x8F40, {0, 68, 255, 136}},
        BitFieldCase{"argb1555", 16, 3, 56, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0x801F, {255, 0, 0, 255}},
        BitFieldCase{"a2r10g10b10",
                     32,
                     3,
                     124,
                     {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
                     1u << 30 | 1023u << 20 | 512u << 10,
                     {0, 128, 255, 85}},
        BitFieldCase{"argb8888",
                     32,
                     3,
                     108,
                     {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                     0x80FF4020,
                     {0x20, 0x40, 0xFF, 0x80}},
        BitFieldCase{
            "rgb888masked", 32, 3, 40, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, 0x12345678, {0x78, 0x56, 0x34, 0}},
        BitFieldCase{
            "r7g18b7", 32, 3, 52, {0xFE000000, 0x01FFFF80, 0x0000007F, 0}, 0x01FFFF80 | 1u << 25, {0, 255, 2, 0}},
        // A mask of 0 gives its channel 0, as ImageMagick reads it.
        BitFieldCase{"r8g8b0", 16, 3, 40, {0xFF00, 0x00FF, 0, 0}, 0x80FF, {0, 255, 128, 0}},
        BitFieldCase{"nogreen", 32, 3, 56, {0xFF0000, 0, 0xFF, 0}, 0x12345678, {0x78, 0, 0x34, 0}},
        // 32-bit BI_RGB: the fourth byte is Alpha, as Load keeps it, and not declared.
        BitFieldCase{"rgb32", 32, 0, 40, {}, 0x12345678, {0x78, 0x56, 0x34, 0x12}}),
    [](const auto& test) { return std::string(test.param.name); });

// Files refused, each with the feature named.
struct RefusalCase {
    const char* name;
    BmpLayout layout;
    DecodeError error;
    const char* phrase;
};

BmpLayout With(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression, BitMasks masks = {}) {
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.bits = bits;
    layout.compression = compression;
    layout.masks = masks;
    layout.pixelData.assign(8, 0);
    return layout;
}

BmpLayout Sized(std::int32_t width, std::int32_t height, BmpLayout layout) {
    layout.width = width;
    layout.height = height;
    return layout;
}

BmpLayout At(std::uint32_t offset, BmpLayout layout) {
    layout.pixelOffset = offset;
    return layout;
}

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameTheFeatureAndKeepTheImage) {
    BMPImage image;
    ASSERT_TRUE(image.SetDimensions(2, 3));
    const Bytes file = BuildBmp(GetParam().layout);
    const DecodeStatus status = Decode(file, image);
    EXPECT_EQ(status.error, GetParam().error);
    EXPECT_EQ(status.Describe(), GetParam().phrase);
    EXPECT_EQ(InspectBMP(file).status.error, GetParam().error);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, Refusals,
    ::testing::Values(
        RefusalCase{"jpeg", With(40, 0, 4), DecodeError::UnsupportedCompression, "embedded JPEG is not supported"},
        RefusalCase{"png", With(124, 0, 5), DecodeError::UnsupportedCompression, "embedded PNG is not supported"},
        RefusalCase{"huffman", With(64, 1, 3), DecodeError::UnsupportedCompression, "OS/2 Huffman is not supported"},
        RefusalCase{"rle24", With(64, 24, 4), DecodeError::UnsupportedCompression, "RLE24 is not supported"},
        RefusalCase{"unknown", With(40, 24, 9), DecodeError::UnsupportedCompression, "unknown compression 9"},
        RefusalCase{"bits64", With(40, 64, 0), DecodeError::UnsupportedBitDepth, "64 bits per pixel is not supported"},
        RefusalCase{"rle8at4", With(40, 4, 1), DecodeError::CompressionDepthMismatch,
                    "RLE8 at 4 bits per pixel is invalid"},
        RefusalCase{"fields24", With(40, 24, 3), DecodeError::CompressionDepthMismatch,
                    "bit fields at 24 bits per pixel is invalid"},
        RefusalCase{"topdownrle", Sized(1, -1, With(40, 8, 1)), DecodeError::TopDownRle, "top-down RLE is invalid"},
        RefusalCase{"zerowidth", Sized(0, 1, With(40, 24, 0)), DecodeError::BadDimensions, "bad dimensions 0 × 1"},
        RefusalCase{"toolarge", Sized(1 << 15, 1 << 15, With(40, 24, 0)), DecodeError::TooLarge,
                    "too large: 32768 × 32768 pixels, the limit is 268435456 pixels"},
        RefusalCase{"overlap", With(40, 16, 3, {0xF800, 0x0FE0, 0x001F, 0}), DecodeError::OverlappingMasks,
                    "bit masks overlap"},
        RefusalCase{"gap", With(40, 32, 3, {0xFF0000, 0xF0F0, 0xFF, 0}), DecodeError::NonContiguousMask,
                    "bit mask not contiguous"},
        RefusalCase{"outside", With(40, 16, 3, {0xF0000, 0x7E0, 0x1F, 0}), DecodeError::MaskOutsidePixel,
                    "bit mask wider than 16 bits per pixel"},
        RefusalCase{"offset", At(20, With(40, 24, 0)), DecodeError::BadPixelOffset,
                    "pixel data offset (bfOffBits) 20 lies inside the headers"},
        RefusalCase{"headersize", With(100, 24, 0), DecodeError::UnknownHeaderSize,
                    "unknown info header size (biSize) 100"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DecodeBMP, ShortFilesAreNotBmpOrTruncated) {
    BmpLayout layout;
    layout.headerSize = 124;
    layout.bits = 32;
    layout.compression = 3;
    layout.masks = {0xFF0000, 0xFF00, 0xFF, 0};
    const Bytes file = BuildBmp(layout);
    BMPImage image;
    for (std::size_t length = 0; length < 14 + 124; ++length) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(Decode(cut, image).error, length < 2 ? DecodeError::NotBmp : DecodeError::TruncatedHeader) << length;
    }
    EXPECT_EQ(Decode(Bytes{'B', 'A', 0, 0}, image).error, DecodeError::NotBmp);
}

// Uncompressed rows: a row counts once its pixel bytes are there (its padding
// may be missing); the rows missing are white.
TEST(DecodeBMP, RowsEndingEarlyAreWhiteAndCounted) {
    BmpLayout layout;
    layout.width = 3;
    layout.height = 4;  // rows of 9 pixel bytes and 3 pad bytes
    layout.pixelData = PackRows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, 24);
    const Bytes full = BuildBmp(layout);
    for (auto [cut, missing] : {std::pair{0, 0}, {3, 0}, {4, 1}, {15, 1}, {16, 2}, {39, 3}, {40, 4}}) {
        SCOPED_TRACE(cut);
        const Bytes file(full.begin(), full.end() - cut);
        BMPImage image;
        const DecodeStatus status = Decode(file, image);
        ASSERT_TRUE(status.ok());
        EXPECT_EQ(status.missingRows, missing);
        EXPECT_EQ(status.missingPixels, 3 * missing);
        EXPECT_EQ(InspectBMP(file).status.missingRows, missing);
        for (std::int32_t row = 0; row < 4; ++row) {
            EXPECT_EQ(image.At(0, row),
                      row < missing ? kWhite : (Pixel{static_cast<std::uint8_t>(1 + 3 * row), 0, 0, 0}));
        }
        // From a stream, where the rows are decoded as they arrive, alike.
        std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(file.data()), file.size(), "rb");
        ASSERT_NE(stream, nullptr);
        BMPImage streamed;
        EXPECT_EQ(ReadBMP(stream, streamed).missingRows, missing);
        std::fclose(stream);
        EXPECT_TRUE(SamePixels(streamed, image));
        EXPECT_EQ(Decode(file, image, {.refuseTruncated = true}).ok(), missing == 0);
    }
    // Without a byte of pixel data the file is refused before anything is
    // allocated, unless asked for the white picture Load gives.
    const Bytes headersOnly(full.begin(), full.end() - 48);
    BMPImage image;
    EXPECT_EQ(Decode(headersOnly, image).error, DecodeError::NoPixelData);
    EXPECT_EQ(Decode(headersOnly, image).Describe(), "no pixel data");
    EXPECT_EQ(image.Width(), 1);
    ASSERT_TRUE(Decode(headersOnly, image, {.refuseNoPixelData = false}).ok());
    EXPECT_EQ(image.At(2, 0), kWhite);
    EXPECT_EQ(image.At(0, 3), kWhite);
}

TEST(InspectBMP, DescribesTheHeaders) {
    BmpLayout layout;
    layout.headerSize = 124;
    layout.width = 16000;
    layout.height = -16000;
    layout.bits = 8;
    layout.colorsUsed = 10;
    layout.palette.assign(10, kRed);
    layout.colorSpace = 0x4D424544;  // 'MBED'
    layout.xPelsPerMeter = 3780;
    layout.yPelsPerMeter = 1000;
    Bytes file = BuildBmp(layout);
    file.resize(file.size() + 5);
    const BmpInspection inspection = InspectBMP(file);
    const BmpDescription& d = inspection.description;
    ASSERT_TRUE(inspection.status.ok()) << inspection.status.Describe();
    EXPECT_EQ(d.headerKind, BmpHeaderKind::V5);
    EXPECT_EQ(d.width, 16000);
    EXPECT_EQ(d.height, 16000);
    EXPECT_TRUE(d.topDown);
    EXPECT_EQ(d.compressionName, "none");
    EXPECT_EQ(d.paletteEntries, 10);
    EXPECT_EQ(d.paletteOffset, 14u + 124u);
    EXPECT_EQ(d.iccProfile, IccProfile::Embedded);
    EXPECT_EQ(d.xPelsPerMeter, 3780);
    EXPECT_EQ(d.yPelsPerMeter, 1000);
    EXPECT_EQ(d.fileSizeField, file.size() - 5);
    EXPECT_EQ(d.fileSize, file.size());
    EXPECT_EQ(inspection.status.missingRows, 16000);

    // The palette: biClrUsed over 2^depth is capped, and so is what does not
    // fit before the pixel data.
    layout.height = 1;
    layout.width = 1;
    layout.colorSpace = 0x4C494E4B;  // 'LINK'
    layout.colorsUsed = 300;
    layout.palette.assign(256, kRed);
    EXPECT_EQ(InspectBMP(BuildBmp(layout)).description.iccProfile, IccProfile::Linked);
    EXPECT_EQ(InspectBMP(BuildBmp(layout)).description.paletteEntries, 256);
    layout.pixelOffset = 14 + 124 + 4 * 5 + 2;
    EXPECT_EQ(InspectBMP(BuildBmp(layout)).description.paletteEntries, 5);
}

// The stream reader on a pipe that never ends: it reads what the headers
// allow and decodes the same image as DecodeBMP.
// The image gets the header's pixels per metre as stored, not rounded
// through whole dots per inch (2835 would become 2834, 3937 3897).
TEST(DecodeBMP, KeepsTheResolutionExactly) {
    for (const auto& [x, y] : {std::pair{2835, 2835}, {3937, 4724}, {1, 39}, {0, 0}, {-3780, 12345}}) {
        SCOPED_TRACE(x);
        BmpLayout layout;
        layout.xPelsPerMeter = x;
        layout.yPelsPerMeter = y;
        layout.pixelData.assign(4, 0);
        BMPImage image;
        ASSERT_TRUE(Decode(BuildBmp(layout), image).ok());
        EXPECT_EQ(image.XPelsPerMeter(), x);
        EXPECT_EQ(image.YPelsPerMeter(), y);
    }
}

TEST(ReadBMP, ReadsOnlyWhatThePixelsNeedFromAnEndlessPipe) {
    TempDir dir;
    BmpLayout rle;
    rle.width = 3;
    rle.height = 2;
    rle.bits = 8;
    rle.compression = 1;
    rle.palette = kFour;
    rle.pixelData = {2, 1, 0, 0, 3, 2, 0, 1};  // then endless zero bytes
    BmpLayout rows;
    rows.width = 3;
    rows.height = 2;
    rows.pixelOffset = 5000;  // a gap longer than the headers the reader takes first
    rows.pixelData = PackRows({{1, 2, 3}, {4, 5, 6}}, 24);
    for (const BmpLayout& layout : {rle, rows}) {
        const Bytes file = BuildBmp(layout);
        WriteBytes(dir / "in.bmp", file);
        BMPImage fromMemory;
        ASSERT_TRUE(Decode(file, fromMemory).ok());
        std::FILE* pipe = popen(("cat '" + (dir / "in.bmp").string() + "' /dev/zero").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        BMPImage fromPipe;
        const DecodeStatus status = ReadBMP(pipe, fromPipe);
        pclose(pipe);
        ASSERT_TRUE(status.ok()) << status.Describe();
        EXPECT_TRUE(SamePixels(fromPipe, fromMemory));
        BMPImage fromFile;
        ASSERT_TRUE(ReadBMPFile((dir / "in.bmp").c_str(), fromFile).ok());
        EXPECT_TRUE(SamePixels(fromFile, fromMemory));
    }
    BMPImage image;
    EXPECT_EQ(ReadBMPFile((dir / "missing.bmp").c_str(), image).error, DecodeError::CannotOpen);
}

}  // namespace

namespace {

::testing::AssertionResult SameDepthAndPalette(const BMPImage& decoded, const BMPImage& loaded) {
    if (decoded.Depth() != loaded.Depth()) {
        return ::testing::AssertionFailure() << "depth " << decoded.Depth() << ", Load " << loaded.Depth();
    }
    for (std::int32_t index = 0; index < 256; ++index) {
        if (!(decoded.PaletteColor(index) == loaded.PaletteColor(index))) {
            return ::testing::AssertionFailure() << "palette entry " << index;
        }
    }
    return ::testing::AssertionSuccess();
}

// Load and DecodeBMP on one file, which both must accept with the same result.
void ExpectSameAsLoad(const std::filesystem::path& path) {
    SCOPED_TRACE(path.string());
    BMPImage loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    BMPImage decoded;
    const DecodeStatus status = DecodeBMP(ReadBytes(path), decoded);
    ASSERT_TRUE(status.ok() && !status.truncated()) << status.Describe();
    EXPECT_TRUE(SameDepthAndPalette(decoded, loaded));
    EXPECT_TRUE(SamePixels(decoded, loaded));
}

}  // namespace

// Where Load reads a file (uncompressed, bottom-up, every row present) and
// defines its pixels as this reader does (not 16 bits, whose channels Load
// scales by 8, and a full palette), both give the same image: over the
// ImageMagick fixtures, and random files with random palettes, Alpha bytes
// in the palette and in 32-bit pixels, random pad bytes and a gap before the
// rows.
TEST(DecodeBMP, AgreesWithLoadWhereBothDefineThePixels) {
    for (const char* name : {"indexed-1bit.bmp", "indexed-4bit.bmp", "indexed-8bit.bmp", "indexed-8bit-v5-header.bmp",
                             "truecolor-24bit.bmp"}) {
        ExpectSameAsLoad(std::filesystem::path(FLORWASH_FIXTURES) / name);
    }
    TempDir dir;
    std::mt19937 random(20240601);
    for (int trial = 0; trial < 60; ++trial) {
        const std::uint16_t depths[] = {1, 4, 8, 24, 32};
        BmpLayout layout;
        layout.bits = depths[trial % 5];
        layout.width = 1 + static_cast<std::int32_t>(random() % 40);
        layout.height = 1 + static_cast<std::int32_t>(random() % 12);
        if (IsIndexedDepth(layout.bits)) {
            for (int entry = 0; entry < 1 << layout.bits; ++entry) {
                const std::uint32_t bits = random();
                layout.palette.push_back(Pixel{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                               static_cast<std::uint8_t>(bits >> 16),
                                               static_cast<std::uint8_t>(bits >> 24)});
            }
        }
        const std::size_t rowSize = static_cast<std::size_t>(*StoredRowSize(layout.width, layout.bits));
        layout.pixelData.resize(rowSize * static_cast<std::size_t>(layout.height));
        for (std::uint8_t& byte : layout.pixelData) byte = static_cast<std::uint8_t>(random());
        if (trial % 3 == 0) {
            layout.pixelOffset = 54 + 4 * static_cast<std::uint32_t>(layout.palette.size()) + random() % 64;
        }
        WriteBytes(dir / "random.bmp", BuildBmp(layout));
        ExpectSameAsLoad(dir / "random.bmp");
    }
}
