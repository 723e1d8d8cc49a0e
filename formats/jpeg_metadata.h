#pragma once

// A JPEG file's resolution and ICC profile: read from its marker segments,
// and written into the bytes an encoder made, which TurboJPEG cannot do.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/jpeg_markers.h"
#include "formats/picture_metadata.h"

namespace florwash {

// An ICC profile is cut into APP2 segments of at most this many bytes: a
// segment holds 65533 bytes after its length, less the name, the sequence
// number and the count. At most 255 segments: about 15.9 MiB.
inline constexpr std::size_t kIccBytesPerSegment = 65519;
inline constexpr std::size_t kMaxIccSegments = 255;

// The resolution a JFIF density stands for, rounded to whole pixels per
// metre: dots per inch d give d / 0.0254, dots per centimetre d give 100 d.
// Empty for units 0 (an aspect ratio only) or a density of 0.
std::optional<Resolution> ResolutionOfDensity(const JfifDensity& density);

// The resolution an EXIF XResolution and YResolution stand for, rounded to
// whole pixels per metre as for JFIF; empty without a unit (1) or for a
// denominator of 0.
std::optional<Resolution> ResolutionOfExif(const ExifResolution& exif);

// The JFIF density that gives resolution back most nearly: dots per
// centimetre when pixels per metre are multiples of 100, otherwise whichever
// of dots per inch (rounded to the nearest) and dots per centimetre reads
// back nearer, summed over both sides, dots per centimetre on a tie. Empty
// when neither fits the 16-bit fields.
std::optional<JfifDensity> DensityFor(const Resolution& resolution);

// The resolution and ICC profile of the JPEG file in bytes. The resolution
// is the JFIF density's, or where that has no unit the EXIF one's (as
// cameras and phones write it), turned with the picture by the EXIF
// orientation. A profile whose
// segments do not make one whole (a count that differs, a number missing or
// repeated) is left out.
PictureMetadata ReadJpegMetadata(std::span<const std::uint8_t> bytes);

// Puts metadata into a JPEG file as encoders write it (SOI, then the JFIF
// segment): the density into the JFIF segment and the profile in APP2
// segments right after it. A profile too large for 255 segments, or a file
// without a JFIF segment for the density, goes without; nothing else changes.
void AddJpegMetadata(std::vector<std::uint8_t>& jpeg, const PictureMetadata& metadata);

}  // namespace florwash
