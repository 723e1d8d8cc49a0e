#include "cli/file_facts.h"

#include <filesystem>
#include <system_error>

#include "bitmap/bmp_image.h"
#include "bitmap/color_table.h"
#include "bitmap/utilities/header_probes.h"
#include "cli/file_signature.h"
#include "cli/image_files.h"

namespace florwash {

FileFacts GatherFileFacts(const std::string& path) {
    FileFacts facts;
    facts.path = path;
    if (auto directory = DirectoryReason(path)) {
        facts.reason = *directory;
        return facts;
    }
    BMPImage image;
    const LoadStatus status = image.LoadWithStatus(path.c_str());
    facts.loads = status.ok();
    facts.reason = facts.loads ? "" : status.Describe();
    if (status.error == LoadError::CannotOpen) {
        return facts;
    }
    // Header fields read from another format would be invented numbers.
    if (status.error == LoadError::NotBmp) {
        facts.reason = DescribeFormat(SniffFileFormat(path));
        return facts;
    }
    facts.hasHeaders = true;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    facts.fileSize = error ? 0 : size;  // 0 for a stream that has no size
    facts.fileHeader = ProbeFileHeader(path.c_str());
    facts.infoHeader = ProbeInfoHeader(path.c_str());
    facts.paletteEntries = PaletteEntriesInFile(facts.fileHeader, facts.infoHeader);
    return facts;
}

}  // namespace florwash
