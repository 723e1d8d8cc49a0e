/*
 * Tests loading BMP files into BMPImage through LoadWithStatus and Load. TrueColourSpec builds
 * 24-bit files whose pixels encode their own coordinates, so Expected can predict any pixel. The
 * ReaderTest fixture writes the bytes into a temporary directory and loads them into one shared
 * image. The tests cover bottom-up rows, skipped padding and gaps, and 32-bit alpha. They check
 * that a rejected file resets the image to ExpectRejected's state, except a bad signature, which
 * leaves it untouched. A file cut inside its pixel data still loads, with the rows it lacks left
 * white.
 */
#include <gtest/gtest.h>

#include "bitmap/bmp_image.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

// A 24-bit file whose pixel at (column, row) is (B column, G row, R 7) and
// whose rows are padded with 0xEE.
BmpSpec TrueColourSpec(std::int32_t width, std::int32_t height) {
    BmpSpec spec = ValidSpec(width, height, 24);
    // Rows are rounded up to a multiple of 4 bytes: width 3 gives 9 bytes, and (9 + 3) / 4 * 4 =
    // 12, so 3 pad bytes.
    const std::int32_t rowSize = (width * 3 + 3) / 4 * 4;
    for (std::int32_t stored = 0; stored < height; ++stored) {
        // Rows are stored bottom-up, so the first stored row holds the image's last row.
        const std::int32_t row = height - 1 - stored;
        for (std::int32_t column = 0; column < width; ++column) {
            spec.pixelData.insert(spec.pixelData.end(),
                                  {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 7});
        }
        // The pad byte 0xEE differs from every pixel value, so a reader that decoded padding as
        // pixels would fail the comparisons.
        spec.pixelData.insert(spec.pixelData.end(), static_cast<std::size_t>(rowSize - width * 3), 0xEE);
    }
    return spec;
}

// Alpha is 0 because a 24-bit file stores no alpha byte.
Pixel Expected(std::int32_t column, std::int32_t row) {
    return Pixel{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 7, 0};
}

class ReaderTest : public ::testing::Test {
protected:
    // Writes bytes to a file and loads it into image.
    LoadStatus LoadBytes(const Bytes& bytes) {
        WriteBytes(dir / "in.bmp", bytes);
        return image.LoadWithStatus((dir / "in.bmp").c_str());
    }
    // The state after a refused load is 1 × 1 at depth 1, with a white pixel, a white palette
    // entry 1 and an all-zero entry 0.
    void ExpectRejected() {
        EXPECT_EQ(image.Width(), 1);
        EXPECT_EQ(image.Height(), 1);
        EXPECT_EQ(image.Depth(), 1);
        EXPECT_EQ(image.At(0, 0), kWhite);
        EXPECT_EQ(image.PaletteColor(1), kWhite);
        EXPECT_EQ(image.PaletteColor(0), (Pixel{0, 0, 0, 0}));
    }

    TempDir dir;
    BMPImage image;
};

TEST_F(ReaderTest, LoadsRowsBottomUpAndSkipsPadding) {
    const BmpSpec spec = TrueColourSpec(3, 2);
    const LoadStatus status = LoadBytes(Serialize(spec));
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(image.Depth(), 24);
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 2);
    for (std::int32_t row = 0; row < 2; ++row)
        for (std::int32_t column = 0; column < 3; ++column)
            EXPECT_EQ(image.At(column, row), Expected(column, row)) << column << ", " << row;
}

