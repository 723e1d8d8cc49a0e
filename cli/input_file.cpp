#include "cli/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "bitmap/bmp_decoder.h"
#include "bitmap/color_profile.h"
#include "bitmap/file_handle.h"
#include "bitmap/pixel_data.h"

namespace florwash {

namespace {

// Appends up to count more bytes from file, fewer at its end; false when the
// stream reports an error.
bool ReadMore(std::FILE* file, std::uint64_t count, std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    while (count > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, kPiece));
        const std::size_t start = bytes.size();
        bytes.resize(start + wanted);
        const std::size_t got = std::fread(bytes.data() + start, 1, wanted, file);
        bytes.resize(start + got);
        count -= got;
        if (got < wanted) break;
    }
    return std::ferror(file) == 0;
}

// How many bytes a BMP file whose first bytes are head can use: up to the
// end of its pixel data as its headers describe it, or of its colour profile
// when that lies further. Headers the reader refuses need no more than they
// have; the decoder says why.
std::uint64_t BmpBytesNeeded(const std::vector<std::uint8_t>& head) {
    const BmpInspection inspection = InspectBMP(head);
    if (!inspection.status.ok()) return head.size();
    const std::uint64_t pixelsEnd =
        std::uint64_t{inspection.description.pixelOffset} + PixelDataBound(inspection.description);
    const std::optional<FileRange> profile = EmbeddedProfileRange(head);
    return profile ? std::max(pixelsEnd, profile->End()) : pixelsEnd;
}

std::string SystemReason(const char* what, int error) { return std::string(what) + " (" + std::strerror(error) + ")"; }

std::optional<std::string> ReadStream(std::FILE* file, InputBytes& input) {
    std::vector<std::uint8_t>& bytes = input.bytes;
    bytes.clear();
    bytes.reserve(kMostHeaderBytes);
    if (!ReadMore(file, kMostHeaderBytes, bytes)) return SystemReason("cannot be read", errno);
    if (bytes.empty()) return "is empty";
    input.format = DetectFormat(bytes);
    switch (input.format) {
        case ImageFormat::Bmp: {
            const std::uint64_t needed = BmpBytesNeeded(bytes);
            // One allocation instead of a vector growing through copies of
            // itself: as much as the headers ask for and the file holds.
            struct stat status {};
            if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
                bytes.reserve(static_cast<std::size_t>(std::min(needed, static_cast<std::uint64_t>(status.st_size))));
            }
            if (needed > bytes.size() && !ReadMore(file, needed - bytes.size(), bytes)) {
                return SystemReason("cannot be read", errno);
            }
            return std::nullopt;
        }
        case ImageFormat::Png:
        case ImageFormat::Jpeg:
            if (!ReadMore(file, kMaxPictureFileBytes + 1 - bytes.size(), bytes)) {
                return SystemReason("cannot be read", errno);
            }
            if (bytes.size() > kMaxPictureFileBytes) return "larger than the 2 GiB this tool reads";
            return std::nullopt;
        default:
            return std::string(FormatDescription(input.format));
    }
}

}  // namespace

std::optional<std::string> ReadInputBytes(const std::string& path, InputBytes& input) {
    if (path == "-") {
        return ReadStream(stdin, input);
    }
    // A directory opens for reading on Linux and then reads as nothing.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "is a directory";
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (opened == nullptr) return SystemReason("cannot be opened", errno);
    const FileHandle file(opened);
    return ReadStream(file.get(), input);
}

}  // namespace florwash
