#include "formats/image_format.h"

#include <algorithm>
#include <array>

namespace florwash {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view signature) {
    return bytes.size() >= offset + signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; });
}

struct FormatNames {
    ImageFormat format;
    std::string_view shortName;
    std::string_view description;
};

constexpr std::array kNames{
    FormatNames{ImageFormat::Bmp, "BMP", "a BMP file"},
    FormatNames{ImageFormat::Png, "PNG", "a PNG file"},
    FormatNames{ImageFormat::Jpeg, "JPEG", "a JPEG file"},
    FormatNames{ImageFormat::Gif, "GIF", "a GIF file"},
    FormatNames{ImageFormat::Tiff, "TIFF", "a TIFF file"},
    FormatNames{ImageFormat::WebP, "WebP", "a WebP file"},
    FormatNames{ImageFormat::BitmapArray, "OS/2 bitmap array",
                "an OS/2 bitmap array (several bitmaps in one file), which this tool does not read"},
};

const FormatNames* NamesOf(ImageFormat format) {
    const auto found = std::find_if(kNames.begin(), kNames.end(),
                                    [format](const FormatNames& names) { return names.format == format; });
    return found == kNames.end() ? nullptr : &*found;
}

}  // namespace

ImageFormat DetectFormat(std::span<const std::uint8_t> bytes) {
    using namespace std::string_view_literals;
    // The PNG signature holds a line ending of each kind and an end-of-file
    // byte, so a text-mode transfer that damaged it is not taken for PNG.
    if (StartsWith(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) return ImageFormat::Png;
    // Start-of-image followed by the first marker's lead byte: two bytes alone
    // would also match some text encodings' byte order marks.
    if (StartsWith(bytes, 0, "\xff\xd8\xff"sv)) return ImageFormat::Jpeg;
    if (StartsWith(bytes, 0, "BM"sv)) return ImageFormat::Bmp;
    if (StartsWith(bytes, 0, "BA"sv)) return ImageFormat::BitmapArray;
    if (StartsWith(bytes, 0, "GIF87a"sv) || StartsWith(bytes, 0, "GIF89a"sv)) return ImageFormat::Gif;
    if (StartsWith(bytes, 0, "II*\0"sv) || StartsWith(bytes, 0, "MM\0*"sv)) return ImageFormat::Tiff;
    // A RIFF container: the four bytes after "RIFF" are its length.
    if (StartsWith(bytes, 0, "RIFF"sv) && StartsWith(bytes, 8, "WEBP"sv)) return ImageFormat::WebP;
    return ImageFormat::Unknown;
}

std::string_view FormatShortName(ImageFormat format) {
    const FormatNames* names = NamesOf(format);
    return names == nullptr ? std::string_view{} : names->shortName;
}

std::string_view FormatDescription(ImageFormat format) {
    const FormatNames* names = NamesOf(format);
    return names == nullptr ? "not a picture this tool reads" : names->description;
}

}  // namespace florwash
