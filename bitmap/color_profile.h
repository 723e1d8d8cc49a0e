#pragma once

// ICC colour profiles embedded in BMP files. A file with the 124-byte V5 info
// header embeds one when bV5CSType is PROFILE_EMBEDDED ('MBED'); bV5ProfileData
// gives its place, counted from the start of the info header, and
// bV5ProfileSize its length. Writers put it after the pixel data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bitmap/bmp_headers.h"

namespace florwash {

// File offsets of the V5 header's colour-space fields.
inline constexpr std::size_t kColorSpaceOffset = kFileHeaderSize + 56;
inline constexpr std::size_t kIntentOffset = kFileHeaderSize + 108;
inline constexpr std::size_t kProfileDataOffset = kFileHeaderSize + 112;
inline constexpr std::size_t kProfileSizeOffset = kFileHeaderSize + 116;
// bV5CSType values.
inline constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'
inline constexpr std::uint32_t kProfileLinked = 0x4C494E4B;    // 'LINK'

// Real profiles take a few KiB, rarely a few MiB; a header claiming more is
// not believed, so a forged one cannot make a reader hold gigabytes.
inline constexpr std::uint32_t kMaxEmbeddedProfileBytes = std::uint32_t{16} << 20;

struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t End() const { return offset + size; }
};

// Where the headers at the start of bytes place an embedded profile; empty
// when the file is refused, or its headers declare none, give it no bytes or
// more than kMaxEmbeddedProfileBytes, or place its end more than that past
// the end of the pixel data (so reading a stream up to the profile costs a
// bounded amount beyond the picture). Needs only the headers.
std::optional<FileRange> EmbeddedProfileRange(std::span<const std::uint8_t> bytes);

// The embedded profile's bytes within the whole file; empty when there is
// none or it reaches beyond the file.
std::span<const std::uint8_t> EmbeddedProfile(std::span<const std::uint8_t> file);

// The start of a BMP file that embeds a profile of profileSize bytes, made
// from bmp, a file as Save writes it (or one with a 52, 56, 108 or 124-byte
// header): the file header and the info header grown in place to a V5 one,
// bit masks stored after a 40-byte header becoming its mask fields, with the
// offsets and sizes that follow. The new file is bytes, then bmp from
// replaced on (palette and pixels unchanged), then the profile; so a large
// picture is never copied to embed one. Empty for another header, an empty
// profile or a file over 4 GiB.
struct ProfileHead {
    std::vector<std::uint8_t> bytes;
    std::size_t replaced = 0;
};
std::optional<ProfileHead> HeadEmbeddingProfile(std::span<const std::uint8_t> bmp, std::size_t profileSize);

}  // namespace florwash
