#pragma once

// What the PNG and JPEG codecs share: making their status records, and
// keeping exceptions inside the format layer. The codecs call C libraries and
// report through status records; the only exceptions their own code can raise
// are allocation failures of vectors and strings.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "formats/codec_status.h"

namespace florwash {

inline CodecStatus MakeStatus(ImageFormat format, CodecError error, std::string detail = {}) {
    CodecStatus status;
    status.error = error;
    status.format = format;
    status.detail = std::move(detail);
    return status;
}

// A status about the size a header gives. PNG sides are at most 2^31 - 1 and
// JPEG sides 65535, so they fit.
inline CodecStatus MakeSizeStatus(ImageFormat format, CodecError error, std::int64_t width, std::int64_t height) {
    CodecStatus status = MakeStatus(format, error);
    status.width = static_cast<std::int32_t>(width);
    status.height = static_cast<std::int32_t>(height);
    return status;
}

// How far from the end a file's end marker is looked for: some writers put
// padding or a few stray bytes after it.
inline constexpr std::size_t kEndMarkerSearchBytes = 4096;

// The marker occurs in the last kEndMarkerSearchBytes of bytes: a complete
// file, told from its end alone, without decoding.
inline bool EndsWithMarker(std::span<const std::uint8_t> bytes, std::string_view marker) {
    const std::size_t tail = std::min(bytes.size(), kEndMarkerSearchBytes);
    const auto last = bytes.subspan(bytes.size() - tail);
    return std::search(last.begin(), last.end(), marker.begin(), marker.end(), [](std::uint8_t actual, char expected) {
               return actual == static_cast<std::uint8_t>(expected);
           }) != last.end();
}

// body() with any exception turned into an OutOfMemory status for format.
template <typename Body>
CodecStatus DecodeWithoutExceptions(ImageFormat format, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception&) {
        return MakeStatus(format, CodecError::OutOfMemory);
    }
}

// body() with any exception turned into false.
template <typename Body>
bool EncodeWithoutExceptions(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace florwash
