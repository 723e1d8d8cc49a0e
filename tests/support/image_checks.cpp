/*
 * Test helpers for images: assertions that compare two images or an image against raw samples and
 * stop at the first differing pixel with its coordinates, builders that fill an image from a seed
 * or from raw samples, and slow reference versions of the paint, oil-paint and resampling filters.
 * The reference versions read the source only through its public accessors, and their output is
 * compared with the library's by SamePixels. Each builder sets up its own target through
 * SetDimensions, and SetDepth where it calls it, before writing pixels.
 */
#include "support/image_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

namespace florwash {

::testing::AssertionResult SamePixels(const BMPImage& a, const BMPImage& b) {
    // The sizes are checked first so that At is never called outside the smaller image.
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return ::testing::AssertionFailure()
               << "size: have " << a.Width() << " x " << a.Height() << ", want " << b.Width() << " x " << b.Height();
    }
    for (std::int32_t row = 0; row < a.Height(); ++row) {
        for (std::int32_t column = 0; column < a.Width(); ++column) {
            // The check returns on the first mismatch, scanning row by row, so the message names
            // the topmost differing pixel and, within its row, the leftmost one.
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
    // For example, a 3 x 2 image with 4 channels needs exactly 24 bytes; any other length fails
    // before any pixel is compared.
    const std::size_t expected = static_cast<std::size_t>(image.Width()) * image.Height() * channels;
    if (raw.size() != expected) {
        return ::testing::AssertionFailure() << "raw samples: have " << raw.size() << " bytes, want " << expected
                                             << " for " << image.Width() << " x " << image.Height();
    }
    const std::uint8_t* sample = raw.data();
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column, sample += channels) {
            const Pixel pixel = image.Row(row)[column];
            // The bytes are laid out as Red, Green, Blue, Alpha so that channel indexes have and
            // sample alike; with channels 3, Alpha is never read.
            const std::uint8_t have[4] = {pixel.Red, pixel.Green, pixel.Blue, pixel.Alpha};
            for (int channel = 0; channel < channels; ++channel) {
                // With tolerance 1, have 200 against want 202 differs by 2 and fails.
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
    // The mt19937 sequence is fully specified by the standard, so a seed gives the same image on
    // every platform. The image keeps the size and depth it already has.
    std::mt19937 random(seed);
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        Pixel* pixel = image.Row(row);
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            // Each 32-bit draw is split into four bytes, lowest first, going to Blue, Green, Red
            // and Alpha in that order.
            const std::uint32_t bits = random();
            pixel[column] = Pixel{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                  static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        }
    }
}

namespace {

// h is the column and g the row of the window's centre. Callers pass only pixels at least 5 from
// every edge, so all 121 reads fall inside the picture.
Pixel WindowMean(const BMPImage& source, std::int32_t h, std::int32_t g) {
    int red = 0, green = 0, blue = 0;
    for (std::int32_t y = g - 5; y <= g + 5; ++y) {
        for (std::int32_t x = h - 5; x <= h + 5; ++x) {
            red += source.Row(y)[x].Red;
            green += source.Row(y)[x].Green;
            blue += source.Row(y)[x].Blue;
        }
    }
    // Each sum is divided by 121 (11 x 11) with truncation. A red sum of 12160 gives 100, not
    // 100.5.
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
            // Any image less than 11 wide or tall is entirely frame. With width 10, every column
            // is either below 5 or at least 5.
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

bool ImageFromRawSamples(const std::vector<std::uint8_t>& raw, int channels, std::int32_t width, std::int32_t height,
                         BMPImage& image) {
    // Depth is set before dimensions. Any failure returns false with the image possibly half
    // changed.
    if (raw.size() != static_cast<std::size_t>(width) * height * channels || !image.SetDepth(24) ||
        !image.SetDimensions(width, height)) {
        return false;
    }
    const std::uint8_t* sample = raw.data();
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column, sample += channels) {
            // Raw samples run Red, Green, Blue, so they go into Pixel's Blue, Green, Red order
            // reversed. Alpha is 0 unless a fourth sample exists.
            image.At(column, row) = Pixel{sample[2], sample[1], sample[0], channels == 4 ? sample[3] : std::uint8_t{0}};
        }
    }
    return true;
}

void OilPaintByHand(const BMPImage& source, std::int32_t radius, std::int32_t levels, BMPImage& painted) {
    // ASSERT_TRUE returns from this void function on failure, leaving painted unfilled. The depth
    // is not set here.
    ASSERT_TRUE(painted.SetDimensions(source.Width(), source.Height()));
    const auto levelOf = [levels](const Pixel& p) {
        // With levels 4, a grey of 100 gives 100 x 3 / 255 = 1.18, so level 1. White gives exactly
        // 3.0, and the cap keeps it at 3.
        const double value = (p.Red + p.Green + p.Blue) * (1.0 / 3.0) * (levels - 1) * (1.0 / 255.0);
        return std::min(static_cast<int>(value), levels - 1);
    };
    for (std::int32_t row = 0; row < source.Height(); ++row) {
        for (std::int32_t column = 0; column < source.Width(); ++column) {
            // Four zeroed tallies of length levels are rebuilt for every output pixel.
            std::vector<int> count(static_cast<std::size_t>(levels)), red(count), green(count), blue(count);
            for (std::int32_t y = row - radius; y <= row + radius; ++y) {
                for (std::int32_t x = column - radius; x <= column + radius; ++x) {
                    const Pixel p =
                        source.Row(std::clamp(y, 0, source.Height() - 1))[std::clamp(x, 0, source.Width() - 1)];
                    const auto level = static_cast<std::size_t>(levelOf(p));
                    ++count[level];
                    red[level] += p.Red;
                    green[level] += p.Green;
                    blue[level] += p.Blue;
                }
            }
            // max_element returns the first largest count, so ties go to the lowest level. The
            // window holds at least one sample, so count[top] is never 0.
            const auto top = static_cast<std::size_t>(std::max_element(count.begin(), count.end()) - count.begin());
            painted.At(column, row) = Pixel{static_cast<std::uint8_t>(blue[top] / count[top]),
                                            static_cast<std::uint8_t>(green[top] / count[top]),
                                            static_cast<std::uint8_t>(red[top] / count[top]), 0};
        }
    }
}

void ResampleByHand(const BMPImage& source, std::int32_t width, std::int32_t height, BMPImage& resampled) {
    ASSERT_TRUE(resampled.SetDepth(24));
    ASSERT_TRUE(resampled.SetDimensions(width, height));
    const std::int32_t oldWidth = source.Width(), oldHeight = source.Height();
    const auto byte = [](double value) { return static_cast<std::uint8_t>(static_cast<int>(value)); };
    // Where output index i of count lands on the source's count - 1 steps:
    // the whole part and the fraction.
    const auto place = [](std::int32_t i, std::int32_t oldCount, std::int32_t newCount) {
        // For example, old 4 and new 3 at i = 1 gives 1.5, that is (1, 0.5). Old 5 and new 3 gives
        // 2.0, that is (2, 0.0).
        const double at = (static_cast<double>(i) * (oldCount - 1.0)) / (newCount - 1.0);
        const double whole = std::floor(at);
        return std::pair{static_cast<std::int32_t>(whole), at - whole};
    };
    // The interior loops stop one short of the last row and column. There at < oldCount - 1, so tx
    // + 1 and ty + 1 stay inside the source.
    for (std::int32_t j = 0; j + 1 < height; ++j) {
        const auto [ty, fy] = place(j, oldHeight, height);
        for (std::int32_t i = 0; i + 1 < width; ++i) {
            const auto [tx, fx] = place(i, oldWidth, width);
            const Pixel p00 = source.At(tx, ty), p10 = source.At(tx + 1, ty);
            const Pixel p01 = source.At(tx, ty + 1), p11 = source.At(tx + 1, ty + 1);
            const double w11 = fx * fy;
            // This equals (1 - fx)(1 - fy). At fx = fy = 0.5, all four weights are 0.25.
            const double w00 = ((1.0 - fx) - fy) + w11;
            const double w01 = fy - w11;
            const double w10 = fx - w11;
            // The sum order is kept as written. Floating-point addition in another order can land
            // on the other side of an integer and truncate to a different byte.
            const auto redOrGreen = [&](std::uint8_t Pixel::*channel) {
                return byte(((p10.*channel * w10 + p01.*channel * w01) + p11.*channel * w11) + p00.*channel * w00);
            };
            const std::uint8_t blue = byte(((p11.Blue * w11 + p00.Blue * w00) + p10.Blue * w10) + p01.Blue * w01);
            resampled.At(i, j) = Pixel{blue, redOrGreen(&Pixel::Green), redOrGreen(&Pixel::Red), 0};
        }
        // The last output column blends the source's last column between ty and ty + 1 by fy
        // alone.
        const Pixel a = source.At(oldWidth - 1, ty), b = source.At(oldWidth - 1, ty + 1);
        resampled.At(width - 1, j) =
            Pixel{byte(a.Blue * (1.0 - fy) + b.Blue * fy), byte(a.Green * (1.0 - fy) + b.Green * fy),
                  byte(a.Red * (1.0 - fy) + b.Red * fy), 0};
    }
    // The last output row blends along the source's last row by fx alone.
    for (std::int32_t i = 0; i + 1 < width; ++i) {
        const auto [tx, fx] = place(i, oldWidth, width);
        const Pixel a = source.At(tx, oldHeight - 1), b = source.At(tx + 1, oldHeight - 1);
        resampled.At(i, height - 1) =
            Pixel{byte(a.Blue * (1.0 - fx) + b.Blue * fx), byte(a.Green * (1.0 - fx) + b.Green * fx),
                  byte(a.Red * (1.0 - fx) + b.Red * fx), 0};
    }
    // The corner is copied whole, Alpha included, unlike every other output pixel.
    resampled.At(width - 1, height - 1) = source.At(oldWidth - 1, oldHeight - 1);
}

}  // namespace florwash
