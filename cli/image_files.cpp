#include "cli/image_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "bitmap/color_profile.h"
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
    // A V5 header's colour profile usually lies after the pixel data, where
    // the reader stops: such a file is taken into memory up to the profile's
    // end first, and read from there.
    std::span<const std::uint8_t> first = input.First();
    std::FILE* rest = input.Rest();
    std::vector<std::uint8_t> usable;
    if (rest != nullptr && EmbeddedProfileRange(first)) {
        if (auto problem = input.ReadUsable(usable)) return problem;
        first = usable;
        rest = nullptr;
    }
    DecodeStatus status = ReadBMP(first, rest, image, decoding);
    // A reading only the module's rules give is a warning, and --strict
    // makes it an error: the message names why the complete reader refused.
    if (status.ok() && options.strict && status.completeRefusal != DecodeError::None) {
        status.error = status.completeRefusal;
    }
    if (!status.ok()) return status.Describe();
    facts.alphaDeclared = status.alphaDeclared;
    facts.warning = status.Warning();
    facts.metadata = ReadPictureMetadata(ImageFormat::Bmp, first);
    return std::nullopt;
}

NeededSize RecordingFullSize(const NeededSize& neededSize, SourceFacts& facts);
void NoteFullSize(const BMPImage& image, SourceFacts& facts);

std::optional<std::string> ReadCoded(const Input& input, BMPImage& image, const PictureOptions& options,
                                     SourceFacts& facts, const NeededSize& neededSize) {
    std::vector<std::uint8_t> bytes;
    if (auto problem = input.ReadAll(bytes)) return problem;
    const CodecStatus status = input.Format() == ImageFormat::Png
                                   ? DecodePng(bytes, image)
                                   : DecodeJpeg(bytes, image, RecordingFullSize(neededSize, facts));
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
    facts.metadata = ReadPictureMetadata(input.Format(), bytes);
    return std::nullopt;
}

std::optional<std::string> ReadInput(const Input& input, BMPImage& image, const PictureOptions& options,
                                     bool moduleLoader, SourceFacts& facts, const NeededSize& neededSize) {
    facts = SourceFacts{input.Format(), false, ""};
    std::optional<std::string> problem = input.Format() == ImageFormat::Bmp
                                             ? ReadBmp(input, image, options, moduleLoader, facts)
                                             : ReadCoded(input, image, options, facts, neededSize);
    if (!problem) NoteFullSize(image, facts);
    return problem;
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct FormatName {
    const char* name;  // for --format, and in messages as its extension
    OutputFormat format;
};
// The first name of each format is the one it is known by.
constexpr FormatName kFormatOptionNames[] = {
    {"bmp", OutputFormat::Bmp}, {"png", OutputFormat::Png}, {"jpeg", OutputFormat::Jpeg}, {"jpg", OutputFormat::Jpeg}};
constexpr FormatName kExtensions[] = {{".bmp", OutputFormat::Bmp},   {".dib", OutputFormat::Bmp},
                                      {".png", OutputFormat::Png},   {".jpg", OutputFormat::Jpeg},
                                      {".jpeg", OutputFormat::Jpeg}, {".jpe", OutputFormat::Jpeg}};

template <std::size_t N>
std::optional<OutputFormat> Lookup(const FormatName (&names)[N], const std::string& name) {
    for (const FormatName& entry : names) {
        if (name == entry.name) return entry.format;
    }
    return std::nullopt;
}

std::string Extension(const std::string& path) { return std::filesystem::path(path).extension().string(); }

// --format's check, which also turns the name into the enumeration's number.
CLI::Validator FormatCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            const std::optional<OutputFormat> format = Lookup(kFormatOptionNames, Lowercase(value));
            if (!format) return "must be bmp, png or jpeg, not '" + value + "'";
            value = std::to_string(static_cast<int>(*format));
            return std::string();
        },
        "", "format name");
}

// A terminal shows a picture's bytes as garbage and may take some of them
// for commands.
bool IsTerminal(const std::string& path) {
    if (path == "-") return isatty(STDOUT_FILENO) == 1;
    struct stat file {};
    if (stat(path.c_str(), &file) != 0 || !S_ISCHR(file.st_mode)) return false;
    const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool terminal = isatty(descriptor) == 1;
    close(descriptor);
    return terminal;
}

