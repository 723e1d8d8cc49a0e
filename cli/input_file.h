#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/image_format.h"

namespace florwash {

// The bytes of one input file, read once and in order, so that standard
// input, pipes and process substitution work like files: nothing here asks
// for a file's size or seeks.
struct InputBytes {
    ImageFormat format = ImageFormat::Unknown;
    std::vector<std::uint8_t> bytes;
};

// The most bytes read from a PNG or JPEG input: more than any picture within
// the pixel limit needs, so an endless stream ends in a message, not in all
// the memory there is.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{2} << 30;

// Reads path, or standard input for "-". The format is told from the first
// bytes; a BMP file is read as far as its headers say its pixel data can
// reach (so a forged or endless stream costs no more than the image), a PNG
// or JPEG file to its end. Empty on success, else the reason for the user:
// "is a directory", "cannot be opened (...)", "is empty", "a GIF file",
// "not a picture this tool reads", ...
std::optional<std::string> ReadInputBytes(const std::string& path, InputBytes& input);

}  // namespace florwash