// Each case alters one field of a valid 3 × 2 file. An empty reason means Describe is not checked.
TEST_F(ReaderTest, FailureTable) {
    struct Case {
        const char* name;
        void (*forge)(BmpSpec&);
        LoadError error;
        std::string reason;
    };
    const Case cases[] = {
        {"top-down", [](BmpSpec& s) { s.info.biHeight = -2; }, LoadError::BadDimensions, "bad dimensions 3 \u00d7 -2"},
        {"zero width", [](BmpSpec& s) { s.info.biWidth = 0; }, LoadError::BadDimensions, "bad dimensions 0 \u00d7 2"},
        {"RLE8", [](BmpSpec& s) { s.info.biCompression = 1; }, LoadError::UnsupportedCompression,
         "RLE8 is not supported"},
        {"RLE4", [](BmpSpec& s) { s.info.biCompression = 2; }, LoadError::UnsupportedCompression,
         "RLE4 is not supported"},
        {"bit fields at 24", [](BmpSpec& s) { s.info.biCompression = 3; }, LoadError::UnsupportedCompression,
         "bit fields at 24 bits per pixel is not supported"},
        {"JPEG", [](BmpSpec& s) { s.info.biCompression = 4; }, LoadError::UnsupportedCompression,
         "embedded JPEG is not supported"},
        {"two bits", [](BmpSpec& s) { s.info.biBitCount = 2; }, LoadError::UnsupportedBitDepth,
         "2 bits per pixel is not supported"},
        {"too large",
         [](BmpSpec& s) {
             // This is one column more than 16384 × 16384.
             s.info.biWidth = 16385;
             s.info.biHeight = 16384;
         },
         LoadError::TooLarge, ""},
        {"row beyond 32 bits",
         [](BmpSpec& s) {
             // This is a single row 100000000 pixels wide, so the refusal rests on the row's width
             // and not on the number of rows.
             s.info.biWidth = 100000000;
             s.info.biHeight = 1;
         },
         LoadError::TooLarge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec spec = TrueColourSpec(3, 2);
        // A resolution is set before the forgery, so the save below can show what the refused
        // image kept.
        spec.info.biXPelsPerMeter = 1234;
        spec.info.biYPelsPerMeter = 0;
        c.forge(spec);
        // The image is made 5 × 5 first, so that ExpectRejected can tell it was reset.
        ASSERT_TRUE(image.SetDimensions(5, 5));
        const LoadStatus status = LoadBytes(Serialize(spec));
        EXPECT_EQ(status.error, c.error);
        if (!c.reason.empty()) {
            EXPECT_EQ(status.Describe(), c.reason);
        }
        ExpectRejected();
        // The file's resolution stays in the image: saving shows it.
        ASSERT_TRUE(image.Save((dir / "out.bmp").c_str()));
        const Bytes saved = ReadBytes(dir / "out.bmp");
        // Offsets 38 and 42 are the X and Y resolution fields: the 14-byte file header plus 24 and
        // 28.
        EXPECT_EQ(ReadLE(saved, 38, 4), 1234u);
        EXPECT_EQ(ReadLE(saved, 42, 4), 3780u);  // 0 is written as 3780
    }
}

// NotBmp is reported before the image is changed, so depth, size, pixels and palette all survive.
TEST_F(ReaderTest, BadSignatureLeavesImageUntouched) {
    ASSERT_TRUE(image.SetDepth(8));
    ASSERT_TRUE(image.SetDimensions(2, 2));
    image.At(1, 0) = Pixel{1, 2, 3, 4};
    ASSERT_TRUE(image.SetPaletteColor(9, Pixel{5, 6, 7, 8}));
    BmpSpec spec = TrueColourSpec(3, 2);
    spec.file.bfType = 0x4D43;
    EXPECT_EQ(LoadBytes(Serialize(spec)).error, LoadError::NotBmp);
    EXPECT_EQ(image.Depth(), 8);
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.At(1, 0), (Pixel{1, 2, 3, 4}));
    EXPECT_EQ(image.PaletteColor(9), (Pixel{5, 6, 7, 8}));
    // This 4-byte file is shorter than a file header, yet it gives NotBmp, not TruncatedHeader: a
    // wrong signature is reported first.
    EXPECT_EQ(LoadBytes(Bytes{'P', 'N', 'G', 0}).error, LoadError::NotBmp);
}

TEST_F(ReaderTest, ShortOrMissingFilesAreRejected) {
    const Bytes full = Serialize(TrueColourSpec(3, 2));
    // The cuts are: empty, signature only, file header only, and one byte short of the 54 header
    // bytes.
    for (std::size_t length : {0, 2, 14, 53}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(image.SetDimensions(4, 4));
        const LoadStatus status = LoadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(length)));
        EXPECT_EQ(status.error, LoadError::TruncatedHeader);
        ExpectRejected();
    }
    ASSERT_TRUE(image.SetDimensions(4, 4));
    const LoadStatus missing = image.LoadWithStatus((dir / "absent.bmp").c_str());
    EXPECT_EQ(missing.error, LoadError::CannotOpen);
    // The description carries the system's error text for the failed open.
    EXPECT_EQ(missing.Describe(), "cannot be opened (No such file or directory)");
    ExpectRejected();
    ASSERT_TRUE(image.SetDimensions(4, 4));
    // A null path fails through Load's bool result and also resets the image.
    EXPECT_FALSE(image.Load(nullptr));
    ExpectRejected();
}

