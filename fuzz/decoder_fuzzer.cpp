// Any bytes as a BMP file for DecodeBMP: no fault, and
// - InspectBMP gives the verdict DecodeBMP gives (short of memory);
// - an accepted image has the described size, within the pixel limit, and a
//   second decode of the same bytes gives the same pixels;
// - ReadBMP over the same bytes as a stream gives the same result;
// - refuseTruncated refuses exactly the files with missing pixels;
// - where the Exact profile (Load) accepts the file and both profiles define
//   its pixels alike
//   (40-byte header, bottom-up, uncompressed, not 16 bits, every row and a
//   full palette present), both give the same depth, palette and pixels.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_image.h"
#include "bitmap/image_limits.h"

using namespace florwash;

namespace {

// Headers may claim up to 2^28 pixels; the fuzzer spends its time on small
// images, the limit given per call.
constexpr std::int64_t kFuzzPixels = std::int64_t{1} << 16;
constexpr DecodeOptions kSmall{.maxPixels = kFuzzPixels};

void Expect(bool condition) {
    if (!condition) std::abort();
}

bool SamePixels(const BMPImage& a, const BMPImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Depth() != b.Depth()) return false;
    for (std::int32_t row = 0; row < a.Height(); ++row) {
        for (std::int32_t column = 0; column < a.Width(); ++column) {
            if (!(a.Row(row)[column] == b.Row(row)[column])) return false;
        }
    }
    for (std::int32_t index = 0; index < 256; ++index) {
        if (!(a.PaletteColor(index) == b.PaletteColor(index))) return false;
    }
    return true;
}

bool SameVerdict(const DecodeStatus& a, const DecodeStatus& b) {
    return a.error == b.error && a.missingRows == b.missingRows && a.missingPixels == b.missingPixels &&
           a.alphaDeclared == b.alphaDeclared;
}

bool LoadDefinesAlike(const BmpDescription& description) {
    const std::int32_t bits = description.bitsPerPixel;
    const std::optional<std::int32_t> rowSize = StoredRowSize(description.width, bits);
    return description.headerKind == BmpHeaderKind::Info && description.compression == kBiRgb && !description.topDown &&
           bits != 16 && bits != 2 && rowSize &&
           description.fileSize >= description.pixelOffset + std::uint64_t{static_cast<std::uint32_t>(*rowSize)} *
                                                                 static_cast<std::uint32_t>(description.height) &&
           (!IsIndexedDepth(bits) || description.paletteEntries == 1 << bits);
}

void CheckStream(std::span<const std::uint8_t> bytes, const DecodeStatus& status, const BMPImage& image) {
    if (bytes.empty()) return;
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
    Expect(stream != nullptr);
    BMPImage streamed;
    const DecodeStatus streamStatus = ReadBMP(stream, streamed, kSmall);
    std::fclose(stream);
    Expect(SameVerdict(streamStatus, status));
    if (status.ok()) Expect(SamePixels(streamed, image));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const BmpInspection inspection = InspectBMP(bytes, kSmall);
    BMPImage image;
    const DecodeStatus status = DecodeBMP(bytes, image, kSmall);
    // Decoding refuses a file without pixel data, which the headers alone
    // cannot tell.
    Expect(status.error == inspection.status.error || status.error == DecodeError::OutOfMemory ||
           (status.error == DecodeError::NoPixelData && inspection.description.rowsOffset >= size));
    if (!status.ok()) {
        Expect(image.Width() == 1 && image.Height() == 1);
        return 0;
    }
    const BmpDescription& description = inspection.description;
    Expect(image.Width() == description.width && image.Height() == description.height);
    Expect(PixelCountWithinLimit(image.Width(), image.Height(), kFuzzPixels));
    Expect(status.missingPixels >= 0 && status.missingPixels <= std::int64_t{image.Width()} * image.Height());

    BMPImage again;
    Expect(SameVerdict(DecodeBMP(bytes, again, kSmall), status) && SamePixels(again, image));
    Expect(DecodeBMP(bytes, again, {.refuseTruncated = true, .maxPixels = kFuzzPixels}).ok() == !status.truncated());
    CheckStream(bytes, status, image);

    if (LoadDefinesAlike(description)) {
        BMPImage loaded;
        if (DecodeBMP(bytes, loaded, {.profile = DecodeProfile::Exact, .maxPixels = kFuzzPixels}).ok())
            Expect(SamePixels(loaded, image));
    }
    return 0;
}
