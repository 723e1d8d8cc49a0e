#include "cli/image_files.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/report.h"
#include "cli/whole_number.h"
#include "formats/png_codec.h"

namespace florwash {

namespace {

// A BMP file, in one call over the bytes read so far and the rest of the
// stream: the module's reading when asked and its rules take the file, so
// the painted bytes stay the module's, else the complete reading.
std::optional<std::string> ReadBmp(const Input& input, BMPImage& image, const PictureOptions& options,
                                   bool moduleLoader, SourceFacts& facts) {
    DecodeOptions decoding;
    decoding.profile = moduleLoader ? DecodeProfile::ExactThenComplete : DecodeProfile::Complete;
    decoding.refuseTruncated = options.strict;
    decoding.refuseDamaged = options.strict;
    decoding.maxPixels = options.maxPixels;
    DecodeStatus status = ReadBMP(input.First(), input.Rest(), image, decoding);
    // A reading only the module's rules give is a warning, and --strict
    // makes it an error: the message names why the complete reader refused.
    if (status.ok() && options.strict && status.completeRefusal != DecodeError::None) {
        status.error = status.completeRefusal;
    }
    if (!status.ok()) return status.Describe();
    facts.alphaDeclared = status.alphaDeclared;
    facts.warning = status.Warning();
    return std::nullopt;
}

std::optional<std::string> ReadInput(const Input& input, BMPImage& image, const PictureOptions& options,
                                     bool moduleLoader, SourceFacts& facts) {
    facts = SourceFacts{input.Format(), false, ""};
    if (input.Format() == ImageFormat::Bmp) return ReadBmp(input, image, options, moduleLoader, facts);
    std::vector<std::uint8_t> bytes;
    if (auto problem = input.ReadAll(bytes)) return problem;
    const CodecStatus status = input.Format() == ImageFormat::Png ? DecodePng(bytes, image) : DecodeJpeg(bytes, image);
    if (!status.ok()) return status.Describe();
    if (!PixelCountWithinLimit(image.Width(), image.Height(), options.maxPixels)) {
        DecodeStatus large;
        large.error = DecodeError::TooLarge;
        large.width = image.Width();
        large.height = image.Height();
        large.pixelLimit = options.maxPixels;
        return large.Describe();
    }
    facts.alphaDeclared = status.alphaDeclared;
    return std::nullopt;
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes bytes encoded in memory into the output stream.
SaveStatus WriteBytes(const std::vector<std::uint8_t>& bytes, std::FILE* file) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
        return SaveStatus{SaveError::WriteFailed, errno};
    }
    return SaveStatus{};
}

}  // namespace

void AddPictureOptions(CLI::App& command, PictureOptions& options) {
    command.add_flag(
        "--strict", options.strict,
        "Refuse a file whose pixel data ends early or is damaged, or that only the module's reading takes, "
        "instead of warning");
    command.add_option("--max-pixels", options.maxPixels, "Refuse a picture of more pixels (default 268435456)")
        ->check(WholeNumber())
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 40))
        ->type_name("N");
    const std::map<std::string, OutputFormat> formats{
        {"bmp", OutputFormat::Bmp}, {"png", OutputFormat::Png}, {"jpeg", OutputFormat::Jpeg}};
    command.add_option("--format", options.format, "Write OUT as bmp, png or jpeg (default: by OUT's extension)")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
        ->type_name("FORMAT");
    command.add_option("--quality", options.quality, "JPEG quality, 1 ... 100 (default 90)")
        ->check(WholeNumber())
        ->check(CLI::Range(1, 100));
}

std::optional<std::string> ReadPicture(const std::string& path, BMPImage& image, const PictureOptions& options,
                                       bool moduleLoader, SourceFacts& facts) {
    Input input;
    std::optional<std::string> problem = input.Open(path);
    if (!problem) problem = ReadInput(input, image, options, moduleLoader, facts);
    if (problem) return CannotRead(path, *problem);
    return std::nullopt;
}

std::optional<std::string> ReadPictureBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                            BMPImage& image, const PictureOptions& options, bool moduleLoader,
                                            SourceFacts& facts) {
    Input input;
    std::optional<std::string> problem = input.Open(bytes);
    if (!problem) problem = ReadInput(input, image, options, moduleLoader, facts);
    if (problem) return CannotRead(name, *problem);
    return std::nullopt;
}

OutputFormat ChosenOutputFormat(const std::string& path, const PictureOptions& options) {
    if (options.format) return *options.format;
    const std::string name = Lowercase(path);
    if (EndsWith(name, ".png")) return OutputFormat::Png;
    if (EndsWith(name, ".jpg") || EndsWith(name, ".jpeg")) return OutputFormat::Jpeg;
    return OutputFormat::Bmp;
}

std::optional<std::string> WritePicture(BMPImage& image, const std::string& path, const PictureOptions& options,
                                        bool withAlpha) {
    SaveStatus saved;
    switch (ChosenOutputFormat(path, options)) {
        case OutputFormat::Bmp:
            saved = WriteOutput(path, [&image](std::FILE* file) { return image.SaveToStream(file); });
            break;
        case OutputFormat::Png:
        case OutputFormat::Jpeg: {
            std::vector<std::uint8_t> bytes;
            const bool encoded = ChosenOutputFormat(path, options) == OutputFormat::Png
                                     ? EncodePng(image, withAlpha, bytes)
                                     : EncodeJpeg(image, options.quality, bytes);
            if (!encoded) return CannotWrite(path, "the picture could not be encoded");
            saved = WriteOutput(path, [&bytes](std::FILE* file) { return WriteBytes(bytes, file); });
            break;
        }
    }
    if (!saved.ok()) return CannotWrite(path, saved.Describe());
    return std::nullopt;
}

bool ReportIfAny(const std::optional<std::string>& problem) {
    if (problem) ReportError(*problem);
    return !problem;
}

void ReportWarning(const std::string& path, const SourceFacts& facts) {
    if (!facts.warning.empty()) ReportError(Warning(path, facts.warning));
}

}  // namespace florwash
