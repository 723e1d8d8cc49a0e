/*
 * Wraps std::fread so that a read succeeds only when every requested item arrives.
 */
#include "bitmap/read_exact.h"

namespace florwash {

bool ReadExact(void* buffer, std::int32_t size, std::int32_t count, std::FILE* file) {
    if (std::feof(file) || size < 0 || count < 0) {
        return false;
    }
    const std::size_t read = std::fread(buffer, static_cast<std::size_t>(size),
                                        static_cast<std::size_t>(count), file);
    // fread counts only whole items, so a partial last item also fails.
    return read >= static_cast<std::size_t>(count);
}

}  // namespace florwash
