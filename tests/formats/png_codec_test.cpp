// PNG decoding against ImageMagick's decode of files it and Pillow wrote (see
// tests/fixtures/formats/make_fixtures.sh), round trips through the encoder,
// and damaged or forged files.

#include <gtest/gtest.h>

#include <string>

#include "bitmap/image_limits.h"
#include "formats/png_codec.h"
#include "support/bmp_bytes.h"
#include "support/fixture_names.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FLORWASH_FIXTURES) / "formats";

// What each fixture's header should report. alpha also decides whether the decode should be 32-bit
// and compared on four samples.
struct PngFixture {
    const char* name;
    std::string_view colourType;
    std::int32_t bitDepth;
    bool interlaced;
    bool alpha;  // declared by an alpha channel or a tRNS chunk
};

// All fixtures are 13 x 9. Between them they cover each colour type at several depths, tRNS
// transparency for grey, truecolour and indexed images, and interlacing in three files.
const PngFixture kPngFixtures[] = {
    {"png-grey-1", "greyscale", 1, false, false},
    {"png-grey-2", "greyscale", 2, false, false},
    {"png-grey-4", "greyscale", 4, false, false},
    {"png-grey-8", "greyscale", 8, false, false},
    {"png-grey-16", "greyscale", 16, false, false},
    {"png-grey-8-trns", "greyscale", 8, false, true},
    {"png-grey-alpha-8", "greyscale with alpha", 8, false, true},
    {"png-grey-alpha-16", "greyscale with alpha", 16, false, true},
    {"png-truecolour-8", "truecolour", 8, false, false},
    {"png-truecolour-16", "truecolour", 16, false, false},
    {"png-truecolour-8-trns", "truecolour", 8, false, true},
    {"png-truecolour-8-interlaced", "truecolour", 8, true, false},
    {"png-truecolour-alpha-8", "truecolour with alpha", 8, false, true},
    {"png-truecolour-alpha-16", "truecolour with alpha", 16, false, true},
    {"png-truecolour-alpha-16-interlaced", "truecolour with alpha", 16, true, true},
    {"png-indexed-1", "indexed-colour", 1, false, false},
    {"png-indexed-2", "indexed-colour", 2, false, false},
    {"png-indexed-4", "indexed-colour", 4, false, false},
    {"png-indexed-8", "indexed-colour", 8, false, false},
    {"png-indexed-4-trns", "indexed-colour", 4, false, true},
    {"png-indexed-8-interlaced", "indexed-colour", 8, true, false},
};

class PngFixtureTest : public ::testing::TestWithParam<PngFixture> {};

// Every colour type and depth decodes exactly as ImageMagick decodes it, 16-bit
// samples rounded alike; alpha only where the file declares it.
TEST_P(PngFixtureTest, DecodesAsImageMagickDoes) {
    const PngFixture& fixture = GetParam();
    const Bytes png = ReadBytes(kFixtures / (std::string(fixture.name) + ".png"));
    // The reference holds four samples per pixel, row after row, whether or not the fixture has
    // alpha.
    const Bytes rgba = ReadBytes(kFixtures / (std::string(fixture.name) + ".rgba"));
    BMPImage image;
    const CodecStatus status = DecodePng(png, image);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(status.alphaDeclared, fixture.alpha);
    EXPECT_EQ(image.Depth(), fixture.alpha ? 32 : 24);
    ASSERT_EQ(image.Width(), 13);
    ASSERT_EQ(image.Height(), 9);
    if (fixture.alpha) {
        EXPECT_TRUE(MatchesRawSamples(image, rgba, 4, 0));
    } else {
        // ImageMagick gives opaque pixels alpha 255; the library's are 0.
        Bytes rgb;
        // Dropping every fourth sample turns the reference into three-sample RGB. Each dropped
        // value must be 255, so an alpha-less fixture that ImageMagick read as partly transparent
        // fails here instead of passing unnoticed.
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            EXPECT_EQ(rgba[i + 3], 255);
            rgb.insert(rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                       rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
        EXPECT_TRUE(MatchesRawSamples(image, rgb, 3, 0));
        // Alpha is checked on its own because the three-sample comparison above covers only
        // colour.
        for (std::int32_t row = 0; row < image.Height(); ++row) {
            for (std::int32_t column = 0; column < image.Width(); ++column) {
                ASSERT_EQ(image.Row(row)[column].Alpha, 0);
            }
        }
    }
}

// Only the header is read. Width and height come out as stored, 13 x 9, for every fixture.
TEST_P(PngFixtureTest, FactsComeFromTheHeader) {
    const PngFixture& fixture = GetParam();
    PngFacts facts;
    const CodecStatus status = ReadPngFacts(ReadBytes(kFixtures / (std::string(fixture.name) + ".png")), facts);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(facts.width, 13);
    EXPECT_EQ(facts.height, 9);
    EXPECT_EQ(facts.colourType, fixture.colourType);
    EXPECT_EQ(facts.bitDepth, fixture.bitDepth);
    EXPECT_EQ(facts.interlaced, fixture.interlaced);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngFixtureTest, ::testing::ValuesIn(kPngFixtures), FixtureTestName());

// The encoder writes truecolour, with alpha only when asked, and every pixel
// comes back as it was.
TEST(PngRoundTrip, ExactWithAndWithoutAlpha) {
    for (const bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha ? "with alpha" : "without alpha");
        BMPImage original;
        ASSERT_TRUE(original.SetDimensions(37, 21));
        FillRandom(original, 7);
        // Zeroing Alpha makes the original match the decode, whose opaque pixels have Alpha 0, so
        // SamePixels can compare whole pixels.
        if (!withAlpha) {
            for (std::int32_t row = 0; row < original.Height(); ++row) {
                for (std::int32_t column = 0; column < original.Width(); ++column) original.Row(row)[column].Alpha = 0;
            }
        }
        Bytes png;
        ASSERT_TRUE(EncodePng(original, withAlpha, png));
        PngFacts facts;
        ASSERT_TRUE(ReadPngFacts(png, facts).ok());
        EXPECT_EQ(facts.colourType, withAlpha ? "truecolour with alpha" : "truecolour");
        // The encoder writes 8 bits per sample, with alpha and without.
        EXPECT_EQ(facts.bitDepth, 8);
        BMPImage decoded;
        const CodecStatus status = DecodePng(png, decoded);
        ASSERT_TRUE(status.ok()) << status.Describe();
        EXPECT_EQ(status.alphaDeclared, withAlpha);
        EXPECT_TRUE(SamePixels(decoded, original));
    }
}

