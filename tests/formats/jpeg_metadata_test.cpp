// A JPEG file's ICC profile in APP2 segments and its JFIF density: a profile
// too long for one segment written in several, pieces joined by their
// numbers, sets that do not make a whole profile left out, and densities
// without a unit. The segments are read and built here byte by byte.

#include <gtest/gtest.h>

#include "formats/jpeg_codec.h"
#include "formats/jpeg_metadata.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

struct Segment {
    std::uint8_t marker;
    Bytes payload;
};

// The marker segments from SOI up to the first scan.
std::vector<Segment> Segments(const Bytes& jpeg) {
    std::vector<Segment> segments;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at + 1] != 0xDA;) {
        const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        segments.push_back({jpeg[at + 1], Bytes(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length)});
        at += 2 + length;
    }
    return segments;
}

Bytes PlainJpeg(BMPImage& image) {
    EXPECT_TRUE(image.SetDimensions(17, 11));
    FillRandom(image, 7);
    Bytes jpeg;
    EXPECT_TRUE(EncodeJpeg(image, 90, jpeg));
    return jpeg;
}

Bytes IccSegment(std::uint8_t number, std::uint8_t count, const Bytes& piece) {
    const std::size_t length = 2 + 12 + 2 + piece.size();
    Bytes segment{0xFF, 0xE2, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    for (const char letter : std::string("ICC_PROFILE\0", 12)) segment.push_back(static_cast<std::uint8_t>(letter));
    segment.push_back(number);
    segment.push_back(count);
    for (const std::uint8_t byte : piece) segment.push_back(byte);
    return segment;
}

// 150000 bytes: two full segments of 65519 and one of 18962, numbered 1 to
// 3 of 3, right after the JFIF segment; the pixels decode as without them.
TEST(JpegMetadata, LongProfileIsCutIntoNumberedSegments) {
    BMPImage image;
    const Bytes plain = PlainJpeg(image);
    PictureMetadata metadata;
    for (int i = 0; i < 150000; ++i) metadata.iccProfile.push_back(static_cast<std::uint8_t>(i * 7 % 251));
    Bytes jpeg;
    ASSERT_TRUE(EncodeJpeg(image, 90, jpeg, metadata));
    const std::vector<Segment> segments = Segments(jpeg);
    ASSERT_GE(segments.size(), 4u);
    EXPECT_EQ(segments[0].marker, 0xE0);
    Bytes joined;
    const std::size_t sizes[] = {65519, 65519, 18962};
    for (std::size_t i = 0; i < 3; ++i) {
        const Bytes& payload = segments[i + 1].payload;
        EXPECT_EQ(segments[i + 1].marker, 0xE2);
        ASSERT_EQ(payload.size(), 14 + sizes[i]);
        EXPECT_EQ(std::string(payload.begin(), payload.begin() + 12), std::string("ICC_PROFILE\0", 12));
        EXPECT_EQ(payload[12], i + 1);
        EXPECT_EQ(payload[13], 3);
        joined.insert(joined.end(), payload.begin() + 14, payload.end());
    }
    EXPECT_EQ(joined, metadata.iccProfile);
    EXPECT_EQ(jpeg.size(), plain.size() + 150000 + 3 * 18);  // marker, length, name, number, count
    BMPImage withProfile, without;
    ASSERT_TRUE(DecodeJpeg(jpeg, withProfile).ok());
    ASSERT_TRUE(DecodeJpeg(plain, without).ok());
    EXPECT_TRUE(SamePixels(withProfile, without));
    EXPECT_EQ(ReadJpegMetadata(jpeg).iccProfile, metadata.iccProfile);
}

// Pieces join by their numbers, in any order; a set with a piece missing or
// repeated, numbers beyond the count, or counts that differ is no profile.
TEST(JpegMetadata, ProfilePiecesJoinOnlyIntoAWhole) {
    BMPImage image;
    const Bytes plain = PlainJpeg(image);
    const Bytes one{1, 2, 3}, two{4, 5}, three{6};
    struct Case {
        const char* what;
        std::vector<Bytes> segments;
        Bytes profile;
    };
    const Case cases[] = {
        {"in order", {IccSegment(1, 3, one), IccSegment(2, 3, two), IccSegment(3, 3, three)}, {1, 2, 3, 4, 5, 6}},
        {"out of order", {IccSegment(3, 3, three), IccSegment(1, 3, one), IccSegment(2, 3, two)}, {1, 2, 3, 4, 5, 6}},
        {"one missing", {IccSegment(1, 3, one), IccSegment(3, 3, three)}, {}},
        {"one twice", {IccSegment(1, 2, one), IccSegment(1, 2, one)}, {}},
        {"numbered 0", {IccSegment(0, 1, one)}, {}},
        {"counts differ", {IccSegment(1, 2, one), IccSegment(2, 3, two)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes jpeg(plain.begin(), plain.begin() + 2);
        for (const Bytes& segment : c.segments) jpeg.insert(jpeg.end(), segment.begin(), segment.end());
        jpeg.insert(jpeg.end(), plain.begin() + 2, plain.end());
        EXPECT_EQ(ReadJpegMetadata(jpeg).iccProfile, c.profile);
    }
}

// The tool's pictures are RGB whatever the file stored, so a profile of
// grey or CMYK data is not carried; the colour space is bytes 16 to 19 of
// the profile's header.
TEST(ReadPictureMetadata, KeepsOnlyProfilesOfRgbData) {
    BMPImage image;
    const Bytes plain = PlainJpeg(image);
    for (const auto& [space, kept] : {std::pair{"RGB ", true}, {"GRAY", false}, {"CMYK", false}, {"Lab ", false}}) {
        SCOPED_TRACE(space);
        Bytes profile(128, 0);
        std::copy(space, space + 4, profile.begin() + 16);
        const Bytes segment = IccSegment(1, 1, profile);
        Bytes jpeg(plain.begin(), plain.begin() + 2);
        jpeg.insert(jpeg.end(), segment.begin(), segment.end());
        jpeg.insert(jpeg.end(), plain.begin() + 2, plain.end());
        EXPECT_EQ(ReadPictureMetadata(ImageFormat::Jpeg, jpeg).iccProfile, kept ? profile : Bytes{});
    }
}

// Units 0 give only an aspect ratio; dots per centimetre are 100 pixels per
// metre each; dots per inch d are d / 0.0254, rounded.
TEST(JpegMetadata, DensityReadsAsPixelsPerMetre) {
    struct Case {
        JfifDensity density;
        std::optional<Resolution> resolution;
    };
    const Case cases[] = {
        {{0, 1, 1}, std::nullopt},
        {{1, 72, 300}, Resolution{2835, 11811}},
        {{1, 1, 65535}, Resolution{39, 2580118}},
        {{2, 1, 65535}, Resolution{100, 6553500}},
        {{1, 0, 72}, std::nullopt},
        {{3, 72, 72}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.density.units} * 1000000 + c.density.x);
        EXPECT_EQ(ResolutionOfDensity(c.density), c.resolution);
    }
}

// EXIF resolutions are rationals: per inch (2) they read as n / d / 0.0254,
// per centimetre (3) as 100 n / d, rounded; unit 1 has none.
TEST(JpegMetadata, ExifResolutionReadsAsPixelsPerMetre) {
    struct Case {
        ExifResolution exif;
        std::optional<Resolution> resolution;
    };
    const Case cases[] = {
        {{{72, 1}, {72, 1}, 2}, Resolution{2835, 2835}},
        {{{1441, 2}, {300, 1}, 2}, Resolution{28366, 11811}},  // 720.5 dpi
        {{{118, 1}, {1, 3}, 3}, Resolution{11800, 33}},
        {{{72, 1}, {72, 1}, 1}, std::nullopt},
        {{{72, 0}, {72, 1}, 2}, std::nullopt},
        {{{0, 1}, {72, 1}, 2}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exif.x.numerator);
        EXPECT_EQ(ResolutionOfExif(c.exif), c.resolution);
    }
}

}  // namespace
