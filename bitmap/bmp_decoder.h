#pragma once

// The library's one BMP reader. Its Complete profile reads the whole format;
// its Exact profile is BMPImage::Load (which reads a narrow slice of the
// format, uncompressed bottom-up files, and stays as it is), and Load,
// LoadWithStatus and LoadVerdict are that profile's wrappers.
//
// It reads every header kind (OS/2 1.x and 2.x, the 40-byte info header and
// its 52, 56, 108 and 124-byte successors), rows bottom-up and top-down,
// 1, 2, 4, 8, 16, 24 and 32 bits per pixel, RLE8, RLE4 and bit fields with
// any contiguous masks. InspectBMP reads the headers alone; DecodeBMP reads
// them with the same code and then the pixels. Nothing here throws.
//
// The decoded image:
// - 1, 4 and 8 bits (and RLE4, RLE8) keep their depth and palette; 2 bits
//   becomes depth 8 with the file's four entries, since BMPImage has no depth
//   2. Palette entries the file does not supply are black (Alpha 0), so an
//   index beyond the palette draws black, as browsers draw it. Alpha is the
//   entry's fourth byte, as Load takes it (0 for OS/2 1.x's 3-byte entries).
// - 16, 24 and 32 bits keep their depth. Every channel of a bit field is
//   scaled to 0 ... 255 with rounding (v x 255 / max), so a 5-bit 31 is 255.
//   An alpha mask fills Alpha (Save writes 16-bit images as 5-6-5 without
//   it); without one Alpha is 0, except that 32-bit BI_RGB files keep their
//   fourth byte in Alpha as Load does (not declared as alpha: most such
//   files leave it 0 or fill it with junk).
// - Bit-field masks of 0 give their channel 0 (as ImageMagick and the
//   public reference pictures have it); masks that are not one run of bits,
//   overlap or leave the pixel are refused.
// - The resolution is kept exactly, in pixels per metre as stored.
// - ICC profiles are reported, not applied.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "bmp_image.h"
#include "decode_status.h"
#include "image_limits.h"

namespace florwash {

struct DecodeOptions {
    DecodeProfile profile = DecodeProfile::Complete;
    // Refuse a file whose pixel data ends early instead of decoding what is
    // there and reporting the rest as missing; decided from the file's size
    // before the image is allocated wherever the format allows (all but RLE).
    bool refuseTruncated = false;
    // Refuse RLE data whose runs go past the end of their rows instead of
    // dropping the extra pixels and counting them.
    bool refuseDamaged = false;
    // Refuse a file that ends where its pixel data should start, before the
    // image is allocated, instead of giving a white picture of the claimed
    // size (which Load does).
    bool refuseNoPixelData = true;
    // The most pixels an image may have; a larger one is refused as too
    // large before anything is allocated. Lower it for untrusted files (a
    // fuzzer, a server), raise it for huge ones.
    std::int64_t maxPixels = kMaxPixelCount;
};

// biCompression values beyond those in bmp_headers.h. 3 and 4 mean OS/2
// Huffman and RLE24 under an OS/2 2.x header.
inline constexpr std::uint32_t kBiJpeg = 4;
inline constexpr std::uint32_t kBiPng = 5;
inline constexpr std::uint32_t kBiAlphaBitfields = 6;

enum class IccProfile { None, Embedded, Linked };

struct BitMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};

// What the headers say, as far as they were read.
struct BmpDescription {
    BmpHeaderKind headerKind = BmpHeaderKind::Unknown;
    std::uint32_t headerSize = 0;  // biSize
    std::int32_t width = 0;
    std::int32_t height = 0;  // rows, positive even for a top-down file
    bool topDown = false;     // a negative biHeight
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t compression = 0;      // biCompression as stored
    std::string_view compressionName;   // "none", "RLE8", "bit fields", ...
    BitMasks masks;                     // the masks in effect at 16 and 32 bits
    bool alphaDeclared = false;         // a non-zero alpha mask is in effect
    std::int32_t paletteEntries = 0;    // entries read from the file
    std::int32_t paletteEntrySize = 4;  // bytes per entry: 3 for OS/2 1.x
    std::uint32_t paletteOffset = 0;    // file offset of the first entry
    IccProfile iccProfile = IccProfile::None;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t pixelOffset = 0;  // bfOffBits
    // Where the rows are read from: bfOffBits, but for the Exact profile the
    // end of its palette or masks and its gap, which need not be bfOffBits.
    std::uint64_t rowsOffset = 0;
    std::uint32_t imageSizeField = 0;  // biSizeImage
    std::uint32_t fileSizeField = 0;   // bfSize
    std::uint64_t fileSize = 0;        // the bytes actually given
};

struct BmpInspection {
    BmpDescription description;
    // Whether DecodeBMP would decode the pixels, and why not. For
    // uncompressed data the missing rows are counted already; for RLE only
    // decoding can tell.
    DecodeStatus status;
};

// The name of a compression value under a header kind: "none", "RLE8",
// "RLE4", "bit fields", "alpha bit fields", "JPEG", "PNG", "OS/2 Huffman",
// "RLE24", or "unknown".
std::string_view CompressionName(std::uint32_t compression, BmpHeaderKind kind);
// "OS/2 1.x", "OS/2 2.x", "BITMAPINFOHEADER", "V2 (52 bytes)", "V3 (56
// bytes)", "V4", "V5", or "unknown".
std::string_view HeaderKindName(BmpHeaderKind kind);

// Reads and checks the headers, masks and palette size of a BMP file held in
// bytes, by the rules of options.profile (ExactThenComplete: Exact's verdict
// when it takes the file, else Complete's). Allocates no pixels, so a forged
// 16000 x 16000 header costs nothing. This is where every header rule of
// the library lives; the readers below start here.
BmpInspection InspectBMP(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

// Decodes a BMP file held in bytes into image. With the Complete profile a
// refusal leaves the image unchanged, but for an RLE file refused as
// truncated or damaged, which is left as decoded; with the Exact profile the
// image is left as Load leaves it. Never reads outside bytes.
DecodeStatus DecodeBMP(std::span<const std::uint8_t> bytes, BMPImage& image, const DecodeOptions& options = {});

// Reads a BMP file from a stream (a pipe works: its size is never asked) and
// decodes it. Reads the headers first, then only the bytes the pixel data can
// need: whole rows when uncompressed, at most a worst-case encoding of the
// image for RLE, so an endless stream is never read to its end. A gap before
// the pixel data is passed over, never held.
DecodeStatus ReadBMP(std::FILE* stream, BMPImage& image, const DecodeOptions& options = {});
// The same for a file whose first bytes were read from stream already (to
// tell its format, say): they come first, then the rest of stream. stream
// may be null, for a file held wholly in first.
DecodeStatus ReadBMP(std::span<const std::uint8_t> first, std::FILE* stream, BMPImage& image,
                     const DecodeOptions& options = {});
DecodeStatus ReadBMPFile(const char* path, BMPImage& image, const DecodeOptions& options = {});

}  // namespace florwash
