#pragma once

// The full BMP reader, beside BMPImage::Load (which reads a narrow slice of
// the format, uncompressed bottom-up files, and stays as it is).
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
// - The resolution is kept exactly, in pixels per metre as stored.
// - ICC profiles are reported, not applied.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "bmp_image.h"

namespace florwash {

struct DecodeOptions {
    // Refuse a file whose pixel data ends early instead of decoding what is
    // there and reporting the rest as missing.
    bool refuseTruncated = false;
};

// The info header's kind, told by its size.
enum class BmpHeaderKind {
    Unknown,
    Os2Core,  // 12 bytes: 16-bit sizes, 3-byte palette entries
    Os2V2,    // 16 ... 64 bytes other than 40, 52 and 56
    Info,     // 40 bytes
    InfoV2,   // 52 bytes: adds the red, green and blue masks
    InfoV3,   // 56 bytes: adds the alpha mask
    V4,       // 108 bytes: colour space and endpoints
    V5,       // 124 bytes: rendering intent and ICC profile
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
    std::uint32_t pixelOffset = 0;     // bfOffBits
    std::uint32_t imageSizeField = 0;  // biSizeImage
    std::uint32_t fileSizeField = 0;   // bfSize
    std::uint64_t fileSize = 0;        // the bytes actually given
};

enum class DecodeError {
    None,
    CannotOpen,                // the path could not be opened
    ReadFailed,                // the stream reported an error
    NotBmp,                    // no "BM" signature
    TruncatedHeader,           // the data ends inside the headers, masks or palette
    UnknownHeaderSize,         // biSize of no known header kind
    UnsupportedBitDepth,       // 64 bits per pixel, or not a BMP depth at all
    UnsupportedCompression,    // embedded JPEG or PNG, OS/2 Huffman, RLE24, unknown
    CompressionDepthMismatch,  // RLE8 not at 8 bits, RLE4 not at 4, bit fields not at 16 or 32
    TopDownRle,                // RLE rows are bottom-up by definition
    BadDimensions,             // width not positive, height 0 (or -2^31)
    TooLarge,                  // over kMaxPixelCount, or a row beyond 32-bit sizes
    ZeroMask,                  // a red, green or blue mask of 0
    NonContiguousMask,         // a mask with a gap in its bits
    OverlappingMasks,          // two masks share a bit
    MaskOutsidePixel,          // a mask reaches beyond the pixel's bits
    BadPixelOffset,            // bfOffBits points into the headers or palette
    TruncatedPixels,           // pixel data ends early and the options refuse it
    OutOfMemory,               // the pixels could not be allocated
};

struct DecodeStatus {
    DecodeError error = DecodeError::None;
    int systemError = 0;  // errno of CannotOpen and ReadFailed
    // Header values the message names.
    BmpHeaderKind headerKind = BmpHeaderKind::Unknown;
    std::uint32_t headerSize = 0;
    std::uint32_t compression = 0;
    std::uint16_t bitsPerPixel = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pixelOffset = 0;
    // Pixel data that ended early: the rows not wholly decoded and the pixels
    // not decoded (an uncompressed file loses whole rows). Missing pixels are
    // white, Alpha 0. A warning while error is None.
    std::int32_t missingRows = 0;
    std::int64_t missingPixels = 0;
    bool alphaDeclared = false;

    bool ok() const { return error == DecodeError::None; }
    bool truncated() const { return missingPixels > 0; }
    // A short phrase: "decoded", "decoded; pixel data ends early: 3 of 9 rows
    // incomplete, 27 pixels missing", "embedded JPEG is not supported", "bit
    // masks overlap", ...
    std::string Describe() const;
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
// bytes. Allocates no pixels, so a forged 16000 x 16000 header costs nothing.
BmpInspection InspectBMP(std::span<const std::uint8_t> bytes);

// Decodes a BMP file held in bytes into image. On any refusal but
// TruncatedPixels the image is unchanged; with refuseTruncated a truncated
// file leaves the image as decoded so far. Never reads outside bytes.
DecodeStatus DecodeBMP(std::span<const std::uint8_t> bytes, BMPImage& image, const DecodeOptions& options = {});

// Reads a BMP file from a stream (a pipe works: its size is never asked) and
// decodes it. Reads the headers first, then only the bytes the pixel data can
// need: whole rows when uncompressed, at most a worst-case encoding of the
// image for RLE, so an endless stream is never read to its end. A gap before
// the pixel data is passed over, never held.
DecodeStatus ReadBMP(std::FILE* stream, BMPImage& image, const DecodeOptions& options = {});
DecodeStatus ReadBMPFile(const char* path, BMPImage& image, const DecodeOptions& options = {});

}  // namespace florwash
