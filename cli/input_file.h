#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bitmap/file_handle.h"
#include "formats/image_format.h"

namespace florwash {

// The most bytes read from a PNG or JPEG input: more than any picture within
// the pixel limit needs, so an endless stream ends in a message, not in all
// the memory there is.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{2} << 30;
// The reason given for a larger input.
inline constexpr const char* kTooLargeFile = "larger than the 2 GiB this tool reads";

// One input of the tool, opened once and read once, in order, so that
// standard input, pipes and process substitution work like files: nothing
// here asks for a file's size or seeks. The first bytes are read to tell the
// format; the rest stays in the stream for the reader of that format, or the
// input is a block of bytes in memory with no stream behind it.
class Input {
public:
    // Opens path, or standard input for "-", and reads its first bytes.
    // Empty on success, else the reason for the user: "is a directory",
    // "cannot be opened (...)", "is empty", ...
    std::optional<std::string> Open(const std::string& path);
    // An input held in memory.
    std::optional<std::string> Open(std::span<const std::uint8_t> bytes);

    ImageFormat Format() const { return format; }
    // The bytes read so far (all of them for an input held in memory).
    std::span<const std::uint8_t> First() const { return first; }
    // The rest of the input; null for one held in memory.
    std::FILE* Rest() const { return stream; }
    // The whole input in memory, read to its end, for the PNG and JPEG
    // decoders; a reason for the user when it cannot be read or is larger
    // than any picture within the pixel limit needs.
    std::optional<std::string> ReadAll(std::vector<std::uint8_t>& all) const;
    // The bytes its reader can use: a BMP file's up to the end of its pixel
    // data as its headers describe it, a PNG or JPEG file's to its end.
    std::optional<std::string> ReadUsable(std::vector<std::uint8_t>& bytes) const;

private:
    std::optional<std::string> ReadFirst();

    std::optional<FileHandle> opened;
    std::FILE* stream = nullptr;
    std::vector<std::uint8_t> head;
    std::span<const std::uint8_t> first;
    ImageFormat format = ImageFormat::Unknown;
};

}  // namespace florwash
