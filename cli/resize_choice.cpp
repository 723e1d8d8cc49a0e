/*
 * Turns a filter name into a ResizeFilter and rescales a picture with it. Named filters go to
 * ResizeFiltered on ResizeThreads threads. Bilinear, which has no filter, goes to Resample, which
 * works out the size from mode and value. Under bilinear, a declared alpha travels through a
 * second image that is resampled the same way as the colours.
 */
#include "cli/resize_choice.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <thread>

#include "bitmap/image_limits.h"
#include "bitmap/utilities/resample.h"

namespace florwash {

namespace {

// Keys are lower case because ParseResizeFilter lowers the name before the lookup, so "Lanczos"
// finds lanczos.
const std::map<std::string, std::optional<ResizeFilter>> kFilters{{"lanczos", ResizeFilter::Lanczos3},
                                                                  {"mitchell", ResizeFilter::Mitchell},
                                                                  {"box", ResizeFilter::Box},
                                                                  {"bilinear", std::nullopt}};

// A declared alpha is resampled like a colour: through an image whose
// colours are the alpha values, resampled the same way.
bool ResampleWithAlpha(BMPImage& image, char mode, std::int32_t value) {
    BMPImage alpha(image);
    for (std::int32_t row = 0; row < alpha.Height(); ++row) {
        Pixel* pixel = alpha.Row(row);
        for (std::int32_t column = 0; column < alpha.Width(); ++column) {
            const std::uint8_t a = pixel[column].Alpha;
            // Every channel holds the alpha, so whichever channels Resample treats carry it; Red
            // is read back below.
            pixel[column] = Pixel{a, a, a, a};
        }
    }
    // Short-circuit order resamples the colour image only after the alpha copy has been resampled.
    if (alpha.Width() != image.Width() || !Resample(alpha, mode, value) || !Resample(image, mode, value)) {
        return false;
    }
    for (std::int32_t row = 0; row < image.Height(); ++row) {
        for (std::int32_t column = 0; column < image.Width(); ++column) {
            image.Row(row)[column].Alpha = alpha.Row(row)[column].Red;
        }
    }
    return true;
}

}  // namespace

ResizeFilterName ParseResizeFilter(const std::string& name) {
    std::string lower;
    for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = kFilters.find(lower);
    if (found == kFilters.end())
        return {std::nullopt, "must be lanczos, mitchell, box or bilinear, not '" + name + "'"};
    return {found->second, ""};
}

std::int32_t ResizeThreads() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1
    // thread.
    return static_cast<std::int32_t>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxResizeThreads));
}

bool ResizePicture(BMPImage& image, std::int64_t width, std::int64_t height, char mode, std::int32_t value,
                   std::optional<ResizeFilter> filter, bool alphaDeclared) {
    // A size over the pixel limit fails here, before any resampling, so the image is left as it
    // was.
    if (!PixelCountWithinLimit(width, height)) return false;
    if (filter) {
        return ResizeFiltered(image, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), *filter,
                              alphaDeclared, ResizeThreads());
    }
    return alphaDeclared ? ResampleWithAlpha(image, mode, value) : Resample(image, mode, value);
}

}  // namespace florwash
