// Format detection from first bytes, and the names messages use.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "formats/image_format.h"

using namespace florwash;

namespace {

// Views the text's bytes in place. The view is only valid while the text lives; here the text is
// always a string literal.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One expected outcome: the leading bytes, the format they must be detected as, and the
// description that messages give for that format.
struct Detection {
    std::string_view bytes;
    ImageFormat format;
    std::string_view description;
};

using namespace std::string_view_literals;

// The sv suffix keeps embedded zero bytes in each length, where a plain C string would stop at the
// first one. Every near miss, including empty input, must give Unknown with the same description.
const Detection kDetections[] = {
    {"BM\x36\x00\x00\x00"sv, ImageFormat::Bmp, "a BMP file"},
    {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, ImageFormat::Png, "a PNG file"},
    {"\xff\xd8\xff\xe0\0\x10JFIF"sv, ImageFormat::Jpeg, "a JPEG file"},
    {"GIF89a\x0d\0"sv, ImageFormat::Gif, "a GIF file"},
    {"GIF87a"sv, ImageFormat::Gif, "a GIF file"},
    {"II*\0\x08\0\0\0"sv, ImageFormat::Tiff, "a TIFF file"},
    {"MM\0*\0\0\0\x08"sv, ImageFormat::Tiff, "a TIFF file"},
    {"RIFF\x24\0\0\0WEBPVP8 "sv, ImageFormat::WebP, "a WebP file"},
    {"BA\x28\0\0\0"sv, ImageFormat::BitmapArray,
     "an OS/2 bitmap array (several bitmaps in one file), which this tool does not read"},
    // Near misses: a PNG signature with its line ending converted, a cut
    // one, a RIFF file of sound, a lone start-of-image, text, nothing.
    {"\x89PNG\n\x1a\n\0"sv, ImageFormat::Unknown, "not a picture this tool reads"},
    {"\x89PNG\r\n\x1a"sv, ImageFormat::Unknown, "not a picture this tool reads"},
    {"RIFF\x24\0\0\0WAVEfmt "sv, ImageFormat::Unknown, "not a picture this tool reads"},
    {"\xff\xd8"sv, ImageFormat::Unknown, "not a picture this tool reads"},
    {"B"sv, ImageFormat::Unknown, "not a picture this tool reads"},
    {"hello"sv, ImageFormat::Unknown, "not a picture this tool reads"},
    {""sv, ImageFormat::Unknown, "not a picture this tool reads"},
};

// Each row checks detection and description together, so a change in wording fails on the row that
// shows it.
TEST(DetectFormat, FromTheFirstBytes) {
    for (const Detection& detection : kDetections) {
        // Several rows share a description, so the trace adds the byte count to tell them apart.
        SCOPED_TRACE(std::string(detection.description) + " from " + std::to_string(detection.bytes.size()) + " bytes");
        const ImageFormat format = DetectFormat(AsBytes(detection.bytes));
        EXPECT_EQ(format, detection.format);
        EXPECT_EQ(FormatDescription(format), detection.description);
    }
}

TEST(DetectFormat, ShortNamesForPhrases) {
    EXPECT_EQ(FormatShortName(ImageFormat::Png), "PNG");
    EXPECT_EQ(FormatShortName(ImageFormat::Jpeg), "JPEG");
    EXPECT_EQ(FormatShortName(ImageFormat::WebP), "WebP");
    // Unknown has no short name, so a phrase built from it gets an empty string.
    EXPECT_EQ(FormatShortName(ImageFormat::Unknown), "");
}

}  // namespace
