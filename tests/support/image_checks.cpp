#include "support/image_checks.h"

#include <cstdlib>
#include <random>

namespace florwash {

::testing::AssertionResult SamePixels(const BMPImage& a, const BMPImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return ::testing::AssertionFailure()
               << "size: have " << a.Width() << " x " << a.Height() << ", want " << b.Width() << " x " << b.Height();
    }
    for (std::int32_t row = 0; row < a.Height(); ++row) {
        for (std::int32_t column = 0; column < a.Width(); ++column) {
            if (!(a.At(column, row) == b.At(column, row))) {
                return ::testing::AssertionFailure() << "pixel (" << column << ", " << row << "): have "
                                                     << a.At(column, row) << ", want " << b.At(column, row);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesRawSamples(const BMPImage& image, const std::vector<std::uint8_t>& raw, int channels,
                                             int tolerance) {
    const std::size_t expected = static_cast<std::size_t>(image.Width()) * image.Height() * channels;
    if (raw.size() != expected) {
        return ::testing::AssertionFailure() << "raw samples: have " << raw.size() << " bytes, want " << expected
                                             << " for " << image.Width() << " x " << image.Height();
    }
    const std::uint8_t* sample = raw.data();
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column, sample += channels) {
            const Pixel pixel = image.Row(row)[column];
            const std::uint8_t have[4] = {pixel.Red, pixel.Green, pixel.Blue, pixel.Alpha};
            for (int channel = 0; channel < channels; ++channel) {
                if (std::abs(int{have[channel]} - int{sample[channel]}) > tolerance) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << column << ", " << row << ") sample " << channel << ": have "
                           << int{have[channel]} << ", want " << int{sample[channel]} << " within " << tolerance;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void FillRandom(BMPImage& image, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        Pixel* pixel = image.Row(row);
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            const std::uint32_t bits = random();
            pixel[column] = Pixel{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                  static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        }
    }
}

namespace {

Pixel WindowMean(const BMPImage& source, std::int32_t h, std::int32_t g) {
    int red = 0, green = 0, blue = 0;
    for (std::int32_t y = g - 5; y <= g + 5; ++y) {
        for (std::int32_t x = h - 5; x <= h + 5; ++x) {
            red += source.Row(y)[x].Red;
            green += source.Row(y)[x].Green;
            blue += source.Row(y)[x].Blue;
        }
    }
    return Pixel{static_cast<std::uint8_t>(blue / 121), static_cast<std::uint8_t>(green / 121),
                 static_cast<std::uint8_t>(red / 121), 0};
}

}  // namespace

::testing::AssertionResult PaintedLikeTheModule(const BMPImage& source, const BMPImage& painted) {
    if (painted.Width() != source.Width() || painted.Height() != source.Height()) {
        return ::testing::AssertionFailure() << "size: have " << painted.Width() << " x " << painted.Height()
                                             << ", want " << source.Width() << " x " << source.Height();
    }
    for (std::int32_t row = 0; row < source.Height(); ++row) {
        for (std::int32_t column = 0; column < source.Width(); ++column) {
            const bool frame = column < 5 || row < 5 || column >= source.Width() - 5 || row >= source.Height() - 5;
            const Pixel want = frame ? kWhite : WindowMean(source, column, row);
            if (!(painted.At(column, row) == want)) {
                return ::testing::AssertionFailure() << "pixel (" << column << ", " << row << "): have "
                                                     << painted.At(column, row) << ", want " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace florwash
