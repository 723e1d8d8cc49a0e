/*
 * Makes the benchmarks' input files in one scratch folder per process: Folder creates it on first
 * use, named after the process id under the system temporary directory, and removes it with its
 * contents when statics are destroyed at exit. PhotoFile keeps made paths in a static map keyed by
 * width, height and depth, so each file is written once per process. A failed make returns empty
 * and stores nothing, so a later call tries again. ScratchPath only joins a name onto the folder.
 */
#include "bench/bench_files.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

#include "bench/photo_like_image.h"

namespace florwash {

namespace {

class ScratchFolder {
public:
    ScratchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("florwash-bench-" + std::to_string(getpid()))) {
        // The overload without an error_code throws if the folder cannot be made.
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path path;
};

ScratchFolder& Folder() {
    // A function-local static is made on the first call and destroyed at program exit, which is
    // when the folder is removed.
    static ScratchFolder folder;
    return folder;
}

}  // namespace

std::string ScratchPath(const std::string& name) { return (Folder().path / name).string(); }

std::string PhotoFile(std::int32_t width, std::int32_t height, std::int32_t depth) {
    static std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::string> made;
    const auto key = std::tuple{width, height, depth};
    if (const auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    BMPImage image;
    if (!image.SetDepth(depth) || !image.SetDimensions(width, height)) {
        return {};
    }
    FillPhotoLike(image, 1);
    const std::string path = ScratchPath("photo-" + std::to_string(width) + "x" +
                                         std::to_string(height) + "-" + std::to_string(depth) + ".bmp");
    if (!image.Save(path.c_str())) {
        return {};
    }
    // The path is cached only after Save has succeeded.
    return made[key] = path;
}

}  // namespace florwash
