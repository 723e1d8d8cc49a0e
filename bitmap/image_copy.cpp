// Copy construction of BMPImage.

#include <algorithm>

#include "bitmap/bmp_image.h"
#include "bitmap/resolution.h"

namespace florwash {

BMPImage::BMPImage(BMPImage& source) : BMPImage() {
    // Through whole dots per inch, horizontal first: a copy's resolution is
    // not always the source's (3780 pixels per metre comes back as 3779).
    const std::int32_t horizontal = source.HorizontalDPI();
    const std::int32_t vertical = source.VerticalDPI();
    CopyFrom(source, horizontal, vertical);
}

BMPImage::BMPImage(const BMPImage& source) : BMPImage() {
    // The same dots per inch as the queries give, without their setting an
    // unset resolution in the source.
    CopyFrom(source, DPIFromPelsPerMeter(PelsPerMeterOrDefault(source.xPelsPerMeter)),
             DPIFromPelsPerMeter(PelsPerMeterOrDefault(source.yPelsPerMeter)));
}

void BMPImage::CopyFrom(const BMPImage& source, std::int32_t horizontalDPI, std::int32_t verticalDPI) {
    SetDepth(source.Depth());
    SetDimensions(source.Width(), source.Height());
    SetResolutionDPI(horizontalDPI, verticalDPI);
    if (HasPalette()) {
        for (std::int32_t i = 0; i < ColorCount(); ++i) {
            SetPaletteColor(i, source.PaletteColor(i));
        }
    }
    // Row by row over the copy's own size. Should SetDimensions have failed,
    // the copy is still 1 x 1 and takes the source's top-left pixel, as
    // copying through the clamping At would.
    for (std::int32_t row = 0; row < height; ++row) {
        std::copy_n(source.Row(row), width, Row(row));
    }
}

}  // namespace florwash
