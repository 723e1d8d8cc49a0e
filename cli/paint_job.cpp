#include "cli/paint_job.h"

#include "cli/image_files.h"
#include "cli/report.h"
#include "effects/oil_paint.h"
#include "export/paint_image.h"

namespace florwash {

namespace {

bool Paint(const BMPImage& source, BMPImage& destination, const PaintChoice& choice,
           const std::function<bool(double)>& watch) {
    if (choice.module) return PaintImage(source, destination) && (!watch || watch(1.0));
    PaintMonitor monitor;
    if (watch) {
        const double pixels = static_cast<double>(source.Width()) * source.Height();
        monitor = [&watch, pixels](std::int64_t painted) { return watch(static_cast<double>(painted) / pixels); };
    }
    return destination.SetDimensions(source.Width(), source.Height()) &&
           OilPaint(source, destination, OilPaintOptions{choice.radius, choice.levels, choice.threads, monitor});
}

}  // namespace

void CarryAlpha(const BMPImage& source, BMPImage& destination) {
    for (std::int32_t row = 0; row < source.Height(); ++row) {
        const Pixel* from = source.Row(row);
        Pixel* to = destination.Row(row);
        for (std::int32_t column = 0; column < source.Width(); ++column) to[column].Alpha = from[column].Alpha;
    }
}

std::optional<std::string> PaintFile(const std::string& input, const std::string& output, const PaintChoice& choice,
                                     PaintImages& images, const PaintHooks& hooks) {
    // BMP sources go through the module's loader first, so that what the
    // tool paints is what the module paints.
    SourceFacts facts;
    if (auto problem = ReadPicture(input, images.source, choice.pictures, /*moduleLoader=*/true, facts)) {
        return problem;
    }
    if (!facts.warning.empty() && hooks.warn) hooks.warn(Warning(input, facts.warning));
    // A batch that stops the painting drops the message.
    if (!Paint(images.source, images.destination, choice, hooks.painted)) {
        return CannotWrite(output, "not enough memory for the painted image");
    }
    // The module's filter keeps its 24-bit bytes; the effect's picture takes
    // the source's alpha into a 32-bit BMP file.
    const bool alpha = KeepsAlpha(facts, output, choice.pictures);
    if (alpha) CarryAlpha(images.source, images.destination);
    images.destination.SetDepth(alpha && !choice.module ? 32 : 24);
    // The module's filter writes what the module writes: no resolution of
    // the source's, no profile.
    static const PictureMetadata kModuleWrites;
    return WritePicture(images.destination, output, choice.pictures, alpha,
                        choice.module ? kModuleWrites : facts.metadata, hooks.beforeWriting);
}

}  // namespace florwash
