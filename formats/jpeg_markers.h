#pragma once

// The few facts of a JPEG file's marker segments that the TurboJPEG API does
// not report: how the frame is coded and the EXIF orientation.

#include <cstdint>
#include <span>

namespace florwash {

struct JpegMarkers {
    // The segments end before the first scan: the file is cut short.
    bool endedEarly = false;
    // The start-of-frame marker's second byte (0xC0 baseline, 0xC2
    // progressive, ...), 0 when none was seen.
    std::uint8_t frameMarker = 0;
    std::int32_t orientation = 1;  // EXIF tag 0x0112, 1 ... 8; 1 when absent or invalid

    bool Progressive() const;
};

// Walks the marker segments from start-of-image to the first scan. Every read
// is bounded by bytes; damage simply ends the walk.
JpegMarkers ScanJpegMarkers(std::span<const std::uint8_t> bytes);

}  // namespace florwash
