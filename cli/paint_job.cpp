#include "cli/paint_job.h"

#include "cli/image_files.h"
#include "cli/report.h"
#include "effects/oil_paint.h"
#include "export/paint_image.h"

namespace florwash {

namespace {

// Default settings of the oil-paint effect when only one option is given:
// the module's window and a full 256 levels.
constexpr int kDefaultRadius = 5;
constexpr int kDefaultLevels = 256;

bool Paint(const BMPImage& source, BMPImage& destination, const PaintChoice& choice) {
    if (choice.UsesModuleFilter()) {
        return PaintImage(source, destination);
    }
    return destination.SetDimensions(source.Width(), source.Height()) &&
           OilPaint(source, destination, choice.radius.value_or(kDefaultRadius), choice.levels.value_or(kDefaultLevels),
                    choice.threads);
}

// A declared alpha survives painting: the filters write colours only.
void CarryAlpha(const BMPImage& source, BMPImage& destination) {
    for (std::int32_t row = 0; row < source.Height(); ++row) {
        const Pixel* from = source.Row(row);
        Pixel* to = destination.Row(row);
        for (std::int32_t column = 0; column < source.Width(); ++column) to[column].Alpha = from[column].Alpha;
    }
}

}  // namespace

std::optional<std::string> PaintFile(const std::string& input, const std::string& output, const PaintChoice& choice,
                                     PaintImages& images, const std::function<void(const std::string&)>& warn) {
    // BMP sources go through the module's loader first, so that what the
    // tool paints is what the module paints.
    SourceFacts facts;
    if (auto problem = ReadPicture(input, images.source, choice.pictures, /*moduleLoader=*/true, facts)) {
        return problem;
    }
    if (!facts.warning.empty()) warn(Warning(input, facts.warning));
    if (!Paint(images.source, images.destination, choice)) {
        return CannotWrite(output, "not enough memory for the painted image");
    }
    const bool alpha = facts.alphaDeclared && ChosenOutputFormat(output, choice.pictures) == OutputFormat::Png;
    if (alpha) CarryAlpha(images.source, images.destination);
    // The module's filter writes what the module writes: no resolution of
    // the source's, no profile.
    static const PictureMetadata kModuleWrites;
    return WritePicture(images.destination, output, choice.pictures, alpha,
                        choice.UsesModuleFilter() ? kModuleWrites : facts.metadata);
}

}  // namespace florwash
