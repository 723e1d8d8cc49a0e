#pragma once

// The decoder's parts behind bmp_decoder.h, shared by the memory and stream
// entry points: both inspect the headers, find the pixel data, then call
// DecodePixels.

#include <cstdint>
#include <span>

#include "bitmap/bmp_decoder.h"

namespace florwash {

class ByteSource;

// Every file's headers, masks and palette lie within its first bytes: the
// file header, the longest info header this reader knows (124 bytes) and a
// palette of 256 four-byte entries (masks after a 40-byte header end at 70).
inline constexpr std::size_t kMostHeaderBytes = 14 + 124 + 256 * 4;

// The most pixel data decoding can use: every row when uncompressed; for RLE
// what the wordiest encoding of the image takes (two bytes per pixel, as
// one-pixel runs, plus end-of-line and delta codes on every row and the
// end-of-bitmap code). More bytes are never read.
std::uint64_t PixelDataBound(const BmpDescription& description);

// The pixel data within a whole file's bytes: from bfOffBits, at most
// PixelDataBound bytes; empty when bfOffBits lies at or beyond the end.
std::span<const std::uint8_t> PixelDataOf(const BmpDescription& description, std::span<const std::uint8_t> file);

// Bytes of a stored row that hold pixels: the row without its padding.
std::uint64_t RowPixelBytes(const BmpDescription& description);

// Rows of an uncompressed file that available bytes of pixel data hold. A
// row counts once its pixel bytes are there, even if its padding is not.
std::int32_t CompleteRows(const BmpDescription& description, std::uint64_t available);

// Sets up image (size, depth, palette from headerBytes, resolution) and
// decodes the pixel data, which source holds from its start on, reading no
// more of it than PixelDataBound. description is one InspectBMP accepted;
// headerBytes hold at least the palette.
DecodeStatus DecodePixels(const BmpDescription& description, std::span<const std::uint8_t> headerBytes,
                          ByteSource& source, BMPImage& image, const DecodeOptions& options);

// The status fields a description gives, with error None.
DecodeStatus StatusOf(const BmpDescription& description);

}  // namespace florwash
