/*
 * Turns the decode and save status records into short messages for a user. Each Describe switches
 * on the error kind and builds its text from the record's own fields, such as bit depth,
 * dimensions, offsets and counts. A failure that carries an errno gets its strerror text appended.
 * A successful decode can still carry warnings: Warning joins the notes on missing rows, dropped
 * RLE pixels and a refusal that did not stop the decode. The helpers in the anonymous namespace
 * let refusals and warnings share their wording.
 */
#include "bitmap/file_status.h"

#include <cstring>

#include "bitmap/bmp_decoder.h"

namespace florwash {

namespace {

// An errno of 0 means no system error was recorded, so the text stands alone; otherwise the
// strerror text follows in parentheses.
std::string WithSystemError(std::string text, int systemError) {
    if (systemError != 0) {
        text += " (";
        text += std::strerror(systemError);
        text += ")";
    }
    return text;
}

// Joins the sides with a multiplication sign, as in "640 × 480".
std::string Dimensions(std::int32_t width, std::int32_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

// Names the refused feature: "embedded JPEG is not supported", "RLE24 is not
// supported", "bit fields at 24 bits per pixel is not supported", ...
std::string CompressionRefusal(const DecodeStatus& status) {
    const std::string name(CompressionName(status.compression, status.headerKind));
    // Shows the raw compression code, since the name gives the reader nothing to go on.
    if (name == "unknown") {
        return "unknown compression " + std::to_string(status.compression);
    }
    // Bit fields are refused only at some depths, so the depth is part of the message.
    if (name == "bit fields") {
        return name + " at " + std::to_string(status.bitsPerPixel) + " bits per pixel is not supported";
    }
    return (name == "JPEG" || name == "PNG" ? "embedded " : "") + name + " is not supported";
}

std::string Missing(const DecodeStatus& status) {
    return "pixel data ends early: " + std::to_string(status.missingRows) + " of " + std::to_string(status.height) +
           " rows incomplete, " + std::to_string(status.missingPixels) + " pixels missing";
}

std::string Dropped(const DecodeStatus& status) {
    return "RLE runs go past the end of their rows: " + std::to_string(status.droppedPixels) + " pixels dropped";
}

}  // namespace

std::string DecodeStatus::Describe() const {
    const std::string bits = std::to_string(bitsPerPixel) + " bits per pixel";
    switch (error) {
        case DecodeError::None: {
            // An empty warning leaves a plain "decoded".
            const std::string warning = Warning();
            return warning.empty() ? "decoded" : "decoded; " + warning;
        }
        case DecodeError::CannotOpen:
            return WithSystemError("cannot be opened", systemError);
        case DecodeError::ReadFailed:
            return WithSystemError("read error", systemError);
        case DecodeError::NotBmp:
            return "not a BMP file";
        case DecodeError::TruncatedHeader:
            return "truncated header";
        case DecodeError::UnknownHeaderSize:
            return "unknown info header size (biSize) " + std::to_string(headerSize);
        case DecodeError::UnsupportedBitDepth:
            return bits + " is not supported";
        case DecodeError::UnsupportedCompression:
            return CompressionRefusal(*this);
        case DecodeError::CompressionDepthMismatch:
            return std::string(CompressionName(compression, headerKind)) + " at " + bits + " is invalid";
        case DecodeError::TopDownRle:
            return "top-down RLE is invalid";
        case DecodeError::BadDimensions:
            return "bad dimensions " + Dimensions(width, height);
        case DecodeError::TooLarge:
            return "too large: " + Dimensions(width, height) + " pixels, the limit is " + std::to_string(pixelLimit) +
                   " pixels";
        case DecodeError::NonContiguousMask:
            return "bit mask not contiguous";
        case DecodeError::OverlappingMasks:
            return "bit masks overlap";
        case DecodeError::MaskOutsidePixel:
            return "bit mask wider than " + bits;
        case DecodeError::BadPixelOffset:
            return "pixel data offset (bfOffBits) " + std::to_string(pixelOffset) + " lies inside the headers";
        case DecodeError::NoPixelData:
            return "no pixel data";
        case DecodeError::TruncatedPixels:
            return Missing(*this);
        case DecodeError::DamagedPixels:
            return Dropped(*this);
        case DecodeError::OutOfMemory:
            return "too large: not enough memory for " + Dimensions(width, height) + " pixels";
    }
    // Reached only when error holds a value outside the named enumerators, since every named case
    // returns.
    return "unknown error";
}

std::string DecodeStatus::Warning() const {
    std::string text;
    // Puts "; " between parts but not before the first, so a single warning has no leading
    // separator.
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (truncated()) add(Missing(*this) + " (read as white)");
    if (droppedPixels > 0) add(Dropped(*this));
    if (completeRefusal != DecodeError::None) {
        // Describes the refusal through a copy whose error is completeRefusal. Because that error
        // is not None, the copy's Describe takes a refusal case and never calls Warning again, so
        // there is no recursion.
        DecodeStatus refusal = *this;
        refusal.error = completeRefusal;
        add("read as the module reads it, though " + refusal.Describe());
    }
    return text;
}

std::string SaveStatus::Describe() const {
    switch (error) {
        case SaveError::None:
            return "saved";
        case SaveError::CannotOpen:
            return WithSystemError("cannot be opened for writing", systemError);
        case SaveError::WriteFailed:
            return WithSystemError("write failed", systemError);
        case SaveError::TooLarge:
            return "too large for a BMP file (over 4 GiB)";
    }
    return "unknown error";
}

}  // namespace florwash
