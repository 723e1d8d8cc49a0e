#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <CLI/CLI.hpp>

#include "bitmap/bmp_image.h"
#include "bitmap/image_limits.h"
#include "formats/image_format.h"
#include "formats/jpeg_codec.h"
#include "formats/picture_metadata.h"

namespace florwash {

class Input;

// Reading and writing the commands' picture files: BMP, PNG and JPEG, told
// apart by their first bytes on input and by the output's name (or
// --format) on output. A problem comes back as the one-line "cannot read" or
// "cannot write" message naming the file and the reason; the command then
// exits with status 1.

enum class OutputFormat { Bmp, Png, Jpeg };

// The options every command that reads and writes pictures takes.
struct PictureOptions {
    // Pixel data that ends early or RLE runs past their rows, and a BMP file
    // only the module's reading takes, are errors, not warnings.
    bool strict = false;
    std::int64_t maxPixels = kMaxPixelCount;  // larger pictures are refused
    std::optional<OutputFormat> format;       // else by OUT's extension
    std::optional<int> quality;               // JPEG only; kDefaultJpegQuality when not given
    bool force = false;                       // write a picture to a terminal all the same
    bool strip = false;                       // write no resolution and no colour profile
};
// Registers --strict, --max-pixels, -f/--format, -q/--quality, --force and
// --strip on command.
void AddPictureOptions(CLI::App& command, PictureOptions& options);

// What a read picture brought with it.
struct SourceFacts {
    ImageFormat format = ImageFormat::Unknown;
    // The source declared an alpha channel (a PNG with alpha or
    // transparency, a BMP with an alpha mask). Otherwise Alpha means nothing:
    // a 24-bit BMP leaves it 0 and many 32-bit ones fill it at random.
    bool alphaDeclared = false;
    // A message for the user that is not a failure: pixel data that ends
    // early. Empty when there is none.
    std::string warning;
    // The picture's full size as shown. The image has it unless a reader
    // that was told the size it is needed at decoded it smaller.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The resolution and colour profile, for the output to keep.
    PictureMetadata metadata{};
};

// For a caller about to shrink the picture: the size it will be shrunk to,
// from its full size as shown. A JPEG file is then decoded at a DCT scale that
// still covers that size (see DecodeJpeg).
using NeededSize = std::function<JpegSize(JpegSize shown)>;

// Reads path ("-": standard input) into image, BMP, PNG or JPEG told by the
// first bytes, in one pass over the file. A BMP file goes through the
// library's reader in one call: its complete profile, or with moduleLoader
// its exact profile (Load's reading, so that the pixels are those the module
// paints) when the module's rules take the file, else the complete one.
std::optional<std::string> ReadPicture(const std::string& path, BMPImage& image, const PictureOptions& options,
                                       bool moduleLoader, SourceFacts& facts, const NeededSize& neededSize = {});

// The same for a file held in memory, named name in messages: the same
// picture, errors and warnings as ReadPicture gives for a file of these bytes.
std::optional<std::string> ReadPictureBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                            BMPImage& image, const PictureOptions& options, bool moduleLoader,
                                            SourceFacts& facts, const NeededSize& neededSize = {});

// The same for an input its caller has opened, named name in messages.
std::optional<std::string> ReadOpenedPicture(const Input& input, const std::string& name, BMPImage& image,
                                             const PictureOptions& options, bool moduleLoader, SourceFacts& facts,
                                             const NeededSize& neededSize = {});

// The format OUT is written in: --format, else its extension (.bmp, .dib,
// .png, .jpg, .jpeg or .jpe, in any case), else BMP for a name without one
// ("-", /dev/stdout, a FIFO). Empty for any other extension.
std::optional<OutputFormat> ChosenOutputFormat(const std::string& path, const PictureOptions& options);

// Whether a picture from a source that declared alpha keeps it in path: a PNG
// file does, and a BMP file as 32 bits with an alpha mask (written so when
// the image has depth 32); a JPEG file holds none.
bool KeepsAlpha(const SourceFacts& facts, const std::string& path, const PictureOptions& options);

// What is wrong with writing OUT as the options say, as a usage error: an
// extension that names no format written here, an option its format ignores
// (--quality for BMP or PNG), a terminal without --force. Empty when nothing.
std::optional<std::string> OutputUsageProblem(const std::string& path, const PictureOptions& options);

// "PNG", "JPEG", "BMP": the format's name in messages.
const char* OutputFormatName(OutputFormat format);
// ".png", ".jpg", ".bmp": the extension a file of the format is given.
const char* OutputFormatExtension(OutputFormat format);

// Writes image to path through WriteOutput (no partial file is ever left, an
// earlier file is kept on failure). A PNG gets an alpha channel, and a 32-bit
// BMP an alpha mask, only when withAlpha says the source declared one. A BMP
// has the image's depth. metadata goes into every format that holds it,
// unless --strip: the resolution into the image itself and from there into a
// BMP header (the default 3780 pixels per metre where there is none), a pHYs
// chunk or the JFIF density; the profile into a V5 BMP header, an iCCP chunk
// or APP2 segments. beforeWriting, when given, is asked after a PNG or JPEG
// (or a BMP with a profile) is made in memory and before anything is
// written: false fails with nothing written.
std::optional<std::string> WritePicture(BMPImage& image, const std::string& path, const PictureOptions& options,
                                        bool withAlpha, const PictureMetadata& metadata = {},
                                        const std::function<bool()>& beforeWriting = {});

// Prints a problem or a warning; true when there was no problem.
bool ReportIfAny(const std::optional<std::string>& problem);
void ReportWarning(const std::string& path, const SourceFacts& facts);

}  // namespace florwash
