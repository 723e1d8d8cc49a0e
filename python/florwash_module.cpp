// florwash._florwash: the tool's reading, writing and effects over numpy
// arrays. Arrays are height x width x 3 (RGB) or x 4 (RGBA), uint8, rows top
// down; the library's image holds Blue, Green, Red, Alpha, so every crossing
// converts once. The GIL is released while pixels are decoded, converted,
// painted or encoded: Python threads run those in parallel.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bitmap/bmp_image.h"
#include "bitmap/file_status.h"
#include "bitmap/image_limits.h"
#include "bitmap/utilities/resample.h"
#include "cli/file_facts.h"
#include "cli/image_files.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/paint_job.h"
#include "cli/report.h"
#include "effects/oil_paint.h"
#include "export/paint_image.h"

namespace py = pybind11;

namespace florwash {

namespace {

// Arrays taken from Python: C-contiguous uint8 ones as they are, anything
// else converted once by numpy.
using InputArray = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;
using OutputArray = py::array_t<std::uint8_t>;

// The exception classes, made at import (see PYBIND11_MODULE).
struct ErrorClasses {
    PyObject* error = nullptr;
    PyObject* file = nullptr;
    PyObject* decode = nullptr;
    PyObject* limit = nullptr;
} errors;

[[noreturn]] void Raise(PyObject* kind, const std::string& message) {
    PyErr_SetString(kind, message.c_str());
    throw py::error_already_set();
}

PictureOptions ReadOptions(bool strict) {
    PictureOptions options;
    options.strict = strict;
    return options;
}

// A decoded picture with what the reading found, for the Python side.
using ReadResult = std::pair<OutputArray, std::string>;

// The conversions between the image's Blue, Green, Red, Alpha and the
// array's R, G, B (, A), four pixels at a time as words where words are
// little-endian: a Pixel word is then B | G << 8 | R << 16 | A << 24, and
// swapping its bytes 0 and 2 gives R | G << 8 | B << 16 (and back).
constexpr bool kWordsFit = std::endian::native == std::endian::little;

std::uint32_t SwapRedBlue(std::uint32_t word) {
    return ((word & 0xFFu) << 16) | (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu);
}

std::uint32_t LoadWord(const void* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void PixelsToArray(const Pixel* pixels, std::size_t count, bool withAlpha, std::uint8_t* out) {
    std::size_t done = 0;
    if constexpr (kWordsFit) {
        if (withAlpha) {
            for (; done < count; ++done, out += 4) {
                const std::uint32_t word = SwapRedBlue(LoadWord(pixels + done));
                std::memcpy(out, &word, 4);
            }
        }
        for (; done + 4 <= count; done += 4, out += 12) {
            const std::uint32_t a = SwapRedBlue(LoadWord(pixels + done)) & 0xFFFFFFu;
            const std::uint32_t b = SwapRedBlue(LoadWord(pixels + done + 1)) & 0xFFFFFFu;
            const std::uint32_t c = SwapRedBlue(LoadWord(pixels + done + 2)) & 0xFFFFFFu;
            const std::uint32_t d = SwapRedBlue(LoadWord(pixels + done + 3)) & 0xFFFFFFu;
            const std::uint32_t words[3] = {a | b << 24, b >> 8 | c << 16, c >> 16 | d << 8};
            std::memcpy(out, words, sizeof words);
        }
    }
    for (; done < count; ++done) {
        const Pixel& pixel = pixels[done];
        *out++ = pixel.Red;
        *out++ = pixel.Green;
        *out++ = pixel.Blue;
        if (withAlpha) *out++ = pixel.Alpha;
    }
}

void ArrayToPixels(const std::uint8_t* in, std::size_t count, bool withAlpha, Pixel* pixels) {
    std::size_t done = 0;
    if constexpr (kWordsFit) {
        if (withAlpha) {
            for (; done < count; ++done, in += 4) {
                const std::uint32_t word = SwapRedBlue(LoadWord(in));
                std::memcpy(pixels + done, &word, 4);
            }
        }
        for (; done + 4 <= count; done += 4, in += 12) {
            const std::uint32_t w0 = LoadWord(in);
            const std::uint32_t w1 = LoadWord(in + 4);
            const std::uint32_t w2 = LoadWord(in + 8);
            const std::uint32_t words[4] = {SwapRedBlue(w0 & 0xFFFFFFu), SwapRedBlue((w0 >> 24) | (w1 & 0xFFFFu) << 8),
                                            SwapRedBlue((w1 >> 16) | (w2 & 0xFFu) << 16), SwapRedBlue(w2 >> 8)};
            std::memcpy(pixels + done, words, sizeof words);
        }
    }
    for (; done < count; ++done) {
        pixels[done] = Pixel{in[2], in[1], in[0], withAlpha ? in[3] : std::uint8_t{0}};
        in += withAlpha ? 4 : 3;
    }
}

// Runs convert(first, end) over bands of rows, one per core for a picture
// large enough to gain from it: converting is a pass over all the memory.
void ForRowBands(const BMPImage& image, const std::function<void(std::int32_t, std::int32_t)>& convert) {
    constexpr std::int64_t kPixelsWorthAThread = std::int64_t{1} << 20;
    const std::int64_t pixels = std::int64_t{image.Width()} * image.Height();
    const auto bands = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(std::thread::hardware_concurrency(), pixels / kPixelsWorthAThread), 1, image.Height()));
    std::vector<std::thread> threads;
    for (std::int32_t band = 1; band < bands; ++band) {
        const auto first = static_cast<std::int32_t>(std::int64_t{image.Height()} * band / bands);
        const auto end = static_cast<std::int32_t>(std::int64_t{image.Height()} * (band + 1) / bands);
        try {
            threads.emplace_back(convert, first, end);
        } catch (const std::system_error&) {
            convert(first, end);  // no thread to be had: this one converts the band
        }
    }
    convert(0, image.Height() / bands);
    for (std::thread& thread : threads) thread.join();
}

OutputArray ToArray(const BMPImage& image, bool withAlpha) {
    const py::ssize_t channels = withAlpha ? 4 : 3;
    OutputArray array({py::ssize_t{image.Height()}, py::ssize_t{image.Width()}, channels});
    std::uint8_t* const data = array.mutable_data();
    py::gil_scoped_release release;
    ForRowBands(image, [&](std::int32_t first, std::int32_t end) {
        const std::size_t start = static_cast<std::size_t>(first) * image.Width();
        PixelsToArray(image.Row(first), static_cast<std::size_t>(end - first) * image.Width(), withAlpha,
                      data + start * channels);
    });
    return array;
}

// The library's phrase for a size it does not take.
std::string TooLarge(std::int64_t width, std::int64_t height) {
    LoadStatus status;
    status.error = LoadError::TooLarge;
    status.width = static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
    status.height = static_cast<std::int32_t>(std::min<std::int64_t>(height, INT32_MAX));
    return status.Describe();
}

// True when the array has 4 channels.
bool FromArray(const InputArray& array, BMPImage& image) {
    if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4) || array.shape(0) < 1 || array.shape(1) < 1) {
        throw py::value_error("expected an array of height x width x 3 (RGB) or x 4 (RGBA), got shape " +
                              std::string(py::str(array.attr("shape"))));
    }
    const std::int64_t height = array.shape(0);
    const std::int64_t width = array.shape(1);
    const bool withAlpha = array.shape(2) == 4;
    if (!PixelCountWithinLimit(width, height)) Raise(errors.limit, TooLarge(width, height));
    const std::uint8_t* in = array.data();
    bool sized = false;
    {
        py::gil_scoped_release release;
        sized = image.SetDimensions(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)) &&
                image.SetDepth(withAlpha ? 32 : 24);
        const py::ssize_t channels = withAlpha ? 4 : 3;
        if (sized) {
            ForRowBands(image, [&](std::int32_t first, std::int32_t end) {
                const std::size_t start = static_cast<std::size_t>(first) * image.Width();
                ArrayToPixels(in + start * channels, static_cast<std::size_t>(end - first) * image.Width(), withAlpha,
                              image.Row(first));
            });
        }
    }
    if (!sized) throw std::bad_alloc();
    return withAlpha;
}

