/*
 * Sizes destination to match source, then filters into it even if sizing failed, returning whether
 * sizing succeeded.
 */
#include "export/paint_image.h"

#include "export/paint_filter.h"

namespace florwash {

bool PaintImage(const BMPImage& source, BMPImage& destination) {
    const bool sized = destination.SetDimensions(source.Width(), source.Height());
    PaintFilter(source, destination);
    return sized;
}

}  // namespace florwash