TEST_F(ReaderTest, FileCutAfterKRowsKeepsTheRestWhite) {
    const BmpSpec spec = TrueColourSpec(3, 4);
    const Bytes full = Serialize(spec);
    for (std::int32_t rowsKept = 0; rowsKept <= 4; ++rowsKept) {
        SCOPED_TRACE(rowsKept);
        // Keep k whole rows and half of the next one, which is not decoded.
        const std::size_t length = std::min<std::size_t>(full.size(), 54 + 12 * rowsKept + 6);
        ASSERT_TRUE(LoadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(length))).ok());
        for (std::int32_t row = 0; row < 4; ++row) {
            // Rows arrive bottom-up, so with k rows kept only the last k image rows are decoded.
            const bool read = row >= 4 - rowsKept;
            for (std::int32_t column = 0; column < 3; ++column)
                EXPECT_EQ(image.At(column, row), read ? Expected(column, row) : kWhite) << column << ", " << row;
        }
    }
}

TEST_F(ReaderTest, GapUpToOffBitsIsPassedOver) {
    struct Case {
        std::uint32_t offBits;
        std::size_t gapBytes;  // bytes actually stored between headers and rows
    };
    // 64: ten bytes skipped. 0, 53 and 2^32 - 1: no room, rows follow the headers.
    for (const Case c : {Case{64, 10}, Case{54, 0}, Case{0, 0}, Case{53, 0}, Case{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(c.offBits);
        BmpSpec spec = TrueColourSpec(3, 2);
        spec.file.bfOffBits = c.offBits;
        spec.afterHeaders.assign(c.gapBytes, 0x55);
        ASSERT_TRUE(LoadBytes(Serialize(spec)).ok());
        // These are the first stored row's last pixel and the last stored row's first pixel, so
        // the whole pixel block must line up.
        EXPECT_EQ(image.At(2, 1), Expected(2, 1));
        EXPECT_EQ(image.At(0, 0), Expected(0, 0));
    }
}

TEST_F(ReaderTest, ThirtyTwoBitKeepsAlphaAndTwentyFourBitLeavesItZero) {
    BmpSpec spec = ValidSpec(2, 1, 32);
    // At 32 bits, each pixel takes 4 bytes and a 2-pixel row needs no padding.
    spec.pixelData = {1, 2, 3, 200, 4, 5, 6, 0};
    ASSERT_TRUE(LoadBytes(Serialize(spec)).ok());
    EXPECT_EQ(image.At(0, 0), (Pixel{1, 2, 3, 200}));
    EXPECT_EQ(image.At(1, 0), (Pixel{4, 5, 6, 0}));
    ASSERT_TRUE(image.Save((dir / "out.bmp").c_str()));
    // Byte-for-byte equality also shows the writer's 32-bit headers match ValidSpec's.
    EXPECT_EQ(ReadBytes(dir / "out.bmp"), Serialize(spec));  // Alpha written back unchanged

    ASSERT_TRUE(LoadBytes(Serialize(TrueColourSpec(2, 2))).ok());
    EXPECT_EQ(image.At(1, 1).Alpha, 0);
}

// A zero X resolution is saved as 3780, while a nonzero Y of 2835 is kept as read.
TEST_F(ReaderTest, ResolutionComesFromTheFile) {
    BmpSpec spec = TrueColourSpec(1, 1);
    spec.info.biXPelsPerMeter = 0;
    spec.info.biYPelsPerMeter = 2835;
    ASSERT_TRUE(LoadBytes(Serialize(spec)).ok());
    ASSERT_TRUE(image.Save((dir / "out.bmp").c_str()));
    const Bytes saved = ReadBytes(dir / "out.bmp");
    EXPECT_EQ(ReadLE(saved, 38, 4), 3780u);
    EXPECT_EQ(ReadLE(saved, 42, 4), 2835u);
}

}  // namespace
