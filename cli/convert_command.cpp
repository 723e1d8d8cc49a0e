// florwash convert IN OUT --depth N [--grayscale]: re-encode a BMP file at
// another depth, optionally onto a grey palette.

#include <memory>
#include <string>

#include "bitmap/utilities/grayscale_palette.h"
#include "cli/commands.h"
#include "cli/image_files.h"
#include "cli/report.h"
#include "cli/whole_number.h"

namespace florwash {

namespace {

struct ConvertOptions {
    std::string input;
    std::string output;
    std::optional<int> depth;  // BMP only; the source's depth when not given
    bool grayscale = false;
    PictureOptions pictures;
};

std::optional<std::string> UsageProblem(const ConvertOptions& options) {
    if (options.input.empty() || options.output.empty()) return "convert needs IN and OUT";
    if (const auto problem = OutputUsageProblem(options.output, options.pictures)) return problem;
    const OutputFormat format = *ChosenOutputFormat(options.output, options.pictures);
    if (format != OutputFormat::Bmp && (options.depth || options.grayscale)) {
        return "--depth and --grayscale are for BMP output; '" + options.output + "' is written as " +
               OutputFormatName(format);
    }
    return std::nullopt;
}

int RunConvert(const ConvertOptions& options) {
    if (const auto problem = UsageProblem(options)) return ReportUsageError("convert", *problem);
    BMPImage image;
    SourceFacts facts;
    if (!ReportIfAny(ReadPicture(options.input, image, options.pictures, /*moduleLoader=*/false, facts))) {
        return 1;
    }
    ReportWarning(options.input, facts);
    // A source already at the target depth keeps its own palette; any other
    // conversion gives an indexed output the standard palette of its depth.
    if (options.depth && image.Depth() != *options.depth) {
        image.SetDepth(*options.depth);
    }
    // The grey ramp goes in and the pixels become their luma before they are
    // mapped to the palette, so each pixel is stored as the ramp's grey
    // nearest its brightness.
    if (options.grayscale) {
        if (!SetGrayscalePalette(image)) {
            return ReportUsageError("convert", "--grayscale needs an indexed output (--depth 1, 4 or 8)");
        }
        ReplaceWithLuma(image);
    }
    return ReportIfAny(WritePicture(image, options.output, options.pictures, facts.alphaDeclared)) ? 0 : 1;
}

}  // namespace

void AddConvertCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<ConvertOptions>();
    CLI::App* command = app.add_subcommand(
        "convert", "Read a BMP, PNG or JPEG picture and write it as BMP (at any bit depth), PNG or JPEG");
    command->add_option("IN", options->input, "BMP, PNG or JPEG file to read (- for standard input)")->type_name("");
    command->add_option("OUT", options->output, "File to write (- for standard output)")->type_name("");
    command
        ->add_option("--depth", options->depth,
                     "Bits per pixel of a BMP OUT: 1, 4, 8, 16, 24 or 32 (default: the source's)")
        ->check(WholeNumberOneOf({1, 4, 8, 16, 24, 32}))
        ->type_name("N");
    command->add_flag("--grayscale", options->grayscale, "Give an indexed OUT an even grey palette");
    AddPictureOptions(*command, options->pictures);
    command->callback([options, &exitCode] { exitCode = RunConvert(*options); });
}

}  // namespace florwash
