// Makes a painted thumbnail: reads a BMP file, scales it so that its longer
// side is 64 pixels, paints it with the oil-paint effect on two threads and
// saves it as a 24-bit BMP file.

#include <florwash/bitmap/bmp_image.h>
#include <florwash/bitmap/utilities/resample.h>
#include <florwash/effects/oil_paint.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: paint_thumbnail IN OUT\n");
        return 2;
    }
    florwash::BMPImage image;
    const florwash::LoadStatus status = image.LoadWithStatus(argv[1]);
    if (!status.ok()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], status.Describe().c_str());
        return 1;
    }
    florwash::BMPImage painted;
    if (!florwash::Resample(image, 'F', 64) || !painted.SetDimensions(image.Width(), image.Height()) ||
        !florwash::OilPaint(image, painted, /*radius=*/2, /*levels=*/32, /*threads=*/2)) {
        std::fprintf(stderr, "%s: not enough memory\n", argv[1]);
        return 1;
    }
    return painted.Save(argv[2]) ? 0 : 1;
}
