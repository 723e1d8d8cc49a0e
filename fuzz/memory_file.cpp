/*
 * Wraps a memfd that can be opened by path through /proc/self/fd; the data constructor makes an
 * empty one, then fills it.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>


MemoryFile::MemoryFile() : descriptor(memfd_create("florwash-fuzz", 0)) {
    if (descriptor < 0) std::abort();
    path = "/proc/self/fd/" + std::to_string(descriptor);
}

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size) : MemoryFile() {
    std::size_t written = 0;
    while (written < size) {
        // A short write resumes at written; a zero or failed write aborts instead of looping.
        const ssize_t step = write(descriptor, data + written, size - written);
        if (step <= 0) std::abort();
        written += static_cast<std::size_t>(step);
    }
}

MemoryFile::~MemoryFile() { close(descriptor); }
