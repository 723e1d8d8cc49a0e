#pragma once

#include <cstdint>
#include <string>

namespace florwash {

// An RLE8 version of the photo-like 8-bit file of PhotoFile: the same indices
// coded as runs of equal bytes and absolute runs, each row ended by an
// end-of-line code. Empty when it could not be made.
std::string PhotoRle8File(std::int32_t width, std::int32_t height);

}  // namespace florwash
