/*
 * Names an image format from a file's leading bytes. FormatFromSignature checks the bytes against
 * kSignatures in order, and SniffFileFormat reads the first bytes of a regular file and hands them
 * to it. DescribeFormat turns the result into a phrase for a message.
 */
#include "cli/file_signature.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string_view>

#include "bitmap/file_handle.h"

namespace florwash {

namespace {

struct Signature {
    FileFormat format;
    std::string_view bytes;
};

constexpr Signature kSignatures[] = {
    {FileFormat::Bmp, "BM"},
    {FileFormat::Png, "\x89PNG\r\n\x1a\n"},
    {FileFormat::Jpeg, "\xff\xd8\xff"},
    {FileFormat::Gif, "GIF87a"},
    {FileFormat::Gif, "GIF89a"},
};

}  // namespace

// The first signature that fits wins; one longer than count is skipped, so the two bytes "BM"
// match BMP and a count of zero gives Unknown.
FileFormat FormatFromSignature(const std::uint8_t* bytes, std::size_t count) {
    for (const Signature& signature : kSignatures) {
        if (count >= signature.bytes.size() &&
            std::equal(signature.bytes.begin(), signature.bytes.end(), bytes,
                       [](char want, std::uint8_t have) { return static_cast<std::uint8_t>(want) == have; })) {
            return signature.format;
        }
    }
    return FileFormat::Unknown;
}

FileFormat SniffFileFormat(const std::string& path) {
    // Only a regular file reads the same bytes when opened again; a FIFO or a
    // terminal would give later bytes or wait for a writer.
    std::error_code error;
    // The error_code overload returns false for a missing path instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) return FileFormat::Unknown;
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (opened == nullptr) return FileFormat::Unknown;
    const FileHandle file(opened);
    std::uint8_t bytes[kSignatureBytes];
    // A short file gives fewer bytes, and count carries that on so that only signatures that fit
    // are tried.
    const std::size_t count = std::fread(bytes, 1, sizeof bytes, file.get());
    return FormatFromSignature(bytes, count);
}

std::string DescribeFormat(FileFormat format) {
    switch (format) {
        case FileFormat::Bmp:
            return "a BMP file";
        case FileFormat::Png:
            return "a PNG file";
        case FileFormat::Jpeg:
            return "a JPEG file";
        case FileFormat::Gif:
            return "a GIF file";
        case FileFormat::Unknown:
            break;
    }
    return "not a BMP file";
}

}  // namespace florwash
