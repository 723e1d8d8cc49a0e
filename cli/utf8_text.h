#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace florwash {

// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing
// above U+10FFFF. File names on Linux are bytes and need not be UTF-8.

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0
// when the byte there does not start one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

// Every byte as two lower-case hex digits: "a\xff" gives "61ff".
std::string HexBytes(std::string_view bytes);

}  // namespace florwash
