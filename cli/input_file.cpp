#include "cli/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "bitmap/bmp_decoder.h"
#include "bitmap/color_profile.h"
#include "bitmap/pixel_data.h"

namespace florwash {

namespace {

std::string SystemReason(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")"; }

// Appends up to count more bytes from file, fewer at its end. Memory grows
// with the bytes that arrive, so a forged count costs no more than the file
// holds. Empty on success, else the reason for the user.
std::optional<std::string> ReadMore(std::FILE* file, std::uint64_t count, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    try {
        while (count > 0) {
            const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, kPiece));
            const std::size_t start = bytes.size();
            bytes.resize(start + wanted);
            const std::size_t got = std::fread(bytes.data() + start, 1, wanted, file);
            bytes.resize(start + got);
            count -= got;
            if (got < wanted) break;
        }
    } catch (const std::bad_alloc&) {
        return "too large: not enough memory to read it";
    }
    if (std::ferror(file) != 0) return SystemReason("cannot be read", errno);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Input::Open(const std::string& path) {
    if (path == "-") {
        stream = stdin;
    } else {
        // A directory opens for reading on Linux and then reads as nothing.
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) return "is a directory";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return SystemReason("cannot be opened", errno);
        opened.emplace(file);
        stream = file;
    }
    // Every format this tool reads tells itself, and a BMP file its headers
    // and palette, within these first bytes.
    if (auto problem = ReadMore(stream, kMostHeaderBytes, head)) return problem;
    first = head;
    return ReadFirst();
}

std::optional<std::string> Input::Open(std::span<const std::uint8_t> bytes) {
    first = bytes;
    return ReadFirst();
}

std::optional<std::string> Input::ReadFirst() {
    if (first.empty()) return "is empty";
    format = DetectFormat(first);
    switch (format) {
        case ImageFormat::Bmp:
        case ImageFormat::Png:
        case ImageFormat::Jpeg:
            return std::nullopt;
        default:
            return std::string(FormatDescription(format));
    }
}

std::optional<std::string> Input::ReadAll(std::vector<std::uint8_t>& all) const {
    all.assign(first.begin(), first.end());
    if (stream != nullptr) {
        if (auto problem = ReadMore(stream, kMaxPictureFileBytes + 1 - all.size(), all)) return problem;
    }
    if (all.size() > kMaxPictureFileBytes) return kTooLargeFile;
    return std::nullopt;
}

std::optional<std::string> Input::ReadUsable(std::vector<std::uint8_t>& bytes) const {
    if (format != ImageFormat::Bmp) return ReadAll(bytes);
    // Up to the end of the pixel data as the headers describe it, for
    // either profile that takes the file.
    std::uint64_t needed = first.size();
    for (const DecodeProfile profile : {DecodeProfile::Complete, DecodeProfile::Exact}) {
        DecodeOptions options;
        options.profile = profile;
        const BmpInspection inspection = InspectBMP(first, options);
        if (inspection.status.ok()) {
            needed = std::max(needed, inspection.description.rowsOffset + PixelDataBound(inspection.description));
        }
    }
    // And to the end of an embedded colour profile, which usually follows.
    if (const std::optional<FileRange> profile = EmbeddedProfileRange(first)) needed = std::max(needed, profile->End());
    bytes.assign(first.begin(), first.end());
    if (stream == nullptr || needed <= bytes.size()) return std::nullopt;
    return ReadMore(stream, needed - bytes.size(), bytes);
}


}  // namespace florwash
