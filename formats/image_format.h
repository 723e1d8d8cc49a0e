#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace florwash {

// The kinds of file the tool tells apart by their first bytes. BMP, PNG and
// JPEG are read; the others are recognised only so that a message can name
// what the user gave instead of calling it garbage.
enum class ImageFormat {
    Unknown,
    Bmp,
    Png,
    Jpeg,
    Gif,
    Tiff,
    WebP,
    BitmapArray,  // OS/2's container of several bitmaps, signature "BA"
};

// The format whose signature starts bytes. Only the content counts, never a
// file name: a photo saved as .png by a careless program is still a JPEG.
ImageFormat DetectFormat(std::span<const std::uint8_t> bytes);

// The format's short name for phrases such as "truncated PNG data": "BMP",
// "PNG", "JPEG", "GIF", "TIFF", "WebP", "OS/2 bitmap array"; empty for
// Unknown.
std::string_view FormatShortName(ImageFormat format);

// The user-facing description: "a PNG file", "a JPEG file", "a GIF file" ...,
// and for Unknown "not a picture this tool reads".
std::string_view FormatDescription(ImageFormat format);

}  // namespace florwash
