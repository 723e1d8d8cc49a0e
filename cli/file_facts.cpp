/*
 * Gathers the facts that info reports for one file from its bytes. GatherFileFacts opens the
 * input, reads its usable bytes, records the format and passes the bytes to one helper chosen by
 * format; every format that is neither BMP nor PNG goes to the JPEG helper. The BMP helper turns
 * the header description into facts and decides whether the tool reads the file, retrying through
 * the module's loader when the complete reader refuses it; the PNG and JPEG helpers share one
 * verdict step. All helpers append to one list, so the order of pushes is the order of rows and of
 * JSON members, and the file size always comes last.
 */
#include "cli/file_facts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_image.h"
#include "bitmap/byte_source.h"
#include "bitmap/pixel_data.h"
#include "bitmap/resolution.h"
#include "cli/input_file.h"
#include "formats/jpeg_codec.h"
#include "formats/png_codec.h"

namespace florwash {

namespace {

// Two numbers joined by a multiplication sign, so 2835 and 2835 give "2835 × 2835".
std::string Pair(std::int64_t x, std::int64_t y) { return std::to_string(x) + " \u00d7 " + std::to_string(y); }

std::string Hex(std::uint32_t value) {
    char text[16];
    // Zero-padded to eight digits, so 255 gives "0x000000ff"; the buffer holds those ten
    // characters and the terminator.
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Dots per inch as the image's queries report them: an unset resolution
// counts as the default that a saved file would carry.
std::int32_t ReportedDPI(std::int32_t pelsPerMeter) { return DPIFromPelsPerMeter(PelsPerMeterOrDefault(pelsPerMeter)); }

Fact Number(const std::string& label, const std::string& key, std::int64_t value) {
    return Fact{label, std::to_string(value), key, value};
}
Fact Text(const std::string& label, const std::string& key, const std::string& value) {
    return Fact{label, value, key, value};
}
Fact Flag(const std::string& label, const std::string& key, bool value) {
    return Fact{label, value ? "yes" : "no", key, value};
}
// No label and no text, so the fact appears only in the JSON object.
Fact JsonNumber(const std::string& key, std::int64_t value) { return Fact{"", "", key, value}; }

std::string_view IccName(IccProfile profile) {
    switch (profile) {
        case IccProfile::Embedded:
            return "embedded (not applied)";
        case IccProfile::Linked:
            return "linked (not applied)";
        case IccProfile::None:
            break;
    }
    // Reached for None and for any value outside the listed ones.
    return "none";
}

void AddBmpFacts(const std::vector<std::uint8_t>& bytes, FileFacts& facts) {
    const BmpInspection inspection = InspectBMP(bytes);
    const BmpDescription& d = inspection.description;
    std::vector<Fact>& out = facts.facts;
    // With an unknown header kind no header facts are pushed, but the verdict and the module facts
    // below still are.
    if (d.headerKind != BmpHeaderKind::Unknown) {
        out.push_back(
            Text("header", "header",
                 std::string(HeaderKindName(d.headerKind)) + " (" + std::to_string(d.headerSize) + " bytes)"));
        out.push_back(Number("width", "width", d.width));
        out.push_back(Number("height", "height", d.height));
        out.push_back(Text("row order", "row_order", d.topDown ? "top-down" : "bottom-up"));
        out.push_back(Number("bits per pixel", "bits_per_pixel", d.bitsPerPixel));
        out.push_back(Fact{"compression", std::to_string(d.compression) + " (" + std::string(d.compressionName) + ")",
                           "compression", std::int64_t{d.compression}});
        // The compression name again as its own JSON member, beside the numeric code.
        out.push_back(Fact{"", "", "compression_name", std::string(d.compressionName)});
        // Masks show only when a colour mask is set; an alpha mask alone does not bring them out.
        if (d.masks.red != 0 || d.masks.green != 0 || d.masks.blue != 0) {
            // Block-only row with an empty key; the four masks follow as separate JSON numbers.
            out.push_back(Fact{"masks",
                               "red " + Hex(d.masks.red) + ", green " + Hex(d.masks.green) + ", blue " +
                                   Hex(d.masks.blue) + ", alpha " + Hex(d.masks.alpha),
                               "", std::string()});
            for (const auto& [key, mask] : {std::pair{"red_mask", d.masks.red},
                                            {"green_mask", d.masks.green},
                                            {"blue_mask", d.masks.blue},
                                            {"alpha_mask", d.masks.alpha}}) {
                out.push_back(JsonNumber(key, mask));
            }
        }
        out.push_back(Flag("alpha", "alpha", d.alphaDeclared));
        out.push_back(Number("palette entries", "palette_entries", d.paletteEntries));
        out.push_back(Text("ICC profile", "icc_profile", std::string(IccName(d.iccProfile))));
        // Pixels per metre show as stored, while the dots per inch go through ReportedDPI, so an
        // unset resolution shows the default's dots per inch.
        out.push_back(Fact{"resolution",
                           Pair(d.xPelsPerMeter, d.yPelsPerMeter) + " pixels per metre, " +
                               Pair(ReportedDPI(d.xPelsPerMeter), ReportedDPI(d.yPelsPerMeter)) + " dots per inch",
                           "", std::string()});
        out.push_back(JsonNumber("x_pixels_per_metre", d.xPelsPerMeter));
        out.push_back(JsonNumber("y_pixels_per_metre", d.yPelsPerMeter));
        out.push_back(JsonNumber("x_dots_per_inch", ReportedDPI(d.xPelsPerMeter)));
        out.push_back(JsonNumber("y_dots_per_inch", ReportedDPI(d.yPelsPerMeter)));
    }
    // The module loader's verdict on the same bytes, used both for the fallback below and for the
    // module facts.
    const LoadStatus module = LoadVerdict(bytes);
    // What the complete reader refuses and the module's loader takes, paint
    // reads through the loader, with a warning.
    DecodeOptions paint;
    paint.profile = DecodeProfile::ExactThenComplete;
    // A second inspection, with the exact-then-complete profile, happens only when the first one
    // failed and the module accepts the file; otherwise the first result stands.
    const BmpInspection read = !inspection.status.ok() && module.ok() ? InspectBMP(bytes, paint) : inspection;
    DecodeStatus status = read.status;
    // A header that reads but puts its pixel rows at or past the end counts as having no pixel
    // data: rowsOffset 54 in a 54-byte file gives NoPixelData.
    if (status.ok() && read.description.rowsOffset >= bytes.size()) status.error = DecodeError::NoPixelData;
    facts.reads = status.ok();
    // When the file reads, reason holds the warning, which may be empty; otherwise it holds the
    // error's description.
    facts.reason = facts.reads ? status.Warning() : status.Describe();
    out.push_back(Fact{"module loads", module.ok() ? "yes" : "no: " + module.Describe(), "module_loads", module.ok()});
    // The module's reason also goes into JSON on its own, since the row above carries it only
    // inside its text.
    if (!module.ok()) out.push_back(Text("", "module_reason", module.Describe()));
}

// A file whose headers read but whose end marker is missing is called cut
// short from its last bytes, without decoding it all.
void AddCodecVerdict(const CodecStatus& status, FileFacts& facts, bool complete, const std::string& missingEnd) {
    // reads follows the codec status alone; a missing end marker only adds a reason and leaves
    // reads true.
    facts.reads = status.ok();
    if (!status.ok()) {
        facts.reason = status.Describe();
    } else if (!complete) {
        facts.reason = "the file is cut short (" + missingEnd + " at its end), so its picture will not decode whole";
    }
}

void AddPngFacts(const std::vector<std::uint8_t>& bytes, FileFacts& facts) {
    PngFacts png;
    const CodecStatus status = ReadPngFacts(bytes, png);
    // A zero width means the header gave no size, so no header facts are pushed; the verdict below
    // is still set.
    if (png.width > 0) {
        facts.facts.push_back(Number("width", "width", png.width));
        facts.facts.push_back(Number("height", "height", png.height));
        facts.facts.push_back(Text("colour type", "colour_type", std::string(png.colourType)));
        facts.facts.push_back(Number("bit depth", "bit_depth", png.bitDepth));
        facts.facts.push_back(Flag("interlaced", "interlaced", png.interlaced));
    }
    AddCodecVerdict(status, facts, png.complete, "no IEND chunk");
}

void AddJpegFacts(const std::vector<std::uint8_t>& bytes, FileFacts& facts) {
    JpegFacts jpeg;
    const CodecStatus status = ReadJpegFacts(bytes, jpeg);
    if (jpeg.width > 0) {
        // The size the picture is shown and painted at; the EXIF orientation
        // may swap the sides of the stored one.
        facts.facts.push_back(Number("width", "width", jpeg.shownWidth));
        facts.facts.push_back(Number("height", "height", jpeg.shownHeight));
        // The note is added when the shown width differs from the stored one, as for a 4000 × 3000
        // image shown as 3000 × 4000.
        facts.facts.push_back(Fact{
            "stored size",
            Pair(jpeg.width, jpeg.height) + (jpeg.shownWidth != jpeg.width ? ", turned by the EXIF orientation" : ""),
            "", std::string()});
        facts.facts.push_back(JsonNumber("stored_width", jpeg.width));
        facts.facts.push_back(JsonNumber("stored_height", jpeg.height));
        facts.facts.push_back(Text("colour space", "colour_space", std::string(jpeg.colourSpace)));
        facts.facts.push_back(Flag("progressive", "progressive", jpeg.progressive));
        facts.facts.push_back(Number("orientation", "orientation", jpeg.orientation));
    }
    AddCodecVerdict(status, facts, jpeg.complete, "no end-of-image marker");
}

// Bytes of the input after those read, read and dropped, so that a file and
// a pipe of it have one size.
std::uint64_t RestOfStream(const Input& input) {
    std::uint64_t count = 0;
    // Without a rest stream the bytes already hold the whole input, so nothing is added.
    if (input.Rest() == nullptr) return count;
    std::vector<std::uint8_t> scratch(std::size_t{1} << 16);
    while (const std::size_t got = std::fread(scratch.data(), 1, scratch.size(), input.Rest())) count += got;
    return count;
}

}  // namespace

FileFacts GatherFileFacts(const std::string& path) {
    FileFacts facts;
    facts.path = path;
    Input input;
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> problem = input.Open(path);
    // ReadUsable runs only if Open succeeded; either problem returns the facts with just the path
    // and reason, and reads left false.
    if (!problem) problem = input.ReadUsable(bytes);
    if (problem) {
        facts.reason = *problem;
        return facts;
    }
    facts.facts.push_back(Text("format", "format", std::string(FormatShortName(input.Format()))));
    switch (input.Format()) {
        case ImageFormat::Bmp:
            AddBmpFacts(bytes, facts);
            break;
        case ImageFormat::Png:
            AddPngFacts(bytes, facts);
            break;
        default:
            AddJpegFacts(bytes, facts);
            break;
    }
    // Draining the rest of the stream consumes it, so this step has to come after every reading of
    // the bytes.
    const auto size = static_cast<std::int64_t>(bytes.size() + RestOfStream(input));
    facts.facts.push_back(Fact{"file size", std::to_string(size) + " bytes", "file_size", size});
    return facts;
}

}  // namespace florwash