// The reason in a "cannot read 'name': reason" message.
std::string Reason(const std::string& message, const std::string& name) {
    return message.substr(std::min(message.size(), CannotRead(name, "").size()));
}

// Each thread decodes into the memory of its previous picture, as the tool's
// batch workers do: pictures of one size then cost no fresh pages (which the
// kernel must clear) and no whitening allocation.
thread_local BMPImage decoded;
thread_local InputBytes fileBytes;

// A picture whose bytes are read: DecodeError, or LimitError for a size over
// the limit (the library's "too large" phrase, from LoadStatus).
ReadResult DecodeBytes(std::span<const std::uint8_t> bytes, const std::string& name, bool strict) {
    BMPImage& image = decoded;
    SourceFacts facts;
    std::optional<std::string> problem;
    {
        py::gil_scoped_release release;
        problem = ReadPictureBytes(bytes, name, image, ReadOptions(strict), /*moduleLoader=*/false, facts);
    }
    if (problem) Raise(Reason(*problem, name).starts_with("too large") ? errors.limit : errors.decode, *problem);
    std::string warning = facts.warning.empty() ? "" : Warning(name, facts.warning);
    return {ToArray(image, facts.alphaDeclared), std::move(warning)};
}

// The tool's reading of a file by name, in its two steps, so a failure is
// classed by where it happened: nothing could be read (FileError), more
// bytes than the tool reads (LimitError), or bytes that are no picture it
// reads (DecodeError).
ReadResult ReadPath(const std::string& path, bool strict) {
    InputBytes& input = fileBytes;
    input.format = ImageFormat::Unknown;
    input.bytes.clear();  // keeps the memory; a file that cannot be opened leaves no byte
    std::optional<std::string> problem;
    {
        py::gil_scoped_release release;
        problem = ReadInputBytes(path, input);
    }
    if (problem) {
        PyObject* kind = input.bytes.empty()                         ? errors.file
                         : input.bytes.size() > kMaxPictureFileBytes ? errors.limit
                                                                     : errors.decode;
        Raise(kind, CannotRead(path, *problem));
    }
    return DecodeBytes(input.bytes, path, strict);
}

