// JPEG decoding against ImageMagick's and libjpeg-turbo's own (djpeg) decodes
// of files ImageMagick and Pillow wrote (see
// tests/fixtures/formats/make_fixtures.sh), round trips through the encoder,
// and damaged or forged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/jpeg_codec.h"
#include "support/bmp_bytes.h"
#include "support/fixture_names.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(FLORWASH_FIXTURES) / "formats";

Bytes Fixture(const std::string& name) { return ReadBytes(kFixtures / name); }

struct JpegFixture {
    const char* name;
    std::string_view colourSpace;
    bool progressive;
    std::int32_t orientation;
    // Turned by the orientation: 9 x 13 instead of 13 x 9 as stored.
    bool sidesSwapped() const { return orientation >= 5; }
};

const JpegFixture kJpegFixtures[] = {
    {"jpeg-baseline-420", "YCbCr", false, 1},
    {"jpeg-baseline-444", "YCbCr", false, 1},
    {"jpeg-progressive-420", "YCbCr", true, 1},
    {"jpeg-grey", "grey", false, 1},
    {"jpeg-cmyk", "CMYK", false, 1},
    {"jpeg-cmyk-without-adobe-segment", "CMYK", false, 1},
    {"jpeg-ycck", "YCCK", false, 1},
    {"jpeg-orientation-1", "YCbCr", false, 1},
    {"jpeg-orientation-2", "YCbCr", false, 2},
    {"jpeg-orientation-3", "YCbCr", false, 3},
    {"jpeg-orientation-4", "YCbCr", false, 4},
    {"jpeg-orientation-5", "YCbCr", false, 5},
    {"jpeg-orientation-6", "YCbCr", false, 6},
    {"jpeg-orientation-7", "YCbCr", false, 7},
    {"jpeg-orientation-8", "YCbCr", false, 8},
};

class JpegFixtureTest : public ::testing::TestWithParam<JpegFixture> {};

// Exactly: ImageMagick decodes through the same library with the same
// settings, and its CMYK conversion rounds alike.
TEST_P(JpegFixtureTest, DecodesUprightAsImageMagickDoes) {
    const JpegFixture& fixture = GetParam();
    BMPImage image;
    const CodecStatus status = DecodeJpeg(Fixture(std::string(fixture.name) + ".jpg"), image);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_FALSE(status.alphaDeclared);
    EXPECT_EQ(image.Depth(), 24);
    EXPECT_EQ(image.Width(), fixture.sidesSwapped() ? 9 : 13);
    EXPECT_EQ(image.Height(), fixture.sidesSwapped() ? 13 : 9);
    EXPECT_TRUE(MatchesRawSamples(image, Fixture(std::string(fixture.name) + ".magick.rgb"), 3, 0));
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column) ASSERT_EQ(image.Row(row)[column].Alpha, 0);
    }
}

TEST_P(JpegFixtureTest, FactsComeFromTheHeaders) {
    const JpegFixture& fixture = GetParam();
    JpegFacts facts;
    const CodecStatus status = ReadJpegFacts(Fixture(std::string(fixture.name) + ".jpg"), facts);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(facts.width, 13);
    EXPECT_EQ(facts.height, 9);
    EXPECT_EQ(facts.colourSpace, fixture.colourSpace);
    EXPECT_EQ(facts.progressive, fixture.progressive);
    EXPECT_EQ(facts.orientation, fixture.orientation);
}

