#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace florwash {

// The image format a file's first bytes announce, for telling the user what a
// file that is not a BMP file is instead.
enum class FileFormat { Bmp, Png, Jpeg, Gif, Unknown };

// The longest signature looked for (PNG's eight bytes).
constexpr std::size_t kSignatureBytes = 8;

FileFormat FormatFromSignature(const std::uint8_t* bytes, std::size_t count);
// Reads the first bytes of path; Unknown when it cannot be read or is not a
// regular file.
FileFormat SniffFileFormat(const std::string& path);

// "a BMP file", "a PNG file", "a JPEG file", "a GIF file", or for anything
// else "not a BMP file".
std::string DescribeFormat(FileFormat format);

}  // namespace florwash
