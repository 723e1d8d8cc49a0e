/*
 * Turns JFIF densities and EXIF resolutions found by ScanJpegMarkers into pixels per metre and
 * back, rebuilds an ICC profile from its numbered APP2 pieces, and writes both into an encoder's
 * output. Reading prefers the JFIF density, falls back on EXIF, swaps the sides for orientations 5
 * to 8, then joins the profile pieces. Writing patches the density fields of a JFIF segment at
 * offset 2 in place, then inserts the profile's APP2 segments after that segment. DensityFor picks
 * the units whose value ResolutionOfDensity reads back nearest, so a resolution survives a write
 * and a read.
 */
#include "formats/jpeg_metadata.h"

#include <algorithm>
#include <cstdlib>

namespace florwash {

namespace {

constexpr std::uint8_t kUnitsPerInch = 1;
constexpr std::uint8_t kUnitsPerCentimetre = 2;
// The JFIF segment's offsets in a file that starts with it: marker (2), length
// (4), name and version (6 ... 12), units (13), densities (14, 16).
constexpr std::size_t kJfifAt = 2;
constexpr std::size_t kUnitsAt = 13;
constexpr std::size_t kDensityAt = 14;
constexpr std::size_t kSmallestJfif = 18;

// The nearest whole number to numerator / denominator, halves rounded up;
// both are non-negative.
std::int64_t Nearest(std::int64_t numerator, std::int64_t denominator) {
    // Adding half the denominator before dividing rounds halves up: 5 / 3 gives (10 + 3) / 6 = 2,
    // and 7 / 2 gives 16 / 4 = 4.
    return (2 * numerator + denominator) / (2 * denominator);
}

// Pixels per metre from dots per inch: an inch is 0.0254 m exactly.
std::int64_t PelsPerMeterOfInch(std::int64_t dots) { return Nearest(dots * 10000, 254); }

constexpr std::uint16_t kExifInch = 2;
constexpr std::uint16_t kExifCentimetre = 3;

// Pixels per metre from a rational number of dots per unit; 0 (no
// resolution) for a denominator of 0.
std::int64_t PelsPerMeterOfRational(const ExifRational& dots, std::uint16_t unit) {
    if (dots.denominator == 0) return 0;
    // Any unit other than inch is taken as centimetre, since ResolutionOfExif lets only 2 and 3
    // through. For example, 300/1 per inch gives Nearest(3000000, 254) = 11811.
    return unit == kExifInch ? Nearest(std::int64_t{dots.numerator} * 10000, std::int64_t{dots.denominator} * 254)
                             : Nearest(std::int64_t{dots.numerator} * 100, dots.denominator);
}

std::optional<JfifDensity> InUnits(const Resolution& resolution, std::uint8_t units) {
    auto dots = [units](std::int64_t pelsPerMeter) {
        // For 2835 pixels per metre: per inch Nearest(720090, 10000) = 72, per centimetre
        // Nearest(2835, 100) = 28.
        return units == kUnitsPerInch ? Nearest(pelsPerMeter * 254, 10000) : Nearest(pelsPerMeter, 100);
    };
    const std::int64_t x = dots(resolution.xPelsPerMeter), y = dots(resolution.yPelsPerMeter);
    // A side that rounds to 0 or overflows the 16-bit JFIF fields rules these units out.
    if (x < 1 || y < 1 || x > 0xFFFF || y > 0xFFFF) return std::nullopt;
    return JfifDensity{units, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)};
}

// How far the density reads back from resolution, summed over both sides.
std::int64_t Miss(const std::optional<JfifDensity>& density, const Resolution& resolution) {
    // Only called with a density InUnits made, so its units are 1 or 2 and both sides are at least
    // 1.
    const Resolution back = *ResolutionOfDensity(*density);
    return std::abs(std::int64_t{back.xPelsPerMeter} - resolution.xPelsPerMeter) +
           std::abs(std::int64_t{back.yPelsPerMeter} - resolution.yPelsPerMeter);
}

// The profile from its numbered pieces, or empty when they do not make one.
std::vector<std::uint8_t> AssembledProfile(const std::vector<std::span<const std::uint8_t>>& chunks) {
    const std::size_t count = chunks.size();
    std::vector<std::span<const std::uint8_t>> ordered(count);
    for (const std::span<const std::uint8_t> chunk : chunks) {
        // Each piece must name the same count as there are pieces and a sequence number from 1 to
        // that count. With count pieces filling distinct slots, every slot ends up filled.
        if (chunk.size() < 2 || std::size_t{chunk[1]} != count || chunk[0] < 1 || std::size_t{chunk[0]} > count)
            return {};
        std::span<const std::uint8_t>& slot = ordered[chunk[0] - 1];
        // A filled slot means a repeated sequence number.
        if (slot.data() != nullptr) return {};
        slot = chunk.subspan(2);
    }
    std::vector<std::uint8_t> profile;
    for (const std::span<const std::uint8_t> piece : ordered) profile.insert(profile.end(), piece.begin(), piece.end());
    return profile;
}

bool StartsWithJfif(const std::vector<std::uint8_t>& jpeg) {
    // 18 bytes reach the end of the density fields: SOI (2), marker (2), length (2), name (5),
    // version (2), units (1) and densities (4).
    return jpeg.size() >= kSmallestJfif && jpeg[kJfifAt] == 0xFF && jpeg[kJfifAt + 1] == 0xE0 &&
           std::equal(kJfifName.begin(), kJfifName.end(), jpeg.begin() + kJfifAt + 4,
                      [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; });
}

void PutBigEndian16(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

std::vector<std::uint8_t> IccSegments(const std::vector<std::uint8_t>& profile) {
    // This rounds up. A 100000-byte profile needs 2 segments, of 65519 and 34481 bytes, and an
    // empty profile needs none.
    const std::size_t count = (profile.size() + kIccBytesPerSegment - 1) / kIccBytesPerSegment;
    std::vector<std::uint8_t> segments;
    // A profile too large for the count byte gives no segments, so AddJpegMetadata inserts
    // nothing.
    if (count > kMaxIccSegments) return segments;
    segments.reserve(profile.size() + count * (4 + kIccName.size() + 2));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = i * kIccBytesPerSegment;
        const std::size_t size = std::min(kIccBytesPerSegment, profile.size() - start);
        const std::size_t at = segments.size();
        segments.insert(segments.end(), {0xFF, 0xE2, 0, 0});
        // The length counts itself (2), the name (12), the sequence number and count (2) and the
        // data. At most that is 65535, which fits 16 bits.
        PutBigEndian16(segments, at + 2, 2 + kIccName.size() + 2 + size);
        segments.insert(segments.end(), kIccName.begin(), kIccName.end());
        segments.push_back(static_cast<std::uint8_t>(i + 1));
        segments.push_back(static_cast<std::uint8_t>(count));
        segments.insert(segments.end(), profile.begin() + static_cast<std::ptrdiff_t>(start),
                        profile.begin() + static_cast<std::ptrdiff_t>(start + size));
    }
    return segments;
}

}  // namespace

