/*
 * Copies one pixel between images through At, which clamps both coordinate pairs; the keyed
 * variant leaves the destination untouched where the source matches a colour key.
 */
#include "bitmap/utilities/pixel_copy.h"

namespace florwash {

void CopyPixel(const BMPImage& source, std::int32_t sourceColumn, std::int32_t sourceRow,
               BMPImage& destination, std::int32_t destinationColumn, std::int32_t destinationRow) {
    destination.At(destinationColumn, destinationRow) = source.At(sourceColumn, sourceRow);
}

void CopyPixelKeyed(const BMPImage& source, std::int32_t sourceColumn, std::int32_t sourceRow,
                    BMPImage& destination, std::int32_t destinationColumn,
                    std::int32_t destinationRow, const Pixel& key) {
    const Pixel& pixel = source.At(sourceColumn, sourceRow);
    // A key of Blue 0, Green 255, Red 0 with Alpha 9 still matches a pure green pixel with Alpha
    // 0.
    if (pixel.Red == key.Red && pixel.Green == key.Green && pixel.Blue == key.Blue) {
        return;
    }
    destination.At(destinationColumn, destinationRow) = pixel;
}

}  // namespace florwash
