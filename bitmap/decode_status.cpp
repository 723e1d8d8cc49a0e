// The names and messages of the decoder's records.

#include <cstring>

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_headers.h"
#include "bitmap/file_status.h"

namespace florwash {

namespace {

// The refusals Load shares with this reader, worded as Load words them.
std::string AsLoadWouldSay(LoadError error, const DecodeStatus& status) {
    LoadStatus load;
    load.error = error;
    load.systemError = status.systemError;
    load.width = status.width;
    load.height = status.height;
    return load.Describe();
}

// Names the refused feature: "embedded JPEG is not supported", "RLE24 is not
// supported", ...
std::string CompressionRefusal(const DecodeStatus& status) {
    const std::string name(CompressionName(status.compression, status.headerKind));
    if (name == "unknown") {
        return "unknown compression " + std::to_string(status.compression);
    }
    return (name == "JPEG" || name == "PNG" ? "embedded " : "") + name + " is not supported";
}

std::string Missing(const DecodeStatus& status) {
    return "pixel data ends early: " + std::to_string(status.missingRows) + " of " + std::to_string(status.height) +
           " rows incomplete, " + std::to_string(status.missingPixels) + " pixels missing";
}

}  // namespace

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
        case BmpHeaderKind::Unknown:
            break;
    }
    return "unknown";
}

std::string DecodeStatus::Describe() const {
    const std::string bits = std::to_string(bitsPerPixel) + " bits per pixel";
    switch (error) {
        case DecodeError::None:
            return truncated() ? "decoded; " + Missing(*this) : "decoded";
        case DecodeError::CannotOpen:
            return AsLoadWouldSay(LoadError::CannotOpen, *this);
        case DecodeError::ReadFailed:
            return systemError != 0 ? std::string("read error (") + std::strerror(systemError) + ")" : "read error";
        case DecodeError::NotBmp:
            return AsLoadWouldSay(LoadError::NotBmp, *this);
        case DecodeError::TruncatedHeader:
            return AsLoadWouldSay(LoadError::TruncatedHeader, *this);
        case DecodeError::UnknownHeaderSize:
            return "unknown header size " + std::to_string(headerSize);
        case DecodeError::UnsupportedBitDepth:
            return bits + " is not supported";
        case DecodeError::UnsupportedCompression:
            return CompressionRefusal(*this);
        case DecodeError::CompressionDepthMismatch:
            return std::string(CompressionName(compression, headerKind)) + " at " + bits + " is invalid";
        case DecodeError::TopDownRle:
            return "top-down RLE is invalid";
        case DecodeError::BadDimensions:
            return AsLoadWouldSay(LoadError::BadDimensions, *this);
        case DecodeError::TooLarge:
            return AsLoadWouldSay(LoadError::TooLarge, *this);
        case DecodeError::ZeroMask:
            return "zero bit mask";
        case DecodeError::NonContiguousMask:
            return "bit mask not contiguous";
        case DecodeError::OverlappingMasks:
            return "bit masks overlap";
        case DecodeError::MaskOutsidePixel:
            return "bit mask wider than " + bits;
        case DecodeError::BadPixelOffset:
            return "pixel data offset " + std::to_string(pixelOffset) + " lies inside the headers";
        case DecodeError::TruncatedPixels:
            return Missing(*this);
        case DecodeError::OutOfMemory:
            return AsLoadWouldSay(LoadError::OutOfMemory, *this);
    }
    return "unknown error";
}

}  // namespace florwash