// Asked for a quarter of each side, the decoder works at the DCT scale 1/2
// (the smallest at least twice that size), with the picture turned upright
// as ImageMagick turns its decode at that scale. neededSize is asked about
// the full picture as shown.
TEST_P(JpegFixtureTest, DecodesUprightAtTheScaleNeeded) {
    const JpegFixture& fixture = GetParam();
    JpegSize asked;
    BMPImage image;
    const CodecStatus status = DecodeJpeg(Fixture(std::string(fixture.name) + ".jpg"), image, [&asked](JpegSize shown) {
        asked = shown;
        return JpegSize{shown.width / 4, shown.height / 4};
    });
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(asked.width, fixture.sidesSwapped() ? 9 : 13);
    EXPECT_EQ(asked.height, fixture.sidesSwapped() ? 13 : 9);
    EXPECT_EQ(image.Width(), fixture.sidesSwapped() ? 5 : 7);
    EXPECT_EQ(image.Height(), fixture.sidesSwapped() ? 7 : 5);
    if (std::string_view(fixture.name).starts_with("jpeg-orientation")) {
        const std::filesystem::path upright =
            std::filesystem::path(FLORWASH_FIXTURES) / "resize" / (std::string(fixture.name) + ".half.magick.rgb");
        EXPECT_TRUE(MatchesRawSamples(image, ReadBytes(upright), 3, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegFixtureTest, ::testing::ValuesIn(kJpegFixtures), FixtureTestName());

// The decoder's own library, run as djpeg, gives exactly the same pixels.
TEST(JpegDecode, ExactlyAsDjpeg) {
    for (const char* name : {"jpeg-baseline-420", "jpeg-baseline-444", "jpeg-progressive-420", "jpeg-grey"}) {
        SCOPED_TRACE(name);
        BMPImage image;
        ASSERT_TRUE(DecodeJpeg(Fixture(std::string(name) + ".jpg"), image).ok());
        EXPECT_TRUE(MatchesRawSamples(image, Fixture(std::string(name) + ".djpeg.rgb"), 3, 0));
    }
}

// Smooth gradients in all three colours.
void FillGradient(BMPImage& image) {
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            image.Row(row)[column] =
                Pixel{static_cast<std::uint8_t>(column * 3 + row), static_cast<std::uint8_t>(250 - column * 3),
                      static_cast<std::uint8_t>(20 + row * 5), 0};
        }
    }
}

// Encoding and decoding again keeps every sample close at the default quality,
// and lower qualities make smaller files.
TEST(JpegRoundTrip, CloseAtDefaultQualitySmallerAtLower) {
    BMPImage original;
    ASSERT_TRUE(original.SetDimensions(61, 45));
    FillGradient(original);
    Bytes jpeg;
    ASSERT_TRUE(EncodeJpeg(original, kDefaultJpegQuality, jpeg));
    JpegFacts facts;
    ASSERT_TRUE(ReadJpegFacts(jpeg, facts).ok());
    EXPECT_EQ(facts.colourSpace, "YCbCr");
    EXPECT_FALSE(facts.progressive);
    BMPImage decoded;
    ASSERT_TRUE(DecodeJpeg(jpeg, decoded).ok());
    ASSERT_EQ(decoded.Width(), 61);
    ASSERT_EQ(decoded.Height(), 45);
    Bytes rgb;
    for (std::int32_t row = 0; row < 45; ++row) {
        for (std::int32_t column = 0; column < 61; ++column) {
            const Pixel pixel = original.Row(row)[column];
            rgb.insert(rgb.end(), {pixel.Red, pixel.Green, pixel.Blue});
        }
    }
    EXPECT_TRUE(MatchesRawSamples(decoded, rgb, 3, 8));

    Bytes small;
    ASSERT_TRUE(EncodeJpeg(original, 20, small));
    EXPECT_LT(small.size(), jpeg.size());
}

TEST(JpegRoundTrip, QualityOutsideOneToHundredIsRefused) {
    BMPImage image;
    Bytes jpeg{1, 2, 3};
    EXPECT_FALSE(EncodeJpeg(image, 0, jpeg));
    EXPECT_TRUE(jpeg.empty());
    EXPECT_FALSE(EncodeJpeg(image, 101, jpeg));
    EXPECT_TRUE(EncodeJpeg(image, 1, jpeg));
    EXPECT_TRUE(EncodeJpeg(image, 100, jpeg));
}

// The frame header's height and width, as big-endian fields after the
// start-of-frame marker's length and precision bytes.
Bytes WithClaimedSize(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = Fixture("jpeg-baseline-420.jpg");
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no start-of-frame marker";
    return jpeg;
}

TEST(JpegLimits, ForgedSizesAreRefusedBeforeAllocation) {
    BMPImage image;
    const CodecStatus status = DecodeJpeg(WithClaimedSize(65000, 65000), image);
    EXPECT_EQ(status.error, CodecError::TooLarge);
    EXPECT_EQ(status.width, 65000);
    EXPECT_EQ(status.height, 65000);
    EXPECT_EQ(status.Describe().rfind("too large: ", 0), 0u) << status.Describe();
    EXPECT_EQ(image.Width(), 1);
    JpegFacts facts;
    EXPECT_EQ(ReadJpegFacts(WithClaimedSize(65000, 65000), facts).error, CodecError::TooLarge);
}

// A file cut anywhere, in its headers or its scans, is refused as truncated
// rather than shown with a grey bottom.
TEST(JpegDamage, CutFilesAreTruncated) {
    for (const char* name : {"jpeg-baseline-420.jpg", "jpeg-progressive-420.jpg", "jpeg-orientation-6.jpg"}) {
        const Bytes whole = Fixture(name);
        for (const std::size_t length : {std::size_t{3}, std::size_t{30}, whole.size() / 2, whole.size() - 40}) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length));
            BMPImage image;
            const CodecStatus status = DecodeJpeg(std::span(whole).first(length), image);
            EXPECT_EQ(status.error, CodecError::Truncated);
            EXPECT_EQ(status.Describe(), "truncated JPEG data");
        }
    }
}

TEST(JpegDamage, MalformedDataAndOtherFormatsAreRefused) {
    // Bytes between two segments, before the scan, which libjpeg would skip
    // with a warning.
    Bytes extraneous = Fixture("jpeg-baseline-420.jpg");
    const Bytes startOfScan{0xFF, 0xDA};
    extraneous.insert(std::search(extraneous.begin(), extraneous.end(), startOfScan.begin(), startOfScan.end()),
                      {0x12, 0x34, 0x56});

    // A start-of-image, then a frame header too short for any frame.
    const Bytes malformed{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x04, 0x08, 0x00, 0xFF, 0xD9};
    for (const Bytes& bytes : {extraneous, malformed}) {
        BMPImage image;
        const CodecStatus status = DecodeJpeg(bytes, image);
        EXPECT_EQ(status.error, CodecError::Corrupt);
        EXPECT_EQ(status.Describe().rfind("corrupt JPEG data: ", 0), 0u) << status.Describe();
    }

    BMPImage image;
    const CodecStatus status = DecodeJpeg(Fixture("png-truecolour-8.png"), image);
    EXPECT_EQ(status.error, CodecError::WrongFormat);
    EXPECT_EQ(status.Describe(), "not a JPEG file");
}

}  // namespace
