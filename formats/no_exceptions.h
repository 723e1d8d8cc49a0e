#pragma once

// Keeps exceptions inside the format layer: the codecs call C libraries and
// report through status records, and the only exceptions their own code can
// raise are allocation failures of vectors and strings.

#include <exception>
#include <utility>

#include "decode_status.h"

namespace florwash {

// body() with any exception turned into an OutOfMemory status for format.
template <typename Body>
DecodeStatus DecodeWithoutExceptions(ImageFormat format, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception&) {
        DecodeStatus status;
        status.error = DecodeError::OutOfMemory;
        status.format = format;
        return status;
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
