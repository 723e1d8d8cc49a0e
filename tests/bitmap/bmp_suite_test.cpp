// The generated suite (tests/fixtures/suite/make_suite.py): each file gets
// the verdict its manifest gives, its pixels match the reference decoder the
// manifest names, within the tolerance it gives (make_suite.py says why), and
// they match exactly the pixels make_suite.py worked out from the picture it
// encoded (NAME.model.rgba), which every file that decodes has, including
// those no reference decoder reads as this library does.

#include <gtest/gtest.h>

#include "support/bmp_bytes.h"
#include "support/suite_files.h"

using namespace florwash;

namespace {

class Suite : public ::testing::TestWithParam<SuiteFile> {};

TEST_P(Suite, DecodesAsTheReferenceDoes) {
    const SuiteFile& file = GetParam();
    const std::filesystem::path base = SuiteDirectory() / file.name;
    BMPImage image;
    const DecodeStatus status = DecodeBMP(ReadBytes(base.string() + ".bmp"), image);
    ASSERT_EQ(VerdictName(status.error), file.verdict) << status.Describe();
    if (file.verdict != "ok") return;
    const PixelComparison model =
        CompareWithReference(image, status.alphaDeclared, ReadBytes(base.string() + ".model.rgba"));
    ASSERT_TRUE(model.sameSize);
    EXPECT_EQ(model.largestDifference, 0) << model.differing << " pixels differ from the model";
    if (file.reference == "-") return;
    const PixelComparison comparison =
        CompareWithReference(image, status.alphaDeclared, ReadBytes(base.string() + "." + file.reference + ".rgba"));
    ASSERT_TRUE(comparison.sameSize);
    EXPECT_LE(comparison.largestDifference, file.tolerance) << comparison.differing << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Generated, Suite, ::testing::ValuesIn(ReadSuiteManifest()), [](const auto& test) {
    std::string name = test.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

}  // namespace
