#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "bitmap/file_status.h"

namespace florwash {

// Writes the bytes of one output file into an open stream. The stream may be
// a temporary file, a FIFO or standard output, so the writer must not seek.
using StreamWriter = std::function<SaveStatus(std::FILE*)>;

// Called once at start-up, before any thread starts: reads the umask that
// new files are created under (umask() can only be read by setting it, which
// is not safe once threads run) and installs the interruption handler.
void PrepareOutput();
// The first half of PrepareOutput, for a host that keeps its own signal
// handling (the Python package): reads the umask only.
void ReadCreationMask();

// Writes the output file at path so that no earlier file there is lost and
// nothing partial is left anywhere:
// - "-" is standard output, written straight through.
// - A path that names something other than a regular file (a FIFO, a
//   terminal, a character device, /dev/stdout on a pipe) or the file that is
//   already standard output is written straight through.
// - Otherwise the bytes go to an unnamed temporary file in the directory of
//   the file the path finally names (symbolic links followed, relative links
//   from their own directory, so a link stays a link and its target gets the
//   new bytes). The temporary is flushed to disk, then linked under a hidden
//   name and renamed over the file, and the directory is flushed too. On a
//   file system without unnamed temporaries a named one is used, which the
//   interruption handler removes. An existing file keeps its permission bits;
//   a new one gets 0666 less the umask.
// - An existing file with several hard links is encoded to the temporary
//   first, so a failed encode leaves it untouched, then copied into the file
//   in place, so that every link sees the new bytes.
// - An existing file that may be written in a directory where no file can be
//   made (read-only, or not the user's) is encoded completely into memory
//   first, then copied in place the same way. Unlike a rename, a crash or a
//   full disk during that copy can leave the file half-written.
// When a deferred interruption has arrived, nothing is put in place and the
// result is a write failure with EINTR. Empty on success, else the reason.
std::optional<std::string> WriteOutput(const std::string& path, const StreamWriter& write);

}  // namespace florwash
