#pragma once

// The few facts of a JPEG file's marker segments that the TurboJPEG API does
// not report: how the frame is coded, the EXIF orientation and resolution,
// the JFIF density and the pieces of an ICC profile.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace florwash {

// The names that open the segments of JFIF (APP0) and of an ICC profile (APP2).
inline constexpr std::string_view kJfifName{"JFIF\0", 5};
inline constexpr std::string_view kIccName{"ICC_PROFILE\0", 12};

// The density fields of the JFIF segment (APP0): units 0 gives only the
// pixels' aspect ratio, 1 dots per inch, 2 dots per centimetre.
struct JfifDensity {
    std::uint8_t units = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

// The EXIF resolution: XResolution and YResolution as rationals, in
// ResolutionUnit (2 inch, the default; 3 centimetre; 1 none).
struct ExifRational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
};
struct ExifResolution {
    ExifRational x;
    ExifRational y;
    std::uint16_t unit = 2;
};

struct JpegMarkers {
    // The segments end before the first scan: the file is cut short.
    bool endedEarly = false;
    // The start-of-frame marker's second byte (0xC0 baseline, 0xC2
    // progressive, ...), 0 when none was seen.
    std::uint8_t frameMarker = 0;
    std::int32_t orientation = 1;        // EXIF tag 0x0112, 1 ... 8; 1 when absent or invalid
    std::optional<JfifDensity> density;  // from the first JFIF segment
    // From the first EXIF segment, when it gives both sides.
    std::optional<ExifResolution> exifResolution;
    // The payloads of the APP2 segments that hold an ICC profile, after their
    // "ICC_PROFILE" name: sequence number (from 1), count, then the bytes.
    // Views into the scanned bytes, in file order.
    std::vector<std::span<const std::uint8_t>> iccChunks;

    bool Progressive() const;
};

// Walks the marker segments from start-of-image to the first scan. Every read
// is bounded by bytes; damage simply ends the walk.
JpegMarkers ScanJpegMarkers(std::span<const std::uint8_t> bytes);

}  // namespace florwash
