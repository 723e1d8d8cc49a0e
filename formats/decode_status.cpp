/*
 * Turns a DecodeStatus into a short message phrase with the same wording, case for case, as
 * CodecStatus::Describe, handing both size errors to a LoadStatus that carries the header's width
 * and height.
 */
#include "formats/decode_status.h"

#include "bitmap/file_status.h"

namespace florwash {

namespace {

// The size phrases are the BMP reader's, so every format words them alike.
std::string SizePhrase(LoadError error, std::int32_t width, std::int32_t height) {
    // Only the error and the two sides are set; the rest of status keeps its default values.
    LoadStatus status;
    status.error = error;
    status.width = width;
    status.height = height;
    return status.Describe();
}

}  // namespace

std::string DecodeStatus::Describe() const {
    // For ImageFormat::Unknown the short name is empty, so WrongFormat reads "not a  file".
    const std::string name(FormatShortName(format));
    switch (error) {
        case DecodeError::None:
            return "decoded";
        case DecodeError::WrongFormat:
            return "not a " + name + " file";
        case DecodeError::Truncated:
            return "truncated " + name + " data";
        case DecodeError::Corrupt:
            return "corrupt " + name + " data: " + detail;
        case DecodeError::TooLarge:
            return SizePhrase(LoadError::TooLarge, width, height);
        case DecodeError::OutOfMemory:
            return SizePhrase(LoadError::OutOfMemory, width, height);
    }
    // Reached only for an error value outside the listed enumerators, such as one cast from an
    // integer.
    return "unknown error";
}

}  // namespace florwash