ReadResult ReadBuffer(const py::buffer& buffer, bool strict) {
    const py::buffer_info info = buffer.request();
    const auto* data = static_cast<const std::uint8_t*>(info.ptr);
    return DecodeBytes({data, static_cast<std::size_t>(info.size * info.itemsize)}, "<bytes>", strict);
}

std::optional<OutputFormat> FormatNamed(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    if (*name == "bmp") return OutputFormat::Bmp;
    if (*name == "png") return OutputFormat::Png;
    if (*name == "jpeg" || *name == "jpg") return OutputFormat::Jpeg;
    throw py::value_error("format must be 'bmp', 'png' or 'jpeg', not '" + *name + "'");
}

// The options of a write as the tool takes them: a name or a quality the
// tool refuses as a usage error is a ValueError with its message.
PictureOptions OutputOptions(const std::string& path, const std::optional<std::string>& format,
                             std::optional<int> quality) {
    if (quality && (*quality < 1 || *quality > 100)) throw py::value_error("quality must be 1 ... 100");
    PictureOptions options;
    options.format = FormatNamed(format);
    options.quality = quality;
    if (const std::optional<std::string> problem = OutputUsageProblem(path, options)) throw py::value_error(*problem);
    return options;
}

void Write(const std::string& path, const InputArray& array, const std::optional<std::string>& format,
           std::optional<int> quality) {
    const PictureOptions options = OutputOptions(path, format, quality);
    BMPImage image;
    const bool withAlpha = FromArray(array, image);
    std::optional<std::string> problem;
    {
        py::gil_scoped_release release;
        problem = WritePicture(image, path, options, withAlpha);
    }
    if (problem) Raise(errors.file, *problem);
}

// The painted colours; a source's alpha is carried over, as the tool does.
OutputArray Painted(const InputArray& array, const std::function<bool(const BMPImage&, BMPImage&)>& paint) {
    BMPImage source;
    BMPImage destination;
    const bool withAlpha = FromArray(array, source);
    bool painted = false;
    {
        py::gil_scoped_release release;
        painted = paint(source, destination);
        if (painted && withAlpha) CarryAlpha(source, destination);
    }
    if (!painted) throw std::bad_alloc();
    return ToArray(destination, withAlpha);
}

void CheckRange(const char* name, int value, int low, int high) {
    if (value < low || value > high) {
        throw py::value_error(std::string(name) + " must be " + std::to_string(low) + " ... " + std::to_string(high) +
                              ", not " + std::to_string(value));
    }
}

