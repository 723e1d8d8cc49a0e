#pragma once

#include <cstdint>
#include <string>

#include "image_format.h"

namespace florwash {

// Why a PNG or JPEG decoder refused its bytes, in the manner of LoadStatus.
enum class CodecError {
    None,
    WrongFormat,  // the bytes do not start with the decoder's signature
    Truncated,    // the data ends before the picture does
    Corrupt,      // the decoder found the data malformed (detail says how)
    TooLarge,     // the header claims more than kMaxPixelCount pixels
    OutOfMemory,  // the pixels or the decoder's state could not be allocated
};

struct CodecStatus {
    CodecError error = CodecError::None;
    ImageFormat format = ImageFormat::Unknown;  // what the bytes were read as
    std::string detail;                         // the decoder's own words, for Corrupt
    std::int32_t width = 0;                     // the header's size, for TooLarge and OutOfMemory
    std::int32_t height = 0;
    // On success: the source carries transparency (an alpha channel, or a PNG
    // tRNS chunk), so the image has depth 32 and meaningful Alpha bytes.
    bool alphaDeclared = false;

    bool ok() const { return error == CodecError::None; }
    // A short phrase for a message: "not a PNG file", "truncated PNG data",
    // "corrupt JPEG data: DETAIL", and for the sizes the BMP reader's phrases
    // ("too large: W × H pixels, the limit is N pixels").
    std::string Describe() const;
};

}  // namespace florwash
