// florwash._florwash: the tool's reading, writing and effects over numpy
// arrays. Arrays are height x width x 3 (RGB) or x 4 (RGBA), uint8, rows top
// down; the library's image holds Blue, Green, Red, Alpha, so every crossing
// converts once. The GIL is released while pixels are decoded, converted,
// painted or encoded: Python threads run those in parallel.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "bitmap/bmp_image.h"
#include "bitmap/file_status.h"
#include "bitmap/image_limits.h"
#include "bitmap/utilities/resample_size.h"
#include "cli/file_facts.h"
#include "cli/image_files.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/paint_job.h"
#include "cli/report.h"
#include "cli/resize_choice.h"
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
// array's R, G, B (, A), a byte at a time: compilers turn these loops into
// vector shuffles, which outrun word tricks several times over.
void PixelsToArray(const Pixel* __restrict pixels, std::size_t count, bool withAlpha, std::uint8_t* __restrict out) {
    if (withAlpha) {
        for (std::size_t i = 0; i < count; ++i) {
            out[4 * i] = pixels[i].Red;
            out[4 * i + 1] = pixels[i].Green;
            out[4 * i + 2] = pixels[i].Blue;
            out[4 * i + 3] = pixels[i].Alpha;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        out[3 * i] = pixels[i].Red;
        out[3 * i + 1] = pixels[i].Green;
        out[3 * i + 2] = pixels[i].Blue;
    }
}

void ArrayToPixels(const std::uint8_t* __restrict in, std::size_t count, bool withAlpha, Pixel* __restrict pixels) {
    if (withAlpha) {
        for (std::size_t i = 0; i < count; ++i) pixels[i] = Pixel{in[4 * i + 2], in[4 * i + 1], in[4 * i], in[4 * i + 3]};
        return;
    }
    for (std::size_t i = 0; i < count; ++i) pixels[i] = Pixel{in[3 * i + 2], in[3 * i + 1], in[3 * i], 0};
}

// Pictures of fewer pixels are converted on one thread.
constexpr std::int64_t kPixelsWorthAThread = std::int64_t{1} << 20;

// Runs convert(first, end) over bands of rows, one per core for a picture
// large enough to gain from it: converting is a pass over all the memory.
void ForRowBands(const BMPImage& image, const std::function<void(std::int32_t, std::int32_t)>& convert) {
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

// A block for the array of a picture still being decoded, its pages made on
// another thread meanwhile: the first writes to fresh memory cost about as
// much as decoding, and the array is then ready when the picture is.
class BlockInWaiting {
public:
    explicit BlockInWaiting(std::size_t size) : bytes(size), block(std::malloc(size)) {
        if (block == nullptr) return;
        try {
            toucher = std::thread([this] { TouchPages(); });
        } catch (const std::system_error&) {
            // No thread to be had: the pages come with the first writes.
        }
    }
    BlockInWaiting(const BlockInWaiting&) = delete;
    BlockInWaiting& operator=(const BlockInWaiting&) = delete;
    ~BlockInWaiting() {
        Wait();
        std::free(block);
    }

    // The block when it has size bytes, else null; its taker frees it.
    void* Take(std::size_t size) {
        Wait();
        return size == bytes ? std::exchange(block, nullptr) : nullptr;
    }

private:
    void Wait() {
        if (toucher.joinable()) toucher.join();
    }
    // One write per page makes the kernel provide it.
    void TouchPages() const {
        constexpr std::size_t kPage = 4096;
        auto* const page = static_cast<volatile std::uint8_t*>(block);
        for (std::size_t at = 0; at < bytes; at += kPage) page[at] = 0;
    }

    std::size_t bytes;
    void* block;
    std::thread toucher;
};

// A new C-contiguous array over a block of our own (block, when given, of
// its size; else a new one). numpy asks the kernel for huge pages for a
// large array (madvise), and where the kernel then compacts memory to find
// them, the first writes to a fresh array stall for tens to hundreds of
// milliseconds; a block from malloc takes the pages the kernel has at hand,
// as OpenCV's and Pillow's buffers do.
OutputArray NewArray(py::ssize_t height, py::ssize_t width, py::ssize_t channels, void* block = nullptr) {
    if (block == nullptr) block = std::malloc(static_cast<std::size_t>(height * width * channels));
    if (block == nullptr) throw std::bad_alloc();
    py::capsule owner(block, [](void* pointer) { std::free(pointer); });
    return OutputArray({height, width, channels}, static_cast<std::uint8_t*>(block), owner);
}

std::size_t ArrayBytes(std::int64_t width, std::int64_t height, bool withAlpha) {
    return static_cast<std::size_t>(width * height * (withAlpha ? 4 : 3));
}

OutputArray ToArray(const BMPImage& image, bool withAlpha, void* block = nullptr) {
    const py::ssize_t channels = withAlpha ? 4 : 3;
    OutputArray array = NewArray(image.Height(), image.Width(), channels, block);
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

// An array's picture size, checked as the tool checks a picture's: a
// ValueError for any other shape, a LimitError over the pixel limit.
struct ArrayShape {
    std::int32_t height;
    std::int32_t width;
    std::int32_t channels;  // 3 (RGB) or 4 (RGBA)
};

ArrayShape CheckedShape(const InputArray& array) {
    if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4) || array.shape(0) < 1 || array.shape(1) < 1) {
        throw py::value_error("expected an array of height x width x 3 (RGB) or x 4 (RGBA), got shape " +
                              std::string(py::str(array.attr("shape"))));
    }
    const std::int64_t height = array.shape(0);
    const std::int64_t width = array.shape(1);
    if (!PixelCountWithinLimit(width, height)) Raise(errors.limit, TooLarge(width, height));
    return {static_cast<std::int32_t>(height), static_cast<std::int32_t>(width),
            static_cast<std::int32_t>(array.shape(2))};
}

// True when the array has 4 channels.
bool FromArray(const InputArray& array, BMPImage& image) {
    const auto [height, width, channels] = CheckedShape(array);
    const bool withAlpha = channels == 4;
    const std::uint8_t* in = array.data();
    bool sized = false;
    {
        py::gil_scoped_release release;
        sized = image.SetDimensions(width, height) && image.SetDepth(withAlpha ? 32 : 24);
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

// The picture in input, opened by the caller and named name, read as the
// tool reads it: DecodeError, or LimitError for a picture over the pixel
// limit or a file larger than the tool reads.
ReadResult ReadOpened(const Input& input, const std::string& name, bool strict) {
    BMPImage& image = decoded;
    SourceFacts facts;
    std::optional<std::string> problem;
    std::optional<BlockInWaiting> block;
    {
        py::gil_scoped_release release;
        // A BMP file's headers tell the array's size before any pixel is
        // decoded.
        if (input.Format() == ImageFormat::Bmp) {
            const BmpInspection inspection = InspectBMP(input.First(), DecodeOptions{});
            const BmpDescription& described = inspection.description;
            if (inspection.status.ok() && std::int64_t{described.width} * described.height >= kPixelsWorthAThread) {
                block.emplace(ArrayBytes(described.width, described.height, described.alphaDeclared));
            }
        }
        problem = ReadOpenedPicture(input, name, image, ReadOptions(strict), /*moduleLoader=*/false, facts);
    }
    if (problem) {
        const std::string reason = Reason(*problem, name);
        const bool overLimit = reason.starts_with("too large") || reason.starts_with(kTooLargeFile);
        Raise(overLimit ? errors.limit : errors.decode, *problem);
    }
    std::string warning = facts.warning.empty() ? "" : Warning(name, facts.warning);
    void* const ready =
        block ? block->Take(ArrayBytes(image.Width(), image.Height(), facts.alphaDeclared)) : nullptr;
    return {ToArray(image, facts.alphaDeclared, ready), std::move(warning)};
}

// A file by name: one that cannot be opened or holds no byte is a
// FileError, bytes that are no picture the tool reads a DecodeError.
ReadResult ReadPath(const std::string& path, bool strict) {
    Input input;
    std::optional<std::string> problem;
    {
        py::gil_scoped_release release;
        problem = input.Open(path);
    }
    if (problem) Raise(input.First().empty() ? errors.file : errors.decode, CannotRead(path, *problem));
    return ReadOpened(input, path, strict);
}

ReadResult ReadBuffer(const py::buffer& buffer, bool strict) {
    const py::buffer_info info = buffer.request();
    const auto* data = static_cast<const std::uint8_t*>(info.ptr);
    const std::string name = "<bytes>";
    Input input;
    if (auto problem = input.Open({data, static_cast<std::size_t>(info.size * info.itemsize)})) {
        Raise(errors.decode, CannotRead(name, *problem));
    }
    return ReadOpened(input, name, strict);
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

void CheckRange(const char* name, int value, int low, int high) {
    if (value < low || value > high) {
        throw py::value_error(std::string(name) + " must be " + std::to_string(low) + " ... " + std::to_string(high) +
                              ", not " + std::to_string(value));
    }
}

// Painted from the array's memory straight into the new array's: the paint
// reads the samples in place and treats R, G and B alike. Alpha is carried
// over, as the tool does.
OutputArray OilPaintArray(const InputArray& array, int radius, int levels, int threads) {
    CheckRange("radius", radius, kMinPaintRadius, kMaxPaintRadius);
    CheckRange("levels", levels, kMinPaintLevels, kMaxPaintLevels);
    CheckRange("threads", threads, 1, kMaxPaintThreads);
    const auto [height, width, channels] = CheckedShape(array);
    OutputArray painted = NewArray(height, width, channels);
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const SourceRows source{array.data(), stride, width, height, channels};
    const DestinationRows destination{painted.mutable_data(), stride, width, height, channels};
    bool done = false;
    {
        py::gil_scoped_release release;
        if (channels == 4) std::memcpy(destination.first, source.first, stride * static_cast<std::size_t>(height));
        done = OilPaint(source, destination, OilPaintOptions{radius, levels, threads, PaintMonitor()});
    }
    if (!done) throw std::logic_error("the oil paint refused an array it was given");
    return painted;
}

// The module's filter works on images: the array goes into one and comes
// back; a source's alpha is carried over, as the tool does.
OutputArray PaintModuleArray(const InputArray& array) {
    BMPImage source;
    BMPImage destination;
    const bool withAlpha = FromArray(array, source);
    bool painted = false;
    {
        py::gil_scoped_release release;
        painted = PaintImage(source, destination);
        if (painted && withAlpha) CarryAlpha(source, destination);
    }
    if (!painted) throw std::bad_alloc();
    return ToArray(destination, withAlpha);
}

// The tool's resize: mode and value as its --width, --height or --fit (W, H,
// F), or, with no mode, an explicit width x height, which only a filter
// takes. Alpha (x 4) is kept, filtered as the tool filters a source
// that declares it.
OutputArray ResizeArray(const InputArray& array, const std::string& filterName, const std::string& modeName,
                        std::int32_t value, std::int32_t width, std::int32_t height) {
    const ResizeFilterName named = ParseResizeFilter(filterName);
    if (!named.problem.empty()) throw py::value_error("filter " + named.problem);
    const char mode = modeName.empty() ? '\0' : modeName.front();
    if (!named.filter && mode == 0) {
        throw py::value_error("bilinear resizing keeps the aspect ratio: give (width, None) or (None, height)");
    }
    if (mode == 0 ? width < 1 || height < 1 : value < 1) throw py::value_error("a side must be at least 1");
    BMPImage image;
    const bool withAlpha = FromArray(array, image);
    ResampledSize size{width, height};
    if (mode != 0) size = *ResampleSize(image.Width(), image.Height(), mode, value);
    if (!PixelCountWithinLimit(size.width, size.height)) Raise(errors.limit, TooLarge(size.width, size.height));
    bool resized = false;
    {
        py::gil_scoped_release release;
        resized = ResizePicture(image, size.width, size.height, mode, value, named.filter, withAlpha);
    }
    if (!resized) throw std::bad_alloc();
    return ToArray(image, withAlpha);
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
    module.def("resize", &ResizeArray, py::arg("array"), py::arg("filter"), py::arg("mode"), py::arg("value"),
               py::arg("width"), py::arg("height"));
    module.def("info_json", &InfoJson, py::arg("path"));
    module.def("paint_file", &PaintFileWithTool, py::arg("input"), py::arg("output"), py::arg("module"),
               py::arg("radius"), py::arg("levels"), py::arg("threads"), py::arg("strict"));
    // The tool's paint defaults, so that Python's can never differ.
    module.attr("DEFAULT_RADIUS") = kDefaultPaintRadius;
    module.attr("DEFAULT_LEVELS") = kDefaultPaintLevels;
}
