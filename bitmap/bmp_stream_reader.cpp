// ReadBMP: a file read from a stream once, in order, and decoded from memory.
// The headers come first and are judged before any pixel byte is read, and
// then only the bytes the pixel data can use, so neither a forged size nor an
// endless stream makes the reader hold more than the image's own data.

#include <algorithm>
#include <array>
#include <cerrno>

#include "bitmap/bmp_decoder.h"
#include "bitmap/file_handle.h"
#include "bitmap/pixel_data.h"
#include "platform/scratch_array.h"

namespace florwash {

namespace {

// RLE data is collected in a buffer that doubles from this size up to what
// the headers allow, so a short RLE file costs little memory. Uncompressed
// data gets its exact size at once.
constexpr std::uint64_t kFirstRleBuffer = std::uint64_t{1} << 20;

DecodeStatus StreamError(DecodeError error) {
    DecodeStatus status;
    status.error = error;
    status.systemError = errno;
    return status;
}

// Reads and drops count bytes, or up to the end of the stream.
void PassOver(std::uint64_t count, std::FILE* stream) {
    std::array<std::uint8_t, 4096> scratch;
    while (count > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
        const std::size_t got = std::fread(scratch.data(), 1, wanted, stream);
        count -= got;
        if (got < wanted) {
            return;
        }
    }
}

// Pixel data up to bound bytes, starting with those already read with the
// headers, in a buffer of first bytes that doubles as needed. False when the
// memory cannot be had.
class PixelBuffer {
public:
    bool Collect(std::span<const std::uint8_t> already, std::uint64_t first, std::uint64_t bound, std::FILE* stream) {
        if (!Reserve(std::min<std::uint64_t>(std::max<std::uint64_t>(already.size(), first), bound))) {
            return false;
        }
        std::copy(already.begin(), already.end(), buffer.get());
        length = already.size();
        while (length < bound) {
            if (length == capacity && !Reserve(std::min<std::uint64_t>(capacity * 2, bound))) {
                return false;
            }
            const std::size_t got = std::fread(buffer.get() + length, 1, capacity - length, stream);
            length += got;
            if (got == 0) {
                break;
            }
        }
        return true;
    }

    std::span<const std::uint8_t> Data() const { return {buffer.get(), length}; }

private:
    bool Reserve(std::uint64_t size) {
        auto* grown = static_cast<std::uint8_t*>(std::realloc(buffer.get(), static_cast<std::size_t>(size)));
        if (grown == nullptr && size > 0) {
            return false;
        }
        buffer.release();
        buffer.reset(grown);
        capacity = static_cast<std::size_t>(size);
        return true;
    }

    ScratchArray<std::uint8_t> buffer;
    std::size_t capacity = 0;
    std::size_t length = 0;
};

}  // namespace

DecodeStatus ReadBMP(std::FILE* stream, BMPImage& image, const DecodeOptions& options) {
    std::array<std::uint8_t, kMostHeaderBytes> head;
    const std::size_t headLength = std::fread(head.data(), 1, head.size(), stream);
    if (std::ferror(stream)) {
        return StreamError(DecodeError::ReadFailed);
    }
    const std::span<const std::uint8_t> headers(head.data(), headLength);
    const BmpInspection inspection = InspectBMP(headers);
    if (!inspection.status.ok()) {
        return inspection.status;
    }
    const BmpDescription& description = inspection.description;
    if (description.pixelOffset > headLength) {
        PassOver(description.pixelOffset - headLength, stream);
    }
    PixelBuffer pixels;
    const std::span<const std::uint8_t> already = PixelDataOf(description, headers);
    const std::uint64_t bound = PixelDataBound(description);
    const bool rle = description.compression == kBiRle8 || description.compression == kBiRle4;
    if (!pixels.Collect(already, rle ? kFirstRleBuffer : bound, bound, stream)) {
        DecodeStatus status = StatusOf(description);
        status.error = DecodeError::OutOfMemory;
        return status;
    }
    if (std::ferror(stream)) {
        return StreamError(DecodeError::ReadFailed);
    }
    return DecodePixels(description, headers, pixels.Data(), image, options);
}

DecodeStatus ReadBMPFile(const char* path, BMPImage& image, const DecodeOptions& options) {
    std::FILE* opened = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (opened == nullptr) {
        DecodeStatus status;
        status.error = DecodeError::CannotOpen;
        status.systemError = path != nullptr ? errno : EINVAL;
        return status;
    }
    FileHandle file(opened);
    return ReadBMP(file.get(), image, options);
}

}  // namespace florwash
