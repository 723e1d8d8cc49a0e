// florwash convert IN OUT --depth N [--grayscale | --palette P] [--dither D]:
// re-encode a BMP file at another depth, onto a palette made for the picture,
// the standard one or a grey ramp.

#include <memory>
#include <string>
#include <utility>

#include "bitmap/utilities/adaptive_palette.h"
#include "bitmap/utilities/grayscale_palette.h"
#include "cli/commands.h"
#include "cli/image_files.h"
#include "cli/report.h"
#include "cli/whole_number.h"

namespace florwash {

namespace {

enum class PaletteKind { Adaptive, Standard };

struct ConvertOptions {
    std::string input;
    std::string output;
    std::optional<int> depth;  // BMP only; the source's depth (32 with alpha) when not given
    bool grayscale = false;
    std::optional<PaletteKind> palette;  // adaptive when not given
    std::optional<Dither> dither;        // Floyd-Steinberg onto an adaptive palette, else none
    PictureOptions pictures;
};

template <typename Choice>
using ChoiceName = std::pair<const char*, Choice>;
constexpr ChoiceName<PaletteKind> kPaletteNames[] = {{"adaptive", PaletteKind::Adaptive},
                                                     {"standard", PaletteKind::Standard}};
constexpr ChoiceName<Dither> kDitherNames[] = {{"floyd-steinberg", Dither::FloydSteinberg}, {"none", Dither::None}};

// The check of --palette and --dither, which also turns the name into the
// enumeration's number; described lists the names for the message.
template <typename Choice, std::size_t N>
CLI::Validator ChoiceCheck(const ChoiceName<Choice> (&names)[N], const std::string& described) {
    return CLI::Validator(
        [&names, described](std::string& value) -> std::string {
            for (const auto& [name, choice] : names) {
                if (value == name) {
                    value = std::to_string(static_cast<int>(choice));
                    return std::string();
                }
            }
            return "must be " + described + ", not '" + value + "'";
        },
        "", "name");
}

// Gives image the palette of depth: one made for its pixels, or the standard
// one (whose nearest colours Save finds, exactly as it always has). A source
// already at that depth keeps its own palette unless one was asked for.
std::optional<std::string> ChoosePalette(BMPImage& image, int depth, const ConvertOptions& options) {
    if (image.Depth() == depth && !options.palette) return std::nullopt;
    if (options.palette == PaletteKind::Standard) {
        image.SetDepth(depth);
        return std::nullopt;
    }
    const std::vector<Pixel> colors = BuildAdaptivePalette(image, 1 << depth);
    if (colors.empty()) return "not enough memory for the palette";
    image.SetDepth(depth);
    SetPaletteColors(image, colors);
    return std::nullopt;
}

std::optional<std::string> UsageProblem(const ConvertOptions& options) {
    if (options.input.empty() || options.output.empty()) return "convert needs IN and OUT";
    if (const auto problem = OutputUsageProblem(options.output, options.pictures)) return problem;
    const OutputFormat format = *ChosenOutputFormat(options.output, options.pictures);
    if (format != OutputFormat::Bmp && (options.depth || options.grayscale || options.palette || options.dither)) {
        return "--depth, --grayscale, --palette and --dither are for BMP output; '" + options.output +
               "' is written as " + OutputFormatName(format);
    }
    if (options.grayscale && options.palette) return "--grayscale gives the grey palette, so it takes no --palette";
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
    // Alpha, where the source declared it, is kept in 32 bits: a 16-bit
    // source with an alpha mask would otherwise lose it to 5-6-5 words.
    const int depth = options.depth.value_or(facts.alphaDeclared ? 32 : image.Depth());
    const std::pair<bool, const char*> paletteOptions[] = {{options.grayscale, "--grayscale"},
                                                           {options.palette.has_value(), "--palette"},
                                                           {options.dither.has_value(), "--dither"}};
    for (const auto& [given, name] : paletteOptions) {
        if (given && !IsIndexedDepth(depth)) {
            return ReportUsageError("convert", std::string(name) + " needs an indexed output (--depth 1, 4 or 8)");
        }
    }
    if (options.grayscale) {
        // The grey ramp goes in and the pixels become their luma before they
        // are mapped to the palette, so each pixel is stored as the ramp's
        // grey nearest its brightness.
        image.SetDepth(depth);
        SetGrayscalePalette(image);
        ReplaceWithLuma(image);
    } else if (IsIndexedDepth(depth)) {
        if (const std::optional<std::string> problem = ChoosePalette(image, depth, options)) {
            ReportError(CannotWrite(options.output, *problem));
            return 1;
        }
    } else {
        image.SetDepth(depth);
    }
    const bool adaptive = IsIndexedDepth(depth) && !options.grayscale && options.palette != PaletteKind::Standard;
    const Dither dither = options.dither.value_or(adaptive ? Dither::FloydSteinberg : Dither::None);
    // Without dithering Save's own nearest-colour mapping is the same.
    if (dither != Dither::None && !QuantizeToPalette(image, image, dither)) {
        ReportError(CannotWrite(options.output, "not enough memory for dithering"));
        return 1;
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
                     "Bits per pixel of a BMP OUT: 1, 4, 8, 16, 24 or 32 (default: the source's; 32 when it "
                     "declared alpha)")
        ->check(WholeNumberOneOf({1, 4, 8, 16, 24, 32}))
        ->type_name("N");
    command->add_flag("--grayscale", options->grayscale, "Give an indexed OUT an even grey palette");
    command
        ->add_option("--palette", options->palette,
                     "Palette of an indexed OUT: adaptive (made for the picture, the default) or standard")
        ->transform(ChoiceCheck(kPaletteNames, "adaptive or standard"))
        ->type_name("PALETTE");
    command
        ->add_option("--dither", options->dither,
                     "floyd-steinberg or none (default: floyd-steinberg with an adaptive palette, else none)")
        ->transform(ChoiceCheck(kDitherNames, "floyd-steinberg or none"))
        ->type_name("DITHER");
    AddPictureOptions(*command, options->pictures);
    command->callback([options, &exitCode] { exitCode = RunConvert(*options); });
}

}  // namespace florwash
