// The names of compressions and header kinds.

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_headers.h"

namespace florwash {

// OS/2 2.x headers give the bit-field and JPEG codes other meanings (Huffman, RLE24) and the PNG
// and alpha-bit-field codes none, so the header kind chooses the name.
std::string_view CompressionName(std::uint32_t compression, BmpHeaderKind kind) {
    const bool os2 = kind == BmpHeaderKind::Os2V2;
    switch (compression) {
        case kBiRgb:
            return "none";
        case kBiRle8:
            return "RLE8";
        case kBiRle4:
            return "RLE4";
        case kBiBitfields:
            return os2 ? "OS/2 Huffman" : "bit fields";
        case kBiJpeg:
            return os2 ? "RLE24" : "JPEG";
        case kBiPng:
            return os2 ? "unknown" : "PNG";
        case kBiAlphaBitfields:
            return os2 ? "unknown" : "alpha bit fields";
        default:
            return "unknown";
    }
}

std::string_view HeaderKindName(BmpHeaderKind kind) {
    switch (kind) {
        case BmpHeaderKind::Os2Core:
            return "OS/2 1.x";
        case BmpHeaderKind::Os2V2:
            return "OS/2 2.x";
        case BmpHeaderKind::Info:
            return "BITMAPINFOHEADER";
        case BmpHeaderKind::InfoV2:
            return "V2 (52 bytes)";
        case BmpHeaderKind::InfoV3:
            return "V3 (56 bytes)";
        case BmpHeaderKind::V4:
            return "V4";
        case BmpHeaderKind::V5:
            return "V5";
        // Unknown breaks to the shared return below, which also covers any value outside the
        // listed kinds.
        case BmpHeaderKind::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace florwash
