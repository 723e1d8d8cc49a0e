#include "bitmap/byte_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace florwash {

namespace {

// A stream's bytes are first held in a buffer of this size, which doubles
// as more arrive.
constexpr std::uint64_t kFirstHold = std::uint64_t{1} << 20;

}  // namespace

ByteSource::ByteSource(std::span<const std::uint8_t> first, std::FILE* rest) : window(first), stream(rest) {
    ended = stream == nullptr;
}

std::size_t ByteSource::FromStream(std::uint8_t* into, std::size_t count) {
    if (ended || count == 0) return 0;
    const std::size_t got = std::fread(into, 1, count, stream);
    if (got < count) {
        ended = true;
        if (std::ferror(stream)) {
            failed = true;
            systemError = errno;
        }
    }
    return got;
}

std::size_t ByteSource::Read(void* into, std::size_t count) {
    const std::size_t inMemory = std::min(count, window.size());
    if (inMemory > 0) std::memcpy(into, window.data(), inMemory);
    window = window.subspan(inMemory);
    if (inMemory == count) return count;
    // A read the memory cannot satisfy ends the bytes there, as a stream's
    // end-of-file indicator would, when there is no stream behind it.
    if (stream == nullptr) ended = true;
    return inMemory + FromStream(static_cast<std::uint8_t*>(into) + inMemory, count - inMemory);
}

void ByteSource::Skip(std::uint64_t count) {
    const std::size_t inMemory = static_cast<std::size_t>(std::min<std::uint64_t>(count, window.size()));
    window = window.subspan(inMemory);
    count -= inMemory;
    std::array<std::uint8_t, 4096> scratch;
    while (count > 0 && !ended) {
        count -= FromStream(scratch.data(), static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size())));
    }
}

bool ByteSource::Hold(std::size_t capacity) {
    const std::size_t length = window.size();
    if (windowHeld) {
        // Grown in place: realloc moves a large block's pages rather than
        // copying its bytes.
        std::memmove(held.get(), window.data(), length);
        auto* grown = static_cast<std::uint8_t*>(std::realloc(held.get(), capacity));
        if (grown == nullptr) return false;
        held.release();
        held.reset(grown);
    } else {
        ScratchArray<std::uint8_t> fresh = AllocateScratch<std::uint8_t>(capacity);
        if (!fresh) return false;
        if (length > 0) std::memcpy(fresh.get(), window.data(), length);
        held = std::move(fresh);
    }
    window = {held.get(), length};
    windowHeld = true;
    return true;
}

bool ByteSource::Buffer(std::uint64_t count) {
    while (window.size() < count && !ended) {
        const std::uint64_t target =
            std::min<std::uint64_t>(count, std::max<std::uint64_t>(2 * window.size(), kFirstHold));
        if (target > SIZE_MAX || !Hold(static_cast<std::size_t>(target))) return false;
        const std::size_t have = window.size();
        const std::size_t got = FromStream(held.get() + have, static_cast<std::size_t>(target) - have);
        window = {held.get(), have + got};
    }
    return true;
}

}  // namespace florwash
