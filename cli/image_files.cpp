#include "cli/image_files.h"

#include <filesystem>
#include <system_error>

#include "cli/output_file.h"
#include "cli/report.h"

namespace florwash {

namespace {

bool ReportIfAny(const std::optional<std::string>& problem) {
    if (problem) {
        ReportError(*problem);
    }
    return !problem;
}

}  // namespace

std::optional<std::string> DirectoryReason(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "is a directory";
    return std::nullopt;
}

std::optional<std::string> LoadProblem(BMPImage& image, const std::string& path) {
    if (auto directory = DirectoryReason(path)) {
        return CannotRead(path, *directory);
    }
    const LoadStatus loaded = image.LoadWithStatus(path.c_str());
    if (!loaded.ok()) {
        return CannotRead(path, loaded.Describe());
    }
    return std::nullopt;
}

std::optional<std::string> SaveProblem(BMPImage& image, const std::string& path) {
    const SaveStatus saved = WriteOutput(path, [&image](std::FILE* file) { return image.SaveToStream(file); });
    if (!saved.ok()) {
        return CannotWrite(path, saved.Describe());
    }
    return std::nullopt;
}

bool LoadOrReport(BMPImage& image, const std::string& path) { return ReportIfAny(LoadProblem(image, path)); }

bool SaveOrReport(BMPImage& image, const std::string& path) { return ReportIfAny(SaveProblem(image, path)); }

}  // namespace florwash