// Writes pieces of bytes encoded in memory into the output stream.
SaveStatus WriteBytes(std::initializer_list<std::span<const std::uint8_t>> pieces, std::FILE* file) {
    for (const std::span<const std::uint8_t> piece : pieces) {
        if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) {
            return SaveStatus{SaveError::WriteFailed, errno};
        }
    }
    if (std::fflush(file) != 0) return SaveStatus{SaveError::WriteFailed, errno};
    return SaveStatus{};
}

// neededSize, noting the full size it was asked about in facts; empty when
// neededSize is.
NeededSize RecordingFullSize(const NeededSize& neededSize, SourceFacts& facts) {
    if (!neededSize) return {};
    return [&neededSize, &facts](JpegSize shown) {
        facts.width = shown.width;
        facts.height = shown.height;
        return neededSize(shown);
    };
}

// The full size, where the JPEG decoder has not noted it: the image's.
void NoteFullSize(const BMPImage& image, SourceFacts& facts) {
    if (facts.width != 0) return;
    facts.width = image.Width();
    facts.height = image.Height();
}

// A 32-bit BMP declares its fourth bytes alpha only for a source that did:
// with no alpha mask readers take the picture as opaque.
SaveStatus SaveBmp(BMPImage& image, bool withAlpha, std::FILE* file) {
    return withAlpha && image.Depth() == 32 ? image.SaveWithAlphaToStream(file) : image.SaveToStream(file);
}

// A picture file made in memory before it is written: a PNG or JPEG file, or
// a BMP file that embeds a profile (the bytes the BMP writer makes, behind a
// header grown into a V5 one, then the profile), so that a large picture is
// not copied to embed one.
class PictureInMemory {
public:
    PictureInMemory() = default;
    PictureInMemory(const PictureInMemory&) = delete;
    PictureInMemory& operator=(const PictureInMemory&) = delete;
    ~PictureInMemory() { std::free(saved); }

    // Empty on success, else the reason for the user.
    std::optional<std::string> Encode(const BMPImage& image, OutputFormat format, int quality, bool withAlpha,
                                      const PictureMetadata& metadata) {
        const bool done = format == OutputFormat::Png ? EncodePng(image, withAlpha, encoded, metadata)
                                                      : EncodeJpeg(image, quality, encoded, metadata);
        if (!done) return "the picture could not be encoded";
        return std::nullopt;
    }
    std::optional<std::string> MakeBmp(const StreamWriter& save, std::span<const std::uint8_t> iccProfile) {
        std::FILE* stream = open_memstream(&saved, &savedSize);
        if (stream == nullptr) return SaveStatus{SaveError::WriteFailed, errno}.Describe();
        SaveStatus status = save(stream);
        if (std::fclose(stream) != 0 && status.ok()) status = SaveStatus{SaveError::WriteFailed, errno};
        if (!status.ok()) return status.Describe();
        head = HeadEmbeddingProfile(Saved(), iccProfile.size());
        if (!head) return SaveStatus{SaveError::TooLarge}.Describe();
        profile = iccProfile;
        return std::nullopt;
    }
    SaveStatus Write(std::FILE* file) const {
        if (!head) return WriteBytes({encoded}, file);
        return WriteBytes({head->bytes, Saved().subspan(head->replaced), profile}, file);
    }

private:
    std::span<const std::uint8_t> Saved() const { return {reinterpret_cast<const std::uint8_t*>(saved), savedSize}; }

    std::vector<std::uint8_t> encoded;
    char* saved = nullptr;  // from open_memstream
    std::size_t savedSize = 0;
    std::optional<ProfileHead> head;
    std::span<const std::uint8_t> profile;
};

}  // namespace

void AddPictureOptions(CLI::App& command, PictureOptions& options) {
    command.add_flag(
        "--strict", options.strict,
        "Refuse a file whose pixel data ends early or is damaged, or that only the module's reading takes, "
        "instead of warning");
    command.add_option("--max-pixels", options.maxPixels, "Refuse a picture of more pixels (default 268435456)")
        ->check(WholeNumberIn(1, std::int64_t{1} << 40))
        ->type_name("N");
    command
        .add_option("-f,--format", options.format,
                    "Write bmp, png or jpeg (default: by OUT's extension, .bmp .dib .png .jpg .jpeg .jpe; "
                    "BMP for a name without one)")
        ->transform(FormatCheck())
        ->type_name("FORMAT");
    command.add_option("-q,--quality", options.quality, "JPEG quality, 1 to 100 (default 90); JPEG output only")
        ->check(WholeNumberIn(1, 100))
        ->type_name("Q");
    command.add_flag("--force", options.force, "Write a picture to a terminal all the same");
    command.add_flag("--strip", options.strip, "Write no resolution and no colour profile");
}