std::optional<Resolution> ResolutionOfDensity(const JfifDensity& density) {
    switch (density.units) {
        case kUnitsPerInch:
            return ResolutionOf(PelsPerMeterOfInch(density.x), PelsPerMeterOfInch(density.y));
        case kUnitsPerCentimetre:
            return ResolutionOf(std::int64_t{density.x} * 100, std::int64_t{density.y} * 100);
        default:
            return std::nullopt;
    }
}

std::optional<Resolution> ResolutionOfExif(const ExifResolution& exif) {
    if (exif.unit != kExifInch && exif.unit != kExifCentimetre) return std::nullopt;
    return ResolutionOf(PelsPerMeterOfRational(exif.x, exif.unit), PelsPerMeterOfRational(exif.y, exif.unit));
}

std::optional<JfifDensity> DensityFor(const Resolution& resolution) {
    const std::optional<JfifDensity> perCentimetre = InUnits(resolution, kUnitsPerCentimetre);
    const std::optional<JfifDensity> perInch = InUnits(resolution, kUnitsPerInch);
    // When one of the two units does not fit, the other is returned, or empty when neither fits.
    if (!perCentimetre || !perInch) return perCentimetre ? perCentimetre : perInch;
    // The comparison is strict, so a tie goes to per centimetre. 2835 per metre reads back as 2835
    // from 72 dpi but as 2800 from 28 per cm, so inch wins.
    return Miss(perInch, resolution) < Miss(perCentimetre, resolution) ? perInch : perCentimetre;
}

PictureMetadata ReadJpegMetadata(std::span<const std::uint8_t> bytes) {
    const JpegMarkers markers = ScanJpegMarkers(bytes);
    PictureMetadata metadata;
    if (markers.density) metadata.resolution = ResolutionOfDensity(*markers.density);
    // EXIF counts only when there is no JFIF segment or its density gives no resolution.
    if (!metadata.resolution && markers.exifResolution) metadata.resolution = ResolutionOfExif(*markers.exifResolution);
    // Orientations 5 to 8 turn the picture a quarter or mirror it along a
    // diagonal: the stored columns become rows.
    if (metadata.resolution && markers.orientation >= 5) {
        std::swap(metadata.resolution->xPelsPerMeter, metadata.resolution->yPelsPerMeter);
    }
    metadata.iccProfile = AssembledProfile(markers.iccChunks);
    return metadata;
}

void AddJpegMetadata(std::vector<std::uint8_t>& jpeg, const PictureMetadata& metadata) {
    const bool jfif = StartsWithJfif(jpeg);
    const std::optional<JfifDensity> density =
        jfif && metadata.resolution ? DensityFor(*metadata.resolution) : std::nullopt;
    if (density) {
        // These fixed offsets are valid because StartsWithJfif found the segment at offset 2 with
        // at least 18 bytes.
        jpeg[kUnitsAt] = density->units;
        PutBigEndian16(jpeg, kDensityAt, density->x);
        PutBigEndian16(jpeg, kDensityAt + 2, density->y);
    }
    if (metadata.iccProfile.empty() || jpeg.size() < kJfifAt) return;
    // This is the end of the JFIF segment, 2 + 2 + its length: a length of 16 puts the profile at
    // 20. Without JFIF, the profile goes right after SOI.
    const std::size_t after = jfif ? kJfifAt + 2 + (std::size_t{jpeg[kJfifAt + 2]} << 8 | jpeg[kJfifAt + 3]) : kJfifAt;
    const std::vector<std::uint8_t> segments = IccSegments(metadata.iccProfile);
    // The min keeps the insertion inside the file when the stored length runs past its end.
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(std::min(after, jpeg.size())), segments.begin(),
                segments.end());
}

}  // namespace florwash
