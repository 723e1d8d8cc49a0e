#include "cli/image_files.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <map>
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
std::optional<LoadStatus> LoadFromBytes(const std::vector<std::uint8_t>& bytes, BMPImage& image) {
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
    facts = SourceFacts{ImageFormat::Bmp, false, rows.truncated() ? MissingPixels(rows) + " (painted white)" : "",
                        ReadPictureMetadata(ImageFormat::Bmp, head)};
    return true;
}

// A BMP file: the module's loader first when asked, so the painted bytes stay
// the module's, then the complete reader.
std::optional<std::string> ReadBmp(const std::vector<std::uint8_t>& bytes, BMPImage& image,
                                   const PictureOptions& options, bool moduleLoader, SourceFacts& facts) {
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

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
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

// The bytes Save writes, held in memory.
struct SavedInMemory {
    char* buffer = nullptr;
    std::size_t size = 0;
    SavedInMemory() = default;
    SavedInMemory(const SavedInMemory&) = delete;
    SavedInMemory& operator=(const SavedInMemory&) = delete;
    ~SavedInMemory() { std::free(buffer); }
    std::span<const std::uint8_t> Bytes() const { return {reinterpret_cast<const std::uint8_t*>(buffer), size}; }
};

SaveStatus SaveToMemory(const StreamWriter& save, SavedInMemory& saved) {
    std::FILE* stream = open_memstream(&saved.buffer, &saved.size);
    if (stream == nullptr) return SaveStatus{SaveError::WriteFailed, errno};
    SaveStatus status = save(stream);
    if (std::fclose(stream) != 0 && status.ok()) status = SaveStatus{SaveError::WriteFailed, errno};
    return status;
}

// A BMP file that embeds profile: the bytes save writes, with the header
// grown into a V5 one and the profile after the pixels.
SaveStatus WriteBmpWithProfile(const StreamWriter& save, const std::string& path,
                               const std::vector<std::uint8_t>& profile) {
    SavedInMemory saved;
    const SaveStatus status = SaveToMemory(save, saved);
    if (!status.ok()) return status;
    const std::optional<ProfileHead> head = HeadEmbeddingProfile(saved.Bytes(), profile.size());
    if (!head) return SaveStatus{SaveError::TooLarge};
    return WriteOutput(path, [&](std::FILE* file) {
        return WriteBytes({head->bytes, saved.Bytes().subspan(head->replaced), profile}, file);
    });
}

// The PNG or JPEG file of image with metadata, written; the picture could
// not be encoded when empty.
std::optional<SaveStatus> WriteEncoded(BMPImage& image, const std::string& path, OutputFormat format, int quality,
                                       bool withAlpha, const PictureMetadata& metadata) {
    std::vector<std::uint8_t> bytes;
    const bool encoded = format == OutputFormat::Png ? EncodePng(image, withAlpha, bytes, metadata)
                                                     : EncodeJpeg(image, quality, bytes, metadata);
    if (!encoded) return std::nullopt;
    return WriteOutput(path, [&bytes](std::FILE* file) { return WriteBytes({bytes}, file); });
}

}  // namespace

void AddPictureOptions(CLI::App& command, PictureOptions& options) {
    command.add_flag("--strict", options.strict, "Refuse a file whose pixel data ends early instead of warning");
    const std::map<std::string, OutputFormat> formats{
        {"bmp", OutputFormat::Bmp}, {"png", OutputFormat::Png}, {"jpeg", OutputFormat::Jpeg}};
    command.add_option("--format", options.format, "Write OUT as bmp, png or jpeg (default: by OUT's extension)")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
        ->type_name("FORMAT");
    command.add_option("--quality", options.quality, "JPEG quality, 1 ... 100 (default 90)")
        ->check(WholeNumber())
        ->check(CLI::Range(1, 100));
    command.add_flag("--strip", options.strip, "Write no resolution and no colour profile");
}

std::optional<std::string> ReadPicture(const std::string& path, BMPImage& image, const PictureOptions& options,
                                       bool moduleLoader, SourceFacts& facts) {
    if (moduleLoader && LoadedByName(path, image, options, facts)) return std::nullopt;
    InputBytes input;
    std::optional<std::string> problem = ReadInputBytes(path, input);
    facts = SourceFacts{input.format, false, "", {}};
    if (!problem) {
        switch (input.format) {
            case ImageFormat::Bmp:
                problem = ReadBmp(input.bytes, image, options, moduleLoader, facts);
                break;
            case ImageFormat::Png:
            case ImageFormat::Jpeg: {
                const CodecStatus status =
                    input.format == ImageFormat::Png ? DecodePng(input.bytes, image) : DecodeJpeg(input.bytes, image);
                if (!status.ok()) problem = status.Describe();
                facts.alphaDeclared = status.alphaDeclared;
                break;
            }
            default:
                problem = std::string(FormatDescription(input.format));
        }
    }
    if (problem) return CannotRead(path, *problem);
    facts.metadata = ReadPictureMetadata(input.format, input.bytes);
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
                                        bool withAlpha, const PictureMetadata& metadata) {
    static const PictureMetadata kNone;
    const PictureMetadata& kept = options.strip ? kNone : metadata;
    image.SetResolutionPelsPerMeter(kept.resolution ? kept.resolution->xPelsPerMeter : 0,
                                    kept.resolution ? kept.resolution->yPelsPerMeter : 0);
    const OutputFormat format = ChosenOutputFormat(path, options);
    std::optional<SaveStatus> saved;
    if (format == OutputFormat::Bmp) {
        const StreamWriter save = [&image](std::FILE* file) { return image.SaveToStream(file); };
        saved = kept.iccProfile.empty() ? WriteOutput(path, save) : WriteBmpWithProfile(save, path, kept.iccProfile);
    } else {
        saved = WriteEncoded(image, path, format, options.quality, withAlpha, kept);
    }
    if (!saved) return CannotWrite(path, "the picture could not be encoded");
    if (!saved->ok()) return CannotWrite(path, saved->Describe());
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
