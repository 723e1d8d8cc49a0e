// florwash resize IN OUT (--percent P | --width W | --height H | --fit N)
// [--filter F]: ResizeFiltered (or Resample, for bilinear) from the shell.

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "bitmap/image_limits.h"
#include "bitmap/utilities/resample_size.h"
#include "cli/commands.h"
#include "cli/image_files.h"
#include "cli/report.h"
#include "cli/resize_choice.h"
#include "cli/whole_number.h"

namespace florwash {

namespace {

// Filled in by CLI11 while parsing and read by RunResize from the subcommand's callback.
struct ResizeOptions {
    std::string input;
    std::string output;
    char mode = 0;  // the Resample letter of the last size option given
    std::int32_t value = 0;
    // Each size option's function adds one, so giving two of them makes UsageProblem refuse the
    // run.
    int sizeOptions = 0;  // how many were given: one is needed
    std::string filter = "lanczos";
    PictureOptions pictures;
};

// The filter's name, checked in the words of the other options' checks:
// "--filter must be ...".
CLI::Validator FilterCheck() {
    // The check returns ParseResizeFilter's problem. That is empty for a known name, which CLI11
    // takes as a pass.
    return CLI::Validator([](std::string& value) { return ParseResizeFilter(value).problem; }, "", "filter name");
}

std::string CannotResize(const std::string& path, const ResampledSize& size, const std::string& reason) {
    return "cannot resize '" + path + "' to " + std::to_string(size.width) + " \u00d7 " + std::to_string(size.height) +
           " pixels: " + reason;
}

std::optional<std::string> UsageProblem(const ResizeOptions& options) {
    if (options.input.empty() || options.output.empty()) return "resize needs IN and OUT";
    if (options.sizeOptions != 1) return "resize needs one of --percent, --width, --height or --fit";
    // Only with IN, OUT and a single size settled is the output's format checked against the
    // picture options.
    return OutputUsageProblem(options.output, options.pictures);
}

int RunResize(const ResizeOptions& options) {
    if (const auto problem = UsageProblem(options)) return ReportUsageError("resize", *problem);
    // The name was validated at parse time (or is the default "lanczos"), so only the filter is
    // kept: none for bilinear.
    const std::optional<ResizeFilter> filter = ParseResizeFilter(options.filter).filter;
    auto sizeOf = [&options](std::int32_t width, std::int32_t height) {
        return *ResampleSize(width, height, options.mode, options.value);
    };
    // A filter shrinking a JPEG file lets the decoder do a part of it.
    NeededSize neededSize;
    // Only a filtered resize passes a size to the reader; bilinear reads the picture at full size.
    // ResampleSize's 64-bit result is capped at INT32_MAX so it fits JpegSize's 32-bit fields.
    if (filter) {
        neededSize = [&sizeOf](JpegSize shown) {
            const ResampledSize size = sizeOf(shown.width, shown.height);
            return JpegSize{static_cast<std::int32_t>(std::min<std::int64_t>(size.width, INT32_MAX)),
                            static_cast<std::int32_t>(std::min<std::int64_t>(size.height, INT32_MAX))};
        };
    }
    BMPImage image;
    SourceFacts facts;
    // facts receives the source's width, height and metadata, all used below.
    if (!ReportIfAny(ReadPicture(options.input, image, options.pictures, /*moduleLoader=*/false, facts, neededSize))) {
        return 1;
    }
    ReportWarning(options.input, facts);
    const bool alpha = KeepsAlpha(facts, options.output, options.pictures);
    // The new size is worked out from the picture's dimensions as read. For example, 1000 × 500
    // with --fit 200 gives 200 × 100.
    const ResampledSize size = sizeOf(facts.width, facts.height);
    // The new picture is held to --max-pixels as a read one is, and never
    // beyond the library's own limit, which resizing keeps to.
    const std::int64_t limit = std::min(options.pictures.maxPixels, kMaxPixelCount);
    // Checked before any resampling, so an oversize request fails with the limit named instead of
    // as a lack of memory.
    if (!PixelCountWithinLimit(size.width, size.height, limit)) {
        ReportError(CannotResize(options.input, size, "over the limit of " + std::to_string(limit) + " pixels"));
        return 1;
    }
    // The limit has already passed at this point, so a false here is reported as a shortage of
    // memory.
    if (!ResizePicture(image, size.width, size.height, options.mode, options.value, filter, alpha)) {
        ReportError(CannotResize(options.input, size, "not enough memory"));
        return 1;
    }
    // The image is written at 32 bits only when alpha is kept, so the output holds the resampled
    // Alpha bytes.
    if (alpha) image.SetDepth(32);
    // The exit status is 0 only when writing succeeds; any failure message has already been
    // printed by ReportIfAny.
    return ReportIfAny(WritePicture(image, options.output, options.pictures, alpha, facts.metadata)) ? 0 : 1;
}

}  // namespace

void AddResizeCommand(CLI::App& app, int& exitCode) {
    // Held by shared_ptr because every option callback and the command callback copy it, and they
    // live on in the app after this function returns.
    auto options = std::make_shared<ResizeOptions>();
    CLI::App* command = app.add_subcommand(
        "resize", "Read a BMP, PNG or JPEG picture, rescale it through a filter and write it as BMP, PNG or JPEG");
    command->add_option("IN", options->input, "BMP, PNG or JPEG file to rescale (- for standard input)")->type_name("");
    command
        ->add_option("OUT", options->output,
                     "File to write, a 24-bit BMP file unless PNG or JPEG (- for standard output)")
        ->type_name("");
    CLI::Option_group* size = command->add_option_group("size", "The new size");
    // Each entry pairs an option with the letter that ResampleSize and Resample take as mode.
    const struct {
        const char* name;
        char mode;
        const char* help;
        const char* value;
    } modes[] = {{"--percent", 'P', "Scale both sides to P percent", "P"},
                 {"--width", 'W', "Set the width, keeping the proportions", "W"},
                 {"--height", 'H', "Set the height, keeping the proportions", "H"},
                 {"--fit", 'F', "Set the longer side, keeping the proportions", "N"}};
    for (const auto& mode : modes) {
        size->add_option_function<std::int32_t>(
                mode.name,
                [options, letter = mode.mode](std::int32_t value) {
                    options->mode = letter;
                    options->value = value;
                    ++options->sizeOptions;
                },
                mode.help)
            ->check(WholeNumberIn(1, INT32_MAX))
            ->type_name(mode.value);
    }
    command->add_option("--filter", options->filter, "lanczos (default), mitchell, box or bilinear")
        ->check(FilterCheck())
        ->type_name("FILTER");
    AddPictureOptions(*command, options->pictures);
    // exitCode is captured by reference, so the caller's variable must outlive parsing; RunResize
    // runs only when CLI11 parses the resize subcommand.
    command->callback([options, &exitCode] { exitCode = RunResize(*options); });
}

}  // namespace florwash
