#pragma once

// The bytes of one file as the readers take them: some already in memory,
// then the rest of a C stream, read once and in order. A file held wholly in
// memory is never copied; a stream is never asked for its size or seeked, so
// pipes work like files.

#include <cstdint>
#include <cstdio>
#include <span>

#include "platform/scratch_array.h"

namespace florwash {

class ByteSource {
public:
    // first comes before the rest of stream, which may be null.
    ByteSource(std::span<const std::uint8_t> first, std::FILE* stream);

    // Up to count bytes into into, fewer at the end, as fread gives them.
    // Once a read has come up short, every later read gives nothing.
    std::size_t Read(void* into, std::size_t count);
    // Passes over count bytes, or up to the end.
    void Skip(std::uint64_t count);
    // Makes the next count bytes (fewer at the end) readable in Window()
    // without taking them. The buffer grows by doubling as bytes arrive, so
    // a forged count costs no more than what the stream really holds. False
    // when the memory cannot be had.
    bool Buffer(std::uint64_t count);
    // The bytes in memory not yet taken.
    std::span<const std::uint8_t> Window() const { return window; }
    // The stream reported an error; its errno.
    bool Failed() const { return failed; }
    int SystemError() const { return systemError; }

private:
    // Gives the window a buffer of its own of capacity bytes, the unread
    // bytes at its start.
    bool Hold(std::size_t capacity);
    std::size_t FromStream(std::uint8_t* into, std::size_t count);

    std::span<const std::uint8_t> window;
    bool windowHeld = false;  // the window lies in held, not in the caller's bytes
    std::FILE* stream;
    bool ended = false;
    bool failed = false;
    int systemError = 0;
    ScratchArray<std::uint8_t> held;
};

}  // namespace florwash
