#pragma once

// Little-endian fields read from bytes in memory, for the decoder, which
// works on a whole file held in a span.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "bitmap/little_endian_fields.h"

namespace florwash {

// The field at offset; the caller has checked that it lies within bytes.
template <typename Field>
Field FieldAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::array<std::uint8_t, sizeof(Field)> stored;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), sizeof(Field), stored.begin());
    return FromLittleEndianBytes<Field>(stored);
}

}  // namespace florwash