// PNG's chunk checksum, so that a forged header passes as intact.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    // Bitwise CRC-32 as PNG defines it: start from all ones, feed each byte in low bit first, and
    // invert at the end.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the bit shifted out was 1 and zero otherwise, so the
        // reversed polynomial is XORed in only then. >> binds tighter than ^.
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes value most significant byte first into the four bytes starting at at; those bytes must
// already exist.
void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The fixture with IHDR claiming width x height and its checksum made good.
Bytes WithClaimedSize(std::uint32_t width, std::uint32_t height) {
    Bytes png = ReadBytes(kFixtures / "png-truecolour-8.png");
    // IHDR's data starts at 16, after the 8-byte signature, the chunk length and the chunk type.
    // The width is at 16 and the height at 20.
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and sits
    // right after them at 29. Without it the forged header would not pass as intact.
    PutBigEndian(png, 29, Crc32(png.data() + 12, 17));
    return png;
}

// Sizes over the limit are refused from the header: the image is not even
// given new dimensions.
TEST(PngLimits, ForgedSizesAreRefusedBeforeAllocation) {
    // Three ways past the limit: a large square, one pixel more than kMaxPixelCount in a single
    // row, and a width of 1 with a height at the largest int32 value.
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
        {20000, 20000}, {static_cast<std::uint32_t>(kMaxPixelCount) + 1, 1}, {1, 0x7FFFFFFF}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        BMPImage image;
        const CodecStatus status = DecodePng(WithClaimedSize(width, height), image);
        EXPECT_EQ(status.error, CodecError::TooLarge);
        // The status carries the size the header claimed, compared as int32.
        EXPECT_EQ(status.width, static_cast<std::int32_t>(width));
        EXPECT_EQ(status.height, static_cast<std::int32_t>(height));
        EXPECT_EQ(status.Describe().rfind("too large: ", 0), 0u) << status.Describe();
        // A width still at 1 shows that the image kept its default size, so nothing was allocated
        // from the forged header.
        EXPECT_EQ(image.Width(), 1);
        PngFacts facts;
        // Reading only the facts applies the same limit.
        EXPECT_EQ(ReadPngFacts(WithClaimedSize(width, height), facts).error, CodecError::TooLarge);
    }
}

TEST(PngDamage, CutFilesAreTruncatedAtEveryStage) {
    const Bytes whole = ReadBytes(kFixtures / "png-truecolour-8.png");
    // Cut inside the header chunk, and twice inside the image data.
    for (const std::size_t length : {std::size_t{12}, std::size_t{20}, std::size_t{60}, whole.size() - 20}) {
        SCOPED_TRACE(length);
        BMPImage image;
        // first(length) views a prefix of the intact file, so the cut is the only damage.
        const CodecStatus status = DecodePng(std::span(whole).first(length), image);
        EXPECT_EQ(status.error, CodecError::Truncated);
        EXPECT_EQ(status.Describe(), "truncated PNG data");
    }
}

TEST(PngDamage, DamagedDataAndOtherFormatsAreRefused) {
    Bytes damaged = ReadBytes(kFixtures / "png-truecolour-8.png");
    damaged[45] ^= 0x40;  // inside the image data, so its checksum fails
    BMPImage image;
    CodecStatus status = DecodePng(damaged, image);
    EXPECT_EQ(status.error, CodecError::Corrupt);
    EXPECT_EQ(status.Describe().rfind("corrupt PNG data: ", 0), 0u) << status.Describe();

    // The same image object is reused. A JPEG fixture gives WrongFormat, not Corrupt or Truncated,
    // with its own fixed message.
    status = DecodePng(ReadBytes(kFixtures / "jpeg-baseline-420.jpg"), image);
    EXPECT_EQ(status.error, CodecError::WrongFormat);
    EXPECT_EQ(status.Describe(), "not a PNG file");
}

}  // namespace
