// ICC profiles embedded in BMP files with a V5 header: Save's files grown
// into V5 ones, field by field as the format lays them out, and the bounds
// every read of a profile keeps. ImageMagick's reading of such files is
// checked in tests/cli/metadata_test.cpp.

#include <gtest/gtest.h>

#include "bitmap/bmp_decoder.h"
#include "bitmap/color_profile.h"
#include "support/bmp_bytes.h"
#include "support/bmp_layout.h"
#include "support/image_checks.h"

using namespace florwash;

namespace {

const Bytes kProfile = {'a', 'c', 's', 'p', 0, 1, 2, 3, 4, 5, 6};

// The file HeadEmbeddingProfile describes: its head, the rest of plain from
// where the head ends, then the profile. Empty when it refuses.
Bytes Embedded(const Bytes& plain, const Bytes& profile) {
    const std::optional<ProfileHead> head = HeadEmbeddingProfile(plain, profile.size());
    if (!head) return {};
    Bytes file = head->bytes;
    file.insert(file.end(), plain.begin() + static_cast<std::ptrdiff_t>(head->replaced), plain.end());
    file.insert(file.end(), profile.begin(), profile.end());
    return file;
}

Bytes Saved(BMPImage& image) {
    TempDir dir;
    EXPECT_TRUE(image.Save((dir / "s.bmp").c_str()));
    return ReadBytes(dir / "s.bmp");
}

// At every depth the header becomes 124 bytes (16-bit's masks, stored after
// a 40-byte header, becoming its mask fields), the rows and palette move
// along, the profile follows them, and the picture decodes as before.
TEST(HeadEmbeddingProfile, GrowsSavesFilesIntoV5WithTheProfileAfterThePixels) {
    for (const std::int32_t depth : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        BMPImage image;
        image.SetDepth(depth);
        ASSERT_TRUE(image.SetDimensions(5, 3));
        FillRandom(image, 3);
        const Bytes plain = Saved(image);
        const Bytes bmp = Embedded(plain, kProfile);
        const std::uint32_t grown = depth == 16 ? 124 - 52 : 124 - 40;
        ASSERT_EQ(bmp.size(), plain.size() + grown + kProfile.size());
        EXPECT_EQ(ReadLE(bmp, 2, 4), bmp.size());                        // bfSize
        EXPECT_EQ(ReadLE(bmp, 10, 4), ReadLE(plain, 10, 4) + grown);     // bfOffBits
        EXPECT_EQ(ReadLE(bmp, 14, 4), 124u);                             // bV5Size
        EXPECT_EQ(ReadLE(bmp, 70, 4), 0x4D424544u);                      // bV5CSType 'MBED'
        EXPECT_EQ(ReadLE(bmp, 14 + 112, 4), plain.size() + grown - 14);  // bV5ProfileData
        EXPECT_EQ(ReadLE(bmp, 14 + 116, 4), kProfile.size());            // bV5ProfileSize
        EXPECT_EQ(Bytes(bmp.end() - static_cast<std::ptrdiff_t>(kProfile.size()), bmp.end()), kProfile);
        // Everything after the old header, moved up whole.
        EXPECT_EQ(Bytes(bmp.begin() + 14 + 124, bmp.end() - static_cast<std::ptrdiff_t>(kProfile.size())),
                  Bytes(plain.begin() + 14 + 124 - grown, plain.end()));
        BMPImage before, after;
        ASSERT_TRUE(DecodeBMP(plain, before).ok());
        ASSERT_TRUE(DecodeBMP(bmp, after).ok());
        EXPECT_TRUE(SamePixels(before, after));
        const std::span<const std::uint8_t> found = EmbeddedProfile(bmp);
        EXPECT_EQ(Bytes(found.begin(), found.end()), kProfile);
    }
}

// Headers that cannot grow in place, and nothing to embed.
TEST(HeadEmbeddingProfile, RefusesWhatItCannotGrow) {
    BMPImage image;
    const Bytes plain = Saved(image);
    EXPECT_FALSE(HeadEmbeddingProfile(plain, 0));
    EXPECT_FALSE(HeadEmbeddingProfile(Bytes(plain.begin(), plain.begin() + 40), kProfile.size()));
    BmpLayout os2;
    os2.headerSize = 12;
    os2.pixelData.assign(4, 0);
    EXPECT_FALSE(HeadEmbeddingProfile(BuildBmp(os2), kProfile.size()));
    EXPECT_FALSE(HeadEmbeddingProfile(plain, std::size_t{1} << 32));
}

// A V5 file built here with the profile at a chosen place: read only when
// the header says "embedded" and the bytes are all in the file.
TEST(EmbeddedProfile, ReadOnlyWhereTheHeaderPlacesItWithinTheFile) {
    struct Case {
        const char* what;
        std::uint32_t colorSpace;
        std::int64_t offsetFromEnd;  // where the profile starts, from the file's end
        std::uint32_t size;
        bool found;
    };
    const Case cases[] = {
        {"at the end", 0x4D424544, 11, 11, true},
        {"inside the file", 0x4D424544, 20, 11, true},
        {"one byte beyond the end", 0x4D424544, 10, 11, false},
        {"far beyond the end", 0x4D424544, -(std::int64_t{64} << 20), 11, false},
        {"no bytes", 0x4D424544, 11, 0, false},
        {"linked, not embedded", 0x4C494E4B, 11, 11, false},
        {"sRGB", 0x73524742, 11, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpLayout layout;
        layout.headerSize = 124;
        layout.colorSpace = c.colorSpace;
        layout.pixelData.assign(4, 0);
        Bytes file = BuildBmp(layout);
        file.insert(file.end(), 20, 0xEE);
        const auto offset = static_cast<std::uint32_t>(static_cast<std::int64_t>(file.size()) - c.offsetFromEnd - 14);
        for (int i = 0; i < 4; ++i) {
            file[14 + 112 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
            file[14 + 116 + i] = static_cast<std::uint8_t>(c.size >> (8 * i));
        }
        EXPECT_EQ(EmbeddedProfile(file).size(), c.found ? c.size : 0u);
        EXPECT_EQ(EmbeddedProfileRange(file).has_value(), c.found || c.offsetFromEnd == 10);
    }
}

}  // namespace
