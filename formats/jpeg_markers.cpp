#include "formats/jpeg_markers.h"

#include <algorithm>
#include <string_view>

namespace florwash {

namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kXResolutionTag = 0x011A;
constexpr std::uint16_t kYResolutionTag = 0x011B;
constexpr std::uint16_t kResolutionUnitTag = 0x0128;
constexpr std::uint16_t kShortType = 3;
constexpr std::uint16_t kRationalType = 5;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; });
}

// Markers without a length field: TEM, the restart markers and SOI.
bool Standalone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// SOF0 ... SOF15 less DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool StartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Reads the TIFF structure inside an EXIF segment, in either byte order.
class TiffReader {
public:
    explicit TiffReader(std::span<const std::uint8_t> tiff) : bytes(tiff), littleEndian(StartsWith(tiff, "II")) {}

    bool Valid() const { return littleEndian || StartsWith(bytes, "MM"); }
    // Values outside the data read as 0, which no caller takes for a real one.
    std::uint32_t Read16(std::uint64_t at) const {
        if (at + 2 > bytes.size()) return 0;
        const std::uint32_t a = bytes[at], b = bytes[at + 1];
        return littleEndian ? a | b << 8 : a << 8 | b;
    }
    std::uint32_t Read32(std::uint64_t at) const {
        const std::uint32_t first = Read16(at), second = Read16(at + 2);
        return littleEndian ? first | second << 16 : first << 16 | second;
    }
    std::uint64_t Size() const { return bytes.size(); }

private:
    std::span<const std::uint8_t> bytes;
    bool littleEndian;
};

// The orientation and resolution in the first IFD, whose offset follows the
// 4-byte byte order mark and magic number. Each entry is tag, type, count
// and a 4-byte value that holds a single SHORT in its first two bytes, or
// the offset of a RATIONAL (numerator, denominator). The first entry of a
// tag counts.
void ReadExif(std::span<const std::uint8_t> tiff, JpegMarkers& markers) {
    const TiffReader reader(tiff);
    if (!reader.Valid()) return;
    const std::uint64_t directory = reader.Read32(4);
    const std::uint32_t entries = reader.Read16(directory);
    bool sawOrientation = false, sawUnit = false;
    std::optional<ExifRational> x, y;
    ExifResolution resolution;
    for (std::uint64_t entry = directory + 2, i = 0; i < entries && entry + 12 <= reader.Size(); ++i, entry += 12) {
        const std::uint32_t tag = reader.Read16(entry), type = reader.Read16(entry + 2);
        if (tag == kOrientationTag && type == kShortType && !sawOrientation) {
            sawOrientation = true;
            const std::uint32_t value = reader.Read16(entry + 8);
            markers.orientation = value >= 1 && value <= 8 ? static_cast<std::int32_t>(value) : 1;
        } else if ((tag == kXResolutionTag || tag == kYResolutionTag) && type == kRationalType) {
            std::optional<ExifRational>& axis = tag == kXResolutionTag ? x : y;
            const std::uint64_t at = reader.Read32(entry + 8);
            if (!axis) axis = ExifRational{reader.Read32(at), reader.Read32(at + 4)};
        } else if (tag == kResolutionUnitTag && type == kShortType && !sawUnit) {
            sawUnit = true;
            resolution.unit = static_cast<std::uint16_t>(reader.Read16(entry + 8));
        }
    }
    if (x && y) {
        resolution.x = *x;
        resolution.y = *y;
        markers.exifResolution = resolution;
    }
}

std::uint16_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// "JFIF\0", the version (2 bytes), then units and the two densities.
void NoteJfif(std::span<const std::uint8_t> payload, JpegMarkers& markers) {
    if (markers.density || payload.size() < 12) return;
    markers.density = JfifDensity{payload[7], BigEndian16(payload, 8), BigEndian16(payload, 10)};
}

void NoteSegment(std::uint8_t marker, std::span<const std::uint8_t> payload, bool& sawExif, JpegMarkers& markers) {
    using namespace std::string_view_literals;
    if (StartOfFrame(marker)) {
        markers.frameMarker = marker;
    } else if (marker == kApp0 && StartsWith(payload, kJfifName)) {
        NoteJfif(payload, markers);
    } else if (marker == kApp1 && !sawExif && StartsWith(payload, "Exif\0\0"sv)) {
        // Only the first EXIF segment counts, as for other readers.
        sawExif = true;
        ReadExif(payload.subspan(6), markers);
    } else if (marker == kApp2 && StartsWith(payload, kIccName)) {
        markers.iccChunks.push_back(payload.subspan(kIccName.size()));
    }
}

}  // namespace

bool JpegMarkers::Progressive() const {
    // SOF2, SOF6, SOF10 and SOF14: progressive with Huffman or arithmetic
    // coding, differential or not.
    return StartOfFrame(frameMarker) && (frameMarker & 0x03) == 0x02;
}

JpegMarkers ScanJpegMarkers(std::span<const std::uint8_t> bytes) {
    JpegMarkers markers;
    bool sawExif = false;
    std::size_t at = 2;  // past start-of-image
    while (true) {
        if (at + 2 > bytes.size()) {
            markers.endedEarly = true;
            return markers;
        }
        if (bytes[at] != 0xFF) return markers;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF || Standalone(marker)) {
            // A fill byte before a marker, or a marker without a segment.
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == kEndOfImage) return markers;
        if (at + 4 > bytes.size()) {
            markers.endedEarly = true;
            return markers;
        }
        const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length < 2) return markers;
        if (at + 2 + length > bytes.size()) {
            markers.endedEarly = true;
            return markers;
        }
        if (marker == kStartOfScan) return markers;
        NoteSegment(marker, bytes.subspan(at + 4, length - 2), sawExif, markers);
        at += 2 + length;
    }
}

}  // namespace florwash
