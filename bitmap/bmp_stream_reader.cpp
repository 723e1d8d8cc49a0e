// The reader's one way in: bytes in memory, a stream, or both (bytes already
// read from the stream), judged by the inspection's rules and decoded by the
// profile that takes the file. A stream is read once, in order: the headers
// first, then only the bytes the pixel data can use, so neither a forged
// size nor an endless stream makes the reader hold more than the file's own
// pixel data.

#include <algorithm>
#include <array>
#include <cerrno>

#include "bitmap/bmp_decoder.h"
#include "bitmap/exact_profile.h"
#include "bitmap/file_handle.h"
#include "bitmap/pixel_data.h"

namespace florwash {

namespace {

// The Complete profile: headers, then the image, then the pixel data.
DecodeStatus ReadCompleteProfile(ByteSource& source, BMPImage& image, const DecodeOptions& options) {
    std::array<std::uint8_t, kMostHeaderBytes> head;
    const std::span<const std::uint8_t> window = source.Window();
    const std::size_t headLength = std::min(window.size(), head.size());
    std::copy_n(window.begin(), headLength, head.begin());
    const std::span<const std::uint8_t> headers(head.data(), headLength);
    const BmpInspection inspection = InspectBMP(headers, options);
    if (!inspection.status.ok()) {
        return inspection.status;
    }
    source.Skip(inspection.description.rowsOffset);
    return DecodePixels(inspection.description, headers, source, image, options);
}

}  // namespace

DecodeStatus ReadBMP(std::span<const std::uint8_t> first, std::FILE* stream, BMPImage& image,
                     const DecodeOptions& options) {
    ByteSource source(first, stream);
    DecodeOptions chosen = options;
    DecodeError completeRefusal = DecodeError::None;
    if (options.profile == DecodeProfile::ExactThenComplete) {
        // Both profiles judge the same first bytes; the one chosen then reads
        // the file from its start.
        source.Buffer(kMostHeaderBytes);
        const DecodeStatus judged = InspectBMP(source.Window(), options).status;
        chosen.profile = judged.profile;
        completeRefusal = judged.completeRefusal;
    }
    DecodeStatus status;
    if (chosen.profile == DecodeProfile::Exact) {
        status = ReadExactProfile(source, image, chosen);
        status.completeRefusal = completeRefusal;
    } else {
        source.Buffer(kMostHeaderBytes);
        status = ReadCompleteProfile(source, image, chosen);
    }
    // Load has always taken a stream error for the end of the file.
    if (source.Failed() && options.profile != DecodeProfile::Exact) {
        status.error = DecodeError::ReadFailed;
        status.systemError = source.SystemError();
    }
    return status;
}

DecodeStatus ReadBMP(std::FILE* stream, BMPImage& image, const DecodeOptions& options) {
    return ReadBMP({}, stream, image, options);
}

DecodeStatus DecodeBMP(std::span<const std::uint8_t> bytes, BMPImage& image, const DecodeOptions& options) {
    return ReadBMP(bytes, nullptr, image, options);
}

DecodeStatus ReadBMPFile(const char* path, BMPImage& image, const DecodeOptions& options) {
    std::FILE* opened = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (opened == nullptr) {
        DecodeStatus status;
        status.error = DecodeError::CannotOpen;
        status.systemError = path != nullptr ? errno : EINVAL;
        status.profile = options.profile == DecodeProfile::Complete ? DecodeProfile::Complete : DecodeProfile::Exact;
        if (status.profile == DecodeProfile::Exact) {
            // As Load leaves an image it cannot read.
            image.SetDepth(1);
            image.SetDimensions(1, 1);
        }
        return status;
    }
    FileHandle file(opened);
    return ReadBMP(file.get(), image, options);
}

}  // namespace florwash
