#include "formats/jpeg_codec.h"

#include <turbojpeg.h>

#include <array>
#include <cstddef>
#include <memory>

#include "bitmap/image_limits.h"
#include "formats/codec_support.h"
#include "formats/jpeg_markers.h"

namespace florwash {

namespace {

constexpr ImageFormat kFormat = ImageFormat::Jpeg;

struct HandleDestroy {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDestroy>;

// The warning libjpeg gives when the data ends before the picture does.
constexpr std::string_view kPrematureEnd = "Premature end of JPEG file";

std::string_view ColourSpaceName(int colourSpace) {
    switch (colourSpace) {
        case TJCS_GRAY:
            return "grey";
        case TJCS_RGB:
            return "RGB";
        case TJCS_CMYK:
            return "CMYK";
        case TJCS_YCCK:
            return "YCCK";
        default:
            return "YCbCr";
    }
}

struct FrameHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int colourSpace = TJCS_YCbCr;
};

// The decoder's last message without the prefix some of libjpeg's messages
// carry, since the status says "corrupt JPEG data: " itself.
std::string DecoderMessage(void* handle) {
    constexpr std::string_view kPrefix = "Corrupt JPEG data: ";
    std::string_view message = tjGetErrorStr2(handle);
    if (message.starts_with(kPrefix)) message.remove_prefix(kPrefix.size());
    return std::string(message);
}

// The frame header through TurboJPEG, with the pixel limit applied. The
// library answers a file that ends inside its headers, or holds only tables,
// with success and a size of 0 x 0.
CodecStatus ReadFrameHeader(void* handle, std::span<const std::uint8_t> bytes, const JpegMarkers& markers,
                            FrameHeader& frame) {
    int width = 0, height = 0, subsampling = 0;
    const bool failed =
        tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &frame.colourSpace) != 0;
    if (markers.endedEarly && (failed || width < 1 || height < 1)) return MakeStatus(kFormat, CodecError::Truncated);
    if (failed) return MakeStatus(kFormat, CodecError::Corrupt, DecoderMessage(handle));
    if (width < 1 || height < 1) return MakeStatus(kFormat, CodecError::Corrupt, "no frame before the end of the data");
    frame.width = width;
    frame.height = height;
    if (!PixelCountWithinLimit(width, height)) return MakeSizeStatus(kFormat, CodecError::TooLarge, width, height);
    return MakeStatus(kFormat, CodecError::None);
}

// A decoder over a JPEG file whose headers it has read up to the first scan.
struct OpenedJpeg {
    Handle handle{tjInitDecompress()};
    JpegMarkers markers;
    FrameHeader frame;
};

CodecStatus OpenJpeg(std::span<const std::uint8_t> bytes, OpenedJpeg& jpeg) {
    if (DetectFormat(bytes) != kFormat) return MakeStatus(kFormat, CodecError::WrongFormat);
    if (!jpeg.handle) return MakeStatus(kFormat, CodecError::OutOfMemory);
    jpeg.markers = ScanJpegMarkers(bytes);
    return ReadFrameHeader(jpeg.handle.get(), bytes, jpeg.markers, jpeg.frame);
}

// Decodes into the image's pixel block: four bytes a pixel, Blue Green Red and
// a filler byte for colour, C M Y K for CMYK. Any warning stops the decoder:
// libjpeg warns where it guesses (grey for data that ended, or after bytes
// it skipped), and once it has warned TurboJPEG reports a later error as a
// warning too, so a picture decoded past a warning cannot be trusted. The
// progressive scan limit stops a forged file of many tiny scans from taking
// minutes to decode.
CodecStatus DecodeInto(void* handle, std::span<const std::uint8_t> bytes, const FrameHeader& frame, bool cmyk,
                       BMPImage& image) {
    if (!image.SetDimensions(frame.width, frame.height)) {
        return MakeSizeStatus(kFormat, CodecError::OutOfMemory, frame.width, frame.height);
    }
    if (tjDecompress2(handle, bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(image.Row(0)), frame.width,
                      frame.width * static_cast<int>(sizeof(Pixel)), frame.height, cmyk ? TJPF_CMYK : TJPF_BGRX,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        const std::string message = DecoderMessage(handle);
        if (message.starts_with(kPrematureEnd)) return MakeStatus(kFormat, CodecError::Truncated);
        return MakeStatus(kFormat, CodecError::Corrupt, message);
    }
    return MakeStatus(kFormat, CodecError::None);
}

std::uint8_t Product(std::uint32_t a, std::uint32_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

// Red is (1 - C)(1 - K) and so on. The samples are taken as inverted, as
// Adobe's programs store them, so they already hold 1 - C; files with plain
// samples are too rare for other readers to assume them either, even where
// the Adobe segment that would mark the inverted ones is missing.
void CmykToRgb(BMPImage& image) {
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        Pixel* pixel = image.Row(row);
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            // The decoder stored C, M, Y, K in the four bytes of the pixel.
            const Pixel stored = pixel[column];
            const std::uint8_t cyan = stored.Blue, magenta = stored.Green, yellow = stored.Red, black = stored.Alpha;
            pixel[column] = Pixel{Product(yellow, black), Product(magenta, black), Product(cyan, black), 0};
        }
    }
}

void ClearAlpha(BMPImage& image) {
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        Pixel* pixel = image.Row(row);
        for (std::int32_t column = 0; column < image.Width(); ++column) pixel[column].Alpha = 0;
    }
}

