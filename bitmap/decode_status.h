#pragma once

// What reading a BMP file gave: the one record of every reader in this
// library (Load, LoadWithStatus and LoadVerdict give it as LoadStatus), with
// the one Describe that words each condition.

#include <cstdint>
#include <string>

namespace florwash {

// How a file is read.
// - Complete: every header kind, row order, depth and compression the format
//   has (see bmp_decoder.h).
// - Exact: the module's reader, BMPImage::Load: 40-byte info fields,
//   bottom-up rows, uncompressed or 16-bit bit fields, with its palette,
//   gap and 16-bit rules, quirks included.
// - ExactThenComplete: Exact when its header rules take the file, else
//   Complete; judged on the headers, so the file is still read once.
enum class DecodeProfile { Complete, Exact, ExactThenComplete };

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

enum class DecodeError {
    None,
    CannotOpen,                // the path could not be opened
    ReadFailed,                // the stream reported an error
    NotBmp,                    // no "BM" signature
    TruncatedHeader,           // the data ends inside the headers, masks or palette
    UnknownHeaderSize,         // biSize of no known header kind
    UnsupportedBitDepth,       // 64 bits per pixel, or not a BMP depth at all
    UnsupportedCompression,    // embedded JPEG or PNG, OS/2 Huffman, RLE24, unknown; for Exact all but 0 and 3 at 16
    CompressionDepthMismatch,  // RLE8 not at 8 bits, RLE4 not at 4, bit fields not at 16 or 32
    TopDownRle,                // RLE rows are bottom-up by definition
    BadDimensions,             // width not positive, height 0 (or -2^31); for Exact a top-down file too
    TooLarge,                  // over the pixel limit, or a row beyond 32-bit sizes
    NonContiguousMask,         // a mask with a gap in its bits
    OverlappingMasks,          // two masks share a bit
    MaskOutsidePixel,          // a mask reaches beyond the pixel's bits
    BadPixelOffset,            // bfOffBits points into the headers or palette
    NoPixelData,               // the file ends where its pixel data should start
    TruncatedPixels,           // pixel data ends early and the options refuse it
    DamagedPixels,             // RLE runs beyond their rows and the options refuse it
    OutOfMemory,               // the pixels could not be allocated
};

struct DecodeStatus {
    DecodeError error = DecodeError::None;
    int systemError = 0;  // errno of CannotOpen and ReadFailed
    // The profile that read (or refused) the file: Complete or Exact.
    DecodeProfile profile = DecodeProfile::Complete;
    // Header values the message names.
    BmpHeaderKind headerKind = BmpHeaderKind::Unknown;
    std::uint32_t headerSize = 0;
    std::uint32_t compression = 0;
    std::uint16_t bitsPerPixel = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pixelOffset = 0;
    std::int64_t pixelLimit = 0;  // the limit TooLarge names
    // Pixel data that ended early: the rows not wholly decoded and the pixels
    // not decoded (an uncompressed file loses whole rows). Missing pixels are
    // white, Alpha 0. A warning while error is None.
    std::int32_t missingRows = 0;
    std::int64_t missingPixels = 0;
    // RLE pixels dropped because their runs went past the end of the row (a
    // missing end-of-line, say). A warning while error is None.
    std::int64_t droppedPixels = 0;
    // ExactThenComplete read the file with the Exact profile, whose rules
    // take files the Complete profile refuses: why Complete refused it. The
    // picture is the module's reading, which others may not share: a warning.
    DecodeError completeRefusal = DecodeError::None;
    bool alphaDeclared = false;

    bool ok() const { return error == DecodeError::None; }
    bool truncated() const { return missingPixels > 0; }
    // A short phrase: "decoded", "embedded JPEG is not supported", "bit masks
    // overlap", "pixel data ends early: 3 of 9 rows incomplete, 27 pixels
    // missing", ...; a decoded file with warnings gives "decoded; " and them.
    std::string Describe() const;
    // The warnings of a decoded file, "; "-separated: pixel data that ends
    // early, dropped RLE pixels, a reading only the Exact profile gives.
    // Empty when there are none.
    std::string Warning() const;
};

}  // namespace florwash