std::optional<std::string> ReadOpenedPicture(const Input& input, const std::string& name, BMPImage& image,
                                             const PictureOptions& options, bool moduleLoader, SourceFacts& facts,
                                             const NeededSize& neededSize) {
    if (auto problem = ReadInput(input, image, options, moduleLoader, facts, neededSize)) {
        return CannotRead(name, *problem);
    }
    return std::nullopt;
}

std::optional<std::string> ReadPicture(const std::string& path, BMPImage& image, const PictureOptions& options,
                                       bool moduleLoader, SourceFacts& facts, const NeededSize& neededSize) {
    Input input;
    if (auto problem = input.Open(path)) return CannotRead(path, *problem);
    return ReadOpenedPicture(input, path, image, options, moduleLoader, facts, neededSize);
}

std::optional<std::string> ReadPictureBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                            BMPImage& image, const PictureOptions& options, bool moduleLoader,
                                            SourceFacts& facts, const NeededSize& neededSize) {
    Input input;
    if (auto problem = input.Open(bytes)) return CannotRead(name, *problem);
    return ReadOpenedPicture(input, name, image, options, moduleLoader, facts, neededSize);
}

bool KeepsAlpha(const SourceFacts& facts, const std::string& path, const PictureOptions& options) {
    return facts.alphaDeclared && ChosenOutputFormat(path, options).value_or(OutputFormat::Bmp) != OutputFormat::Jpeg;
}

std::optional<OutputFormat> ChosenOutputFormat(const std::string& path, const PictureOptions& options) {
    if (options.format) return *options.format;
    const std::string extension = Lowercase(Extension(path));
    if (extension.empty()) return OutputFormat::Bmp;
    return Lookup(kExtensions, extension);
}

const char* OutputFormatName(OutputFormat format) {
    return format == OutputFormat::Png ? "PNG" : format == OutputFormat::Jpeg ? "JPEG" : "BMP";
}

const char* OutputFormatExtension(OutputFormat format) {
    return format == OutputFormat::Png ? ".png" : format == OutputFormat::Jpeg ? ".jpg" : ".bmp";
}

std::optional<std::string> OutputUsageProblem(const std::string& path, const PictureOptions& options) {
    const std::optional<OutputFormat> format = ChosenOutputFormat(path, options);
    if (!format) {
        return "cannot tell the format of '" + path + "' from its extension " + Extension(path) +
               ": name it .bmp, .dib, .png, .jpg, .jpeg or .jpe, or give --format bmp, png or jpeg";
    }
    if (options.quality && *format != OutputFormat::Jpeg) {
        return std::string("--quality is for JPEG output; '") + path + "' is written as " + OutputFormatName(*format);
    }
    if (!options.force && IsTerminal(path)) {
        return std::string("not writing a ") + OutputFormatName(*format) +
               " picture to a terminal: redirect it to a file or a pipe, or give --force";
    }
    return std::nullopt;
}

std::optional<std::string> WritePicture(BMPImage& image, const std::string& path, const PictureOptions& options,
                                        bool withAlpha, const PictureMetadata& metadata,
                                        const std::function<bool()>& beforeWriting) {
    static const PictureMetadata kNone;
    const PictureMetadata& kept = options.strip ? kNone : metadata;
    image.SetResolutionPelsPerMeter(kept.resolution ? kept.resolution->xPelsPerMeter : 0,
                                    kept.resolution ? kept.resolution->yPelsPerMeter : 0);
    const OutputFormat format = ChosenOutputFormat(path, options).value_or(OutputFormat::Bmp);
    const StreamWriter save = [&image, withAlpha](std::FILE* file) { return SaveBmp(image, withAlpha, file); };
    // Everything but a BMP file without a profile is made in memory first.
    const bool inMemory = format != OutputFormat::Bmp || !kept.iccProfile.empty();
    PictureInMemory picture;
    if (inMemory) {
        const std::optional<std::string> problem =
            format == OutputFormat::Bmp
                ? picture.MakeBmp(save, kept.iccProfile)
                : picture.Encode(image, format, options.quality.value_or(kDefaultJpegQuality), withAlpha, kept);
        if (problem) return CannotWrite(path, *problem);
    }
    if (beforeWriting && !beforeWriting()) return CannotWrite(path, "stopped before writing");
    const std::optional<std::string> problem =
        inMemory ? WriteOutput(path, [&picture](std::FILE* file) { return picture.Write(file); })
                 : WriteOutput(path, save);
    if (problem) return CannotWrite(path, *problem);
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