OutputArray OilPaintArray(const InputArray& array, int radius, int levels, int threads) {
    CheckRange("radius", radius, kMinPaintRadius, kMaxPaintRadius);
    CheckRange("levels", levels, kMinPaintLevels, kMaxPaintLevels);
    CheckRange("threads", threads, 1, kMaxPaintThreads);
    return Painted(array, [&](const BMPImage& source, BMPImage& destination) {
        return destination.SetDimensions(source.Width(), source.Height()) &&
               OilPaint(source, destination, radius, levels, threads);
    });
}

OutputArray PaintModuleArray(const InputArray& array) {
    return Painted(array,
                   [](const BMPImage& source, BMPImage& destination) { return PaintImage(source, destination); });
}

// Resample's letters: W and H keep the aspect ratio from one side.
OutputArray ResampleArray(const InputArray& array, char mode, int value) {
    BMPImage image;
    if (FromArray(array, image)) throw py::value_error("resample takes an RGB array (x 3)");
    bool resampled = false;
    {
        py::gil_scoped_release release;
        resampled = Resample(image, mode, value);
    }
    if (!resampled) Raise(errors.limit, "cannot resize: the new size is too large or its memory cannot be had");
    return ToArray(image, false);
}

std::string InfoJson(const std::string& path) {
    py::gil_scoped_release release;
    return FileFactsJson(GatherFileFacts(path));
}

// The tool's paint of one file, for batches: the message on failure (nothing
// raised, so a batch collects them) and any warning.
std::pair<std::optional<std::string>, std::string> PaintFileWithTool(const std::string& input,
                                                                     const std::string& output, bool module,
                                                                     std::optional<int> radius,
                                                                     std::optional<int> levels, int threads,
                                                                     bool strict) {
    if (module && (radius || levels)) throw py::value_error("the module's filter takes no radius or levels");
    PaintChoice choice;
    choice.module = module;
    choice.radius = radius.value_or(kDefaultPaintRadius);
    choice.levels = levels.value_or(kDefaultPaintLevels);
    choice.threads = threads;
    choice.pictures = ReadOptions(strict);
    PaintImages images;
    std::string warnings;
    PaintHooks hooks;
    hooks.warn = [&warnings](const std::string& text) { warnings += text; };
    py::gil_scoped_release release;
    std::optional<std::string> problem = PaintFile(input, output, choice, images, hooks);
    return {std::move(problem), std::move(warnings)};
}

PyObject* NewError(py::module_& module, const char* name, PyObject* bases) {
    const std::string qualified = std::string("florwash.") + name;
    PyObject* kind = PyErr_NewException(qualified.c_str(), bases, nullptr);
    if (kind == nullptr) throw py::error_already_set();
    module.add_object(name, py::handle(kind));
    return kind;
}

}  // namespace

}  // namespace florwash

PYBIND11_MODULE(_florwash, module) {
    using namespace florwash;
    module.doc() = "The florwash library's pictures, effects and file safety over numpy arrays";
    // New files get 0666 less the umask, as the tool's do; Python keeps its
    // own signal handling.
    ReadCreationMask();

    errors.error = NewError(module, "Error", nullptr);
    const py::tuple fileBases = py::make_tuple(py::handle(errors.error), py::handle(PyExc_OSError));
    errors.file = NewError(module, "FileError", fileBases.ptr());
    errors.decode = NewError(module, "DecodeError", errors.error);
    errors.limit = NewError(module, "LimitError", errors.error);

    module.def("read_path", &ReadPath, py::arg("path"), py::arg("strict"));
    module.def("read_bytes", &ReadBuffer, py::arg("data"), py::arg("strict"));
    module.def("write", &Write, py::arg("path"), py::arg("array"), py::arg("format"), py::arg("quality"));
    module.def("oil_paint", &OilPaintArray, py::arg("array"), py::arg("radius"), py::arg("levels"), py::arg("threads"));
    module.def("paint_module", &PaintModuleArray, py::arg("array"));
    module.def("resample", &ResampleArray, py::arg("array"), py::arg("mode"), py::arg("value"));
    module.def("info_json", &InfoJson, py::arg("path"));
    module.def("paint_file", &PaintFileWithTool, py::arg("input"), py::arg("output"), py::arg("module"),
               py::arg("radius"), py::arg("levels"), py::arg("threads"), py::arg("strict"));
    // The tool's paint defaults, so that Python's can never differ.
    module.attr("DEFAULT_RADIUS") = kDefaultPaintRadius;
    module.attr("DEFAULT_LEVELS") = kDefaultPaintLevels;
}