// How each EXIF orientation maps the stored picture to the shown one: shown
// pixel (x, y) is stored pixel (u, v), where (u, v) is (y, x) when the sides
// are swapped and (x, y) otherwise, then u mirrored to width - 1 - u and v to
// height - 1 - v where marked. Orientation 6, a quarter turn clockwise, is
// a swap with mirrored rows: its top left pixel is the stored bottom left.
struct OrientationMap {
    bool swapSides;
    bool mirrorColumns;
    bool mirrorRows;
};

constexpr std::array<OrientationMap, 8> kOrientations{{
    {false, false, false},  // 1: as stored
    {false, true, false},   // 2: mirrored left to right
    {false, true, true},    // 3: turned half round
    {false, false, true},   // 4: mirrored top to bottom
    {true, false, false},   // 5: mirrored along the main diagonal
    {true, false, true},    // 6: turned a quarter clockwise
    {true, true, true},     // 7: mirrored along the other diagonal
    {true, true, false},    // 8: turned a quarter anticlockwise
}};

bool Orient(const BMPImage& stored, std::int32_t orientation, BMPImage& shown) {
    const OrientationMap& map = kOrientations[static_cast<std::size_t>(orientation - 1)];
    const std::ptrdiff_t width = stored.Width(), height = stored.Height();
    if (!shown.SetDimensions(map.swapSides ? stored.Height() : stored.Width(),
                             map.swapSides ? stored.Width() : stored.Height())) {
        return false;
    }
    // Index steps in the stored pixel block along u and v, and where (0, 0) lands.
    const std::ptrdiff_t uStep = map.mirrorColumns ? -1 : 1;
    const std::ptrdiff_t vStep = map.mirrorRows ? -width : width;
    const std::ptrdiff_t start = (map.mirrorColumns ? width - 1 : 0) + (map.mirrorRows ? (height - 1) * width : 0);
    const std::ptrdiff_t xStep = map.swapSides ? vStep : uStep;
    const std::ptrdiff_t yStep = map.swapSides ? uStep : vStep;
    const Pixel* source = stored.Row(0);
    for (std::int32_t y = 0; y < shown.Height(); ++y) {
        Pixel* out = shown.Row(y);
        std::ptrdiff_t at = start + y * yStep;
        for (std::int32_t x = 0; x < shown.Width(); ++x, at += xStep) out[x] = source[at];
    }
    return true;
}

// The frame as decoded at the smallest DCT scale whose sides, rounded up as
// the decoder rounds them, are still at least twice minWidth and minHeight.
// The decoder's scaling is a plain average of blocks, which aliases; a
// filter shrinking by 2 or more afterwards smooths that away.
FrameHeader ScaledFrame(const FrameHeader& frame, std::int32_t minWidth, std::int32_t minHeight) {
    const std::int64_t width = 2 * std::int64_t{minWidth}, height = 2 * std::int64_t{minHeight};
    for (const std::int32_t denominator : {8, 4, 2}) {
        const std::int32_t scaledWidth = (frame.width + denominator - 1) / denominator;
        const std::int32_t scaledHeight = (frame.height + denominator - 1) / denominator;
        if (scaledWidth >= width && scaledHeight >= height)
            return FrameHeader{scaledWidth, scaledHeight, frame.colourSpace};
    }
    return frame;
}

}  // namespace

