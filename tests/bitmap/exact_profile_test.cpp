// The Exact profile against the loader as it was first written
// (support/reference_load.cpp): Load by name, DecodeBMP from memory and
// ReadBMP from a pipe must each accept, refuse and decode exactly as it does,
// resolution and palette included, over every fixture, the committed fuzz
// corpora and a random sweep of damaged files.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "bitmap/bmp_decoder.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/reference_load.h"

using namespace florwash;

namespace {

const std::filesystem::path kSource = std::filesystem::path(FLORWASH_FIXTURES).parent_path().parent_path();

DecodeOptions LoadsLikeLoad() {
    DecodeOptions options;
    options.profile = DecodeProfile::Exact;
    options.refuseNoPixelData = false;
    return options;
}

::testing::AssertionResult SameImage(const BMPImage& have, const BMPImage& want) {
    if (have.Depth() != want.Depth()) return ::testing::AssertionFailure() << "depth " << have.Depth();
    for (std::int32_t index = 0; index < 256; ++index) {
        if (!(have.PaletteColor(index) == want.PaletteColor(index))) {
            return ::testing::AssertionFailure() << "palette entry " << index;
        }
    }
    return SamePixels(have, want);
}

// The three ways in against the reference on one file.
void ExpectAsReference(const std::filesystem::path& path) {
    SCOPED_TRACE(path.string());
    BMPImage want;
    const ReferenceResult reference = ReferenceLoad(path, want);
    const bool accepted = reference.verdict == ReferenceVerdict::Loaded;

    BMPImage loaded;
    const LoadStatus status = loaded.LoadWithStatus(path.c_str());
    ASSERT_EQ(status.ok(), accepted) << status.Describe();
    EXPECT_EQ(status.error == LoadError::NotBmp, reference.verdict == ReferenceVerdict::NotBmp);
    EXPECT_TRUE(SameImage(loaded, want));
    EXPECT_EQ(loaded.XPelsPerMeter(), reference.xPelsPerMeter);
    EXPECT_EQ(loaded.YPelsPerMeter(), reference.yPelsPerMeter);

    const Bytes bytes = ReadBytes(path);
    BMPImage decoded;
    EXPECT_EQ(DecodeBMP(bytes, decoded, LoadsLikeLoad()).ok(), accepted);
    EXPECT_TRUE(SameImage(decoded, want));
    EXPECT_EQ(LoadVerdict(bytes).error, status.error == LoadError::OutOfMemory ? LoadError::None : status.error);

    std::FILE* pipe = popen(("cat '" + path.string() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    BMPImage piped;
    const DecodeStatus pipedStatus = ReadBMP(pipe, piped, LoadsLikeLoad());
    pclose(pipe);
    EXPECT_EQ(pipedStatus.ok(), accepted);
    EXPECT_TRUE(SameImage(piped, want));
}

void ExpectFolderAsReference(const std::filesystem::path& folder, const std::string& extension = "") {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || (!extension.empty() && entry.path().extension() != extension)) continue;
        ExpectAsReference(entry.path());
        ++files;
    }
    EXPECT_GT(files, 0) << folder;
}

TEST(ExactProfile, ReadsEveryFixtureAsTheFirstLoader) {
    ExpectFolderAsReference(FLORWASH_FIXTURES, ".bmp");
    ExpectFolderAsReference(std::filesystem::path(FLORWASH_FIXTURES) / "suite", ".bmp");
    ExpectAsReference(kSource / "samples" / "rose.bmp");
}

TEST(ExactProfile, ReadsTheFuzzCorporaAsTheFirstLoader) {
    for (const char* corpus : {"loader", "decoder", "probes"}) {
        ExpectFolderAsReference(kSource / "fuzz" / "corpus" / corpus);
    }
}

// Valid files of every depth, each cut at a random length and given random
// bytes in random places of its headers, palette and gap.
TEST(ExactProfile, ReadsRandomlyDamagedFilesAsTheFirstLoader) {
    TempDir dir;
    std::mt19937 random(20261213);
    const std::uint16_t depths[] = {1, 4, 8, 16, 24, 32};
    for (int trial = 0; trial < 300; ++trial) {
        const std::uint16_t bits = depths[trial % 6];
        const auto width = static_cast<std::int32_t>(1 + random() % 9);
        const auto height = static_cast<std::int32_t>(1 + random() % 5);
        const std::uint32_t colorBytes = bits <= 8 ? 4u << bits : bits == 16 && trial % 2 == 0 ? 12 : 0;
        BmpSpec spec = ValidSpec(width, height, bits, colorBytes);
        if (colorBytes == 12) spec.info.biCompression = 3;
        spec.afterHeaders.resize(colorBytes + random() % 8);
        for (std::uint8_t& byte : spec.afterHeaders) byte = static_cast<std::uint8_t>(random());
        spec.pixelData.resize(static_cast<std::size_t>((width * bits + 31) / 32 * 4 * height));
        for (std::uint8_t& byte : spec.pixelData) byte = static_cast<std::uint8_t>(random());
        Bytes file = Serialize(spec);
        for (int change = 0; change < 3; ++change) {
            // Mostly bfOffBits, biSize and the bytes after the headers.
            const std::size_t places[] = {10, 11, 14, 15, 54 + random() % 16, random() % file.size()};
            file[places[random() % 6] % file.size()] = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
        }
        file.resize(random() % 3 == 0 ? random() % file.size() : file.size());
        WriteBytes(dir / "damaged.bmp", file);
        ExpectAsReference(dir / "damaged.bmp");
    }
}

}  // namespace
