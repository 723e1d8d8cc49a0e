// The 24- and 32-bit row codecs move whole words where they can. Compared here
// with the byte-by-byte contract at every width up to 33 and a wide one: which
// bytes and pixels they touch, Alpha kept by the 24-bit decoder, and the
// length check that comes first.

#include <gtest/gtest.h>

#include <random>

#include "bitmap/bmp_image.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

// Every buffer starts filled with this byte, so after a call any position that still holds it is
// one the codec left alone.
constexpr std::uint8_t kSentinel = 0xA7;

// Keeps the low 8 bits of each draw from the fixture's generator, so the bytes differ from call to
// call but a run repeats exactly.
Bytes RandomBytes(std::size_t count, std::mt19937& random) {
    Bytes bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// Widths 1 to 33 and then 1001, 34 in all: short rows with each small leftover count after whole
// words, and one long row.
std::vector<std::int32_t> Widths() {
    std::vector<std::int32_t> widths;
    for (std::int32_t width = 1; width <= 33; ++width) widths.push_back(width);
    widths.push_back(1001);
    return widths;
}

// One fixture serves every width in a test: Prepare rebuilds image and before each time, while the
// generator seeded with 99 runs on across them.
class TrueColourCodecs : public ::testing::Test {
protected:
    // A 3-row image of random pixels; the codecs work on the middle row.
    void Prepare(std::int32_t width) {
        // An ASSERT failure here returns from Prepare only; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(image.SetDimensions(width, 3));
        FillRandom(image, static_cast<std::uint32_t>(width));
        ASSERT_TRUE(before.SetDimensions(width, 3));
        for (std::int32_t row = 0; row < 3; ++row)
            for (std::int32_t column = 0; column < width; ++column)
                before.At(column, row) = image.At(column, row);
    }

    // image must equal before except in row 1, where it holds expected.
    void ExpectOnlyRowOneIs(const std::vector<Pixel>& expected) {
        // Putting the expected pixels into row 1 of before lets one SamePixels call check row 1
        // and that rows 0 and 2 are unchanged; expected needs at least Width() entries.
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            before.At(column, 1) = expected[static_cast<std::size_t>(column)];
        }
        EXPECT_TRUE(SamePixels(image, before));
    }

    BMPImage image;
    BMPImage before;
    std::mt19937 random{99};
};

TEST_F(TrueColourCodecs, DecodeRow24TakesBlueGreenRedAndKeepsAlpha) {
    for (const std::int32_t width : Widths()) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        Prepare(width);
        // Exactly three bytes per pixel with no row padding, and that exact count is passed as the
        // length.
        const Bytes stored = RandomBytes(static_cast<std::size_t>(width) * 3, random);
        // Row 1 has a row on each side, and ExpectOnlyRowOneIs checks that both stay as they were.
        ASSERT_TRUE(image.DecodeRow24(stored.data(), width * 3, 1));
        std::vector<Pixel> expected;
        for (std::int32_t c = 0; c < width; ++c) {
            const std::size_t at = static_cast<std::size_t>(c) * 3;
            // Stored bytes run Blue, Green, Red per pixel, the order of Pixel's fields; Alpha has
            // no byte and must be what the row held, so width 2 with bytes b0 to b5 expects
            // {b0,b1,b2,a0} and {b3,b4,b5,a1}.
            expected.push_back(Pixel{stored[at], stored[at + 1], stored[at + 2], before.At(c, 1).Alpha});
        }
        ExpectOnlyRowOneIs(expected);
    }
}

TEST_F(TrueColourCodecs, DecodeRow32TakesAllFourBytes) {
    for (const std::int32_t width : Widths()) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        Prepare(width);
        const Bytes stored = RandomBytes(static_cast<std::size_t>(width) * 4, random);
        ASSERT_TRUE(image.DecodeRow32(stored.data(), width * 4, 1));
        std::vector<Pixel> expected;
        for (std::size_t at = 0; at < stored.size(); at += 4) {
            expected.push_back(Pixel{stored[at], stored[at + 1], stored[at + 2], stored[at + 3]});
        }
        ExpectOnlyRowOneIs(expected);
    }
}

TEST_F(TrueColourCodecs, EncodersWriteThePixelBytesAndNothingAfterThem) {
    for (const std::int32_t width : Widths()) {
        Prepare(width);
        // Both depths reuse one prepared image, which holds because each pass ends by requiring
        // the encoders to leave it unchanged.
        for (std::int32_t bytesPerPixel : {3, 4}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", " << bytesPerPixel
                                            << " bytes per pixel");
            // Room for the pixels and three more bytes, which must keep their value.
            Bytes buffer(static_cast<std::size_t>(width * bytesPerPixel + 3), kSentinel);
            // The length passed includes the three spare bytes, so the encoder has room it must
            // not use.
            const std::int32_t length = static_cast<std::int32_t>(buffer.size());
            ASSERT_TRUE(bytesPerPixel == 3 ? image.EncodeRow24(buffer.data(), length, 1)
                                           : image.EncodeRow32(buffer.data(), length, 1));
            Bytes expected;
            for (std::int32_t c = 0; c < width; ++c) {
                const Pixel p = image.At(c, 1);
                // Appends all four bytes, then trims 4 - bytesPerPixel from the end: for 24 bits
                // that drops Alpha and leaves Blue, Green, Red.
                expected.insert(expected.end(), {p.Blue, p.Green, p.Red, p.Alpha});
                expected.resize(expected.size() - static_cast<std::size_t>(4 - bytesPerPixel));
            }
            expected.insert(expected.end(), 3, kSentinel);
            EXPECT_TRUE(buffer == expected);
            EXPECT_TRUE(SamePixels(image, before));
        }
    }
}

TEST_F(TrueColourCodecs, OneByteShortTouchesNothing) {
    for (const std::int32_t width : Widths()) {
        Prepare(width);
        for (std::int32_t bytesPerPixel : {3, 4}) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", " << bytesPerPixel
                                            << " bytes per pixel");
            Bytes buffer(static_cast<std::size_t>(width * bytesPerPixel), kSentinel);
            // One byte less than a row needs, while the buffer holds a full row, so a codec that
            // ignored the length would write inside the buffer and be seen.
            const std::int32_t length = width * bytesPerPixel - 1;
            if (bytesPerPixel == 3) {
                EXPECT_FALSE(image.DecodeRow24(buffer.data(), length, 1));
                EXPECT_FALSE(image.EncodeRow24(buffer.data(), length, 1));
            } else {
                EXPECT_FALSE(image.DecodeRow32(buffer.data(), length, 1));
                EXPECT_FALSE(image.EncodeRow32(buffer.data(), length, 1));
            }
            // The buffer shows any write by the encoder, and the pixel check any write by the
            // decoder; both calls must fail before touching either.
            EXPECT_TRUE(buffer == Bytes(buffer.size(), kSentinel));
            EXPECT_TRUE(SamePixels(image, before));
        }
    }
}

}  // namespace