CodecStatus ReadJpegFacts(std::span<const std::uint8_t> bytes, JpegFacts& facts) {
    return DecodeWithoutExceptions(kFormat, [&] {
        OpenedJpeg jpeg;
        CodecStatus status = OpenJpeg(bytes, jpeg);
        if (status.ok()) {
            facts.width = jpeg.frame.width;
            facts.height = jpeg.frame.height;
            facts.colourSpace = ColourSpaceName(jpeg.frame.colourSpace);
            facts.progressive = jpeg.markers.Progressive();
            facts.orientation = jpeg.markers.orientation;
            const bool swapped = kOrientations[static_cast<std::size_t>(facts.orientation - 1)].swapSides;
            facts.shownWidth = swapped ? facts.height : facts.width;
            facts.shownHeight = swapped ? facts.width : facts.height;
            // Entropy-coded data holds no FF D9: a 0xFF byte there is
            // followed by 00 or a restart marker.
            using namespace std::string_view_literals;
            facts.complete = EndsWithMarker(bytes, "\xFF\xD9"sv);
        }
        return status;
    });
}

CodecStatus DecodeJpeg(std::span<const std::uint8_t> bytes, BMPImage& image) { return DecodeJpeg(bytes, image, {}); }

CodecStatus DecodeJpeg(std::span<const std::uint8_t> bytes, BMPImage& image,
                       const std::function<JpegSize(JpegSize shown)>& neededSize) {
    return DecodeWithoutExceptions(kFormat, [&] {
        OpenedJpeg jpeg;
        CodecStatus status = OpenJpeg(bytes, jpeg);
        if (!status.ok()) return status;
        const std::int32_t orientation = jpeg.markers.orientation;
        const bool swapSides = kOrientations[static_cast<std::size_t>(orientation - 1)].swapSides;
        FrameHeader frame = jpeg.frame;
        if (neededSize) {
            const JpegSize needed =
                neededSize(swapSides ? JpegSize{frame.height, frame.width} : JpegSize{frame.width, frame.height});
            frame =
                ScaledFrame(frame, swapSides ? needed.height : needed.width, swapSides ? needed.width : needed.height);
        }
        const bool cmyk = frame.colourSpace == TJCS_CMYK || frame.colourSpace == TJCS_YCCK;
        // Pictures to be turned or mirrored are decoded apart and then moved.
        BMPImage stored;
        BMPImage& target = orientation == 1 ? image : stored;
        status = DecodeInto(jpeg.handle.get(), bytes, frame, cmyk, target);
        if (!status.ok()) return status;
        if (cmyk) {
            CmykToRgb(target);
        } else {
            ClearAlpha(target);
        }
        image.SetDepth(24);
        if (orientation != 1 && !Orient(stored, orientation, image)) {
            return MakeSizeStatus(kFormat, CodecError::OutOfMemory, frame.height, frame.width);
        }
        return status;
    });
}

bool EncodeJpeg(const BMPImage& image, std::int32_t quality, std::vector<std::uint8_t>& jpeg) {
    jpeg.clear();
    if (quality < 1 || quality > 100) return false;
    return EncodeWithoutExceptions([&] {
        const Handle handle(tjInitCompress());
        if (!handle) return false;
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // Blue, Green, Red and a filler byte is the layout of a Pixel, so the
        // encoder reads the image's own memory.
        const int error = tjCompress2(handle.get(), reinterpret_cast<const unsigned char*>(image.Row(0)), image.Width(),
                                      image.Width() * static_cast<int>(sizeof(Pixel)), image.Height(), TJPF_BGRX,
                                      &buffer, &size, TJSAMP_420, quality, 0);
        const std::unique_ptr<unsigned char, decltype(&tjFree)> owned(buffer, &tjFree);
        if (error != 0 || !owned) return false;
        jpeg.assign(owned.get(), owned.get() + size);
        return true;
    });
}

}  // namespace florwash
