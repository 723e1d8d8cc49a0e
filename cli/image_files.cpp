#include "cli/image_files.h"

#include <fcntl.h>
#include <sys/mman.h>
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
#include "bitmap/file_handle.h"
#include "bitmap/pixel_data.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/report.h"
#include "cli/whole_number.h"
#include "formats/png_codec.h"

namespace florwash {

namespace {

// Load reads files by name; bytes already read (from a pipe, say) reach it
// through an in-memory file. Empty when no such file can be made.
std::optional<LoadStatus> LoadFromBytes(std::span<const std::uint8_t> bytes, BMPImage& image) {
    const int descriptor = memfd_create("florwash-input", MFD_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            close(descriptor);
            return std::nullopt;
        }
        written += static_cast<std::size_t>(count);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    const LoadStatus status = image.LoadWithStatus(path.c_str());
    close(descriptor);
    return status;
}

std::string MissingPixels(const DecodeStatus& status) {
    return "pixel data ends early: " + std::to_string(status.missingRows) + " of " + std::to_string(status.height) +
           " rows incomplete, " + std::to_string(status.missingPixels) + " pixels missing";
}

// The common case of paint: a regular BMP file that the module's loader
// takes is loaded by name, without first reading it into memory (a second
// copy of a large file). The rows it lacks are worked out from its headers
// and its size. False, having read nothing that matters, when the file is
// anything else or --strict refuses it: the general path then says why.
bool LoadedByName(const std::string& path, BMPImage& image, const PictureOptions& options, SourceFacts& facts) {
    struct stat file {};
    if (path == "-" || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    std::vector<std::uint8_t> head(kMostHeaderBytes);
    {
        std::FILE* opened = std::fopen(path.c_str(), "rb");
        if (opened == nullptr) return false;
        const FileHandle handle(opened);
        head.resize(std::fread(head.data(), 1, head.size(), handle.get()));
    }
    // A colour profile may lie anywhere in the file; the general path reads it.
    if (DetectFormat(head) != ImageFormat::Bmp || !LoadVerdict(head).ok() || EmbeddedProfileRange(head)) return false;
    // The headers alone say nothing of the rows; the size says how many the
    // file holds.
    const BmpInspection inspection = InspectBMP(head);
    DecodeStatus rows = inspection.status;
    if (rows.ok()) {
        const BmpDescription& description = inspection.description;
        const auto size = static_cast<std::uint64_t>(file.st_size);
        const std::uint64_t available = size > description.pixelOffset ? size - description.pixelOffset : 0;
        rows.missingRows = description.height - CompleteRows(description, available);
        rows.missingPixels = std::int64_t{rows.missingRows} * description.width;
    } else {
        rows.missingRows = 0;
        rows.missingPixels = 0;
    }
    if ((options.strict && rows.truncated()) || !image.LoadWithStatus(path.c_str()).ok()) return false;
    facts = SourceFacts{ImageFormat::Bmp, false, rows.truncated() ? MissingPixels(rows) + " (painted white)" : ""};
    facts.metadata = ReadPictureMetadata(ImageFormat::Bmp, head);
    return true;
}

// A BMP file: the module's loader first when asked, so the painted bytes stay
// the module's, then the complete reader.
std::optional<std::string> ReadBmp(std::span<const std::uint8_t> bytes, BMPImage& image, const PictureOptions& options,
                                   bool moduleLoader, SourceFacts& facts) {
    if (moduleLoader) {
        const DecodeStatus inspected = InspectBMP(bytes).status;
        if (inspected.ok() && !(options.strict && inspected.truncated())) {
            const std::optional<LoadStatus> loaded = LoadFromBytes(bytes, image);
            if (loaded && loaded->ok()) {
                if (inspected.truncated()) facts.warning = MissingPixels(inspected) + " (painted white)";
                return std::nullopt;
            }
        }
    }
    const DecodeStatus decoded = DecodeBMP(bytes, image, DecodeOptions{options.strict});
    if (decoded.error == DecodeError::TruncatedPixels) return MissingPixels(decoded);
    if (!decoded.ok()) {
        // The module's loader takes a few files the complete reader refuses
        // (a pixel offset inside the headers, which it reads past): every
        // file the module paints, the tool reads.
        const std::optional<LoadStatus> loaded = LoadFromBytes(bytes, image);
        return loaded && loaded->ok() ? std::nullopt : std::optional<std::string>(decoded.Describe());
    }
    facts.alphaDeclared = decoded.alphaDeclared;
    if (decoded.truncated()) facts.warning = MissingPixels(decoded) + " (read as white)";
    return std::nullopt;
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
    command.add_flag("--strict", options.strict, "Refuse a file whose pixel data ends early instead of warning");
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

std::optional<std::string> ReadPicture(const std::string& path, BMPImage& image, const PictureOptions& options,
                                       bool moduleLoader, SourceFacts& facts, const NeededSize& neededSize) {
    if (moduleLoader && LoadedByName(path, image, options, facts)) {
        NoteFullSize(image, facts);
        return std::nullopt;
    }
    InputBytes input;
    if (std::optional<std::string> problem = ReadInputBytes(path, input)) {
        facts = SourceFacts{input.format, false, ""};
        return CannotRead(path, *problem);
    }
    return ReadPictureBytes(input.bytes, path, image, options, moduleLoader, facts, neededSize);
}

std::optional<std::string> ReadPictureBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                            BMPImage& image, const PictureOptions& options, bool moduleLoader,
                                            SourceFacts& facts, const NeededSize& neededSize) {
    facts = SourceFacts{DetectFormat(bytes), false, ""};
    std::optional<std::string> problem;
    switch (facts.format) {
        case ImageFormat::Bmp:
            problem = ReadBmp(bytes, image, options, moduleLoader, facts);
            break;
        case ImageFormat::Png:
        case ImageFormat::Jpeg: {
            const CodecStatus status = facts.format == ImageFormat::Png
                                           ? DecodePng(bytes, image)
                                           : DecodeJpeg(bytes, image, RecordingFullSize(neededSize, facts));
            if (!status.ok()) problem = status.Describe();
            facts.alphaDeclared = status.alphaDeclared;
            break;
        }
        default:
            problem = std::string(FormatDescription(facts.format));
    }
    if (problem) return CannotRead(name, *problem);
    NoteFullSize(image, facts);
    facts.metadata = ReadPictureMetadata(facts.format, bytes);
    return std::nullopt;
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
