#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "bitmap/file_handle.h"
#include "cli/interruption.h"

namespace florwash {

namespace {

// 0666 less the umask, read once by PrepareOutput before any thread starts.
mode_t newFileMode = 0666;

// The kernel's own limit on symbolic links in one path resolution.
constexpr int kMaxLinkHops = 40;
// Tries at a fresh random name when one is taken (practically never).
constexpr int kNameAttempts = 16;
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;
// Writes into a file not yet in place go out in pieces of this size.
constexpr std::size_t kStreamBufferSize = std::size_t{1} << 16;

SaveStatus SystemFailure(SaveError error) { return SaveStatus{error, errno}; }

// Closes a file descriptor when it goes out of scope.
class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int opened) : descriptor(opened) {}
    ~OwnedDescriptor() {
        if (descriptor >= 0) close(descriptor);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    int get() const { return descriptor; }
    bool Valid() const { return descriptor >= 0; }

private:
    int descriptor;
};

struct Location {
    std::string directory;
    std::string name;
};

Location SplitPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The path of the file that path finally names: symbolic links followed, a
// relative target read from the link's own directory. A path with nothing
// there (a new file, or the target of a dangling link) is its own answer.
std::optional<std::string> FinalTarget(std::string path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        std::vector<char> target(PATH_MAX);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) == target.size()) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        const std::string text(target.data(), static_cast<std::size_t>(length));
        path = text.front() == '/' ? text : SplitPath(path).directory + "/" + text;
    }
    errno = ELOOP;
    return std::nullopt;
}

bool IsStandardOutput(const struct stat& file) {
    struct stat output {};
    return fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == file.st_dev && output.st_ino == file.st_ino;
}

// Writes into an already open stream, as it is: standard output, a FIFO, a
// terminal. There is no earlier content to keep and nothing to rename.
SaveStatus WriteStraightThrough(const std::string& path, const StreamWriter& write) {
    const int opened = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return SystemFailure(SaveError::CannotOpen);
    std::FILE* stream = fdopen(opened, "wb");
    if (stream == nullptr) {
        close(opened);
        return SystemFailure(SaveError::CannotOpen);
    }
    FileHandle file(stream);
    const SaveStatus status = write(file.get());
    if (status.ok() && !file.Close()) return SystemFailure(SaveError::WriteFailed);
    return status;
}

// A temporary file in a directory that is gone again unless Commit gives it
// its final name: an unnamed (O_TMPFILE) file where the file system has them,
// which no signal or crash can leave behind, else a named one that the
// interruption handler knows about.
class Temporary {
public:
    explicit Temporary(int inDirectory) : directory(inDirectory) {}
    ~Temporary() {
        if (name) unlinkat(directory, name->Name(), 0);
        if (descriptor >= 0) close(descriptor);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool Create() {
        descriptor = openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (descriptor >= 0) return true;
        // These say the kernel or the file system has no unnamed files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        return CreateNamed();
    }

    int FileDescriptor() const { return descriptor; }

    // Renames the complete file over target in the same directory. An
    // unnamed file is first linked under a hidden name, since linkat cannot
    // replace an existing file and rename can.
    bool Commit(const char* target) {
        if (!name && !LinkUnderHiddenName()) return false;
        if (renameat(directory, name->Name(), directory, target) != 0) return false;
        name.reset();
        return true;
    }

private:
    bool ClaimName() {
        name.emplace(directory);
        if (name->Valid()) return true;
        name.reset();
        errno = EMFILE;
        return false;
    }

    // Runs attempt under fresh random names until one is free.
    template <typename Attempt>
    bool UnderFreeName(Attempt attempt) {
        if (!ClaimName()) return false;
        for (int i = 0; i < kNameAttempts; ++i) {
            if (attempt(name->Name())) return true;
            if (errno != EEXIST) break;
            name->Renew();
        }
        name.reset();
        return false;
    }

    bool CreateNamed() {
        return UnderFreeName([this](const char* hidden) {
            descriptor = openat(directory, hidden, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return descriptor >= 0;
        });
    }

    bool LinkUnderHiddenName() {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        return UnderFreeName([&](const char* hidden) {
            return linkat(AT_FDCWD, self.c_str(), directory, hidden, AT_SYMLINK_FOLLOW) == 0;
        });
    }

    const int directory;
    int descriptor = -1;
    std::optional<TemporaryName> name;
};

bool WriteAll(int descriptor, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(descriptor, bytes, count);
        if (written < 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// The write function of a stream into a file not yet in place: it fails once
// a signal has come, so that a large file that will not be put in place is
// not written out first.
ssize_t WriteUnlessInterrupted(void* cookie, const char* bytes, std::size_t count) {
    if (InterruptingSignal() != 0) {
        errno = EINTR;
        return -1;
    }
    return WriteAll(*static_cast<const int*>(cookie), bytes, count) ? static_cast<ssize_t>(count) : -1;
}

// Writes the stream's bytes into a file that is not yet in place and flushes
// them to disk.
SaveStatus Fill(int descriptor, mode_t mode, const StreamWriter& write) {
    if (fchmod(descriptor, mode) != 0) return SystemFailure(SaveError::CannotOpen);
    int target = descriptor;
    cookie_io_functions_t functions{};
    functions.write = WriteUnlessInterrupted;
    std::FILE* stream = fopencookie(&target, "wb", functions);
    if (stream == nullptr) return SystemFailure(SaveError::CannotOpen);
    FileHandle file(stream);
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBufferSize);
    const SaveStatus status = write(file.get());
    if (!status.ok()) return status;
    if (!file.Close()) return SystemFailure(SaveError::WriteFailed);
    // Flushing a large file to disk takes long, and a file that will not be
    // put in place needs none.
    if (InterruptingSignal() != 0) return SaveStatus{SaveError::WriteFailed, EINTR};
    if (fsync(descriptor) != 0) return SystemFailure(SaveError::WriteFailed);
    return SaveStatus{};
}

// Copies the complete temporary into the existing file in place, so that
// every hard link to it sees the new bytes. Signals wait until the copy is
// done: a half-copied file would be worse than either version.
SaveStatus CopyInPlace(int source, const std::string& path) {
    const InterruptionHeld held;
    const OwnedDescriptor out(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!out.Valid()) return SystemFailure(SaveError::CannotOpen);
    std::vector<char> buffer(kCopyBufferSize);
    off_t length = 0;
    for (;;) {
        const ssize_t got = pread(source, buffer.data(), buffer.size(), length);
        if (got < 0) return SystemFailure(SaveError::WriteFailed);
        if (got == 0) break;
        if (!WriteAll(out.get(), buffer.data(), static_cast<std::size_t>(got))) {
            return SystemFailure(SaveError::WriteFailed);
        }
        length += got;
    }
    if (ftruncate(out.get(), length) != 0 || fsync(out.get()) != 0) return SystemFailure(SaveError::WriteFailed);
    return SaveStatus{};
}

std::optional<std::string> Problem(const SaveStatus& status) {
    if (status.ok()) return std::nullopt;
    return status.Describe();
}

// The whole file encoded into memory, then copied over the existing one in
// place: for a file that may be written where no temporary can be made.
std::optional<std::string> ReplaceThroughMemory(const std::string& target, const struct stat& existing,
                                                const StreamWriter& write) {
    const OwnedDescriptor memory(memfd_create("florwash-output", MFD_CLOEXEC));
    if (!memory.Valid()) return Problem(SystemFailure(SaveError::CannotOpen));
    const SaveStatus filled = Fill(memory.get(), existing.st_mode & 07777, write);
    if (!filled.ok()) return Problem(filled);
    if (InterruptingSignal() != 0) return Problem(SaveStatus{SaveError::WriteFailed, EINTR});
    return Problem(CopyInPlace(memory.get(), target));
}

// Through a temporary in the directory of the file that path finally names.
std::optional<std::string> ReplaceFile(const std::string& path, const std::optional<struct stat>& existing,
                                       const StreamWriter& write) {
    const std::optional<std::string> target = FinalTarget(path);
    if (!target) return Problem(SystemFailure(SaveError::CannotOpen));
    const Location location = SplitPath(*target);
    const OwnedDescriptor directory(open(location.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.Valid()) return Problem(SystemFailure(SaveError::CannotOpen));
    Temporary temporary(directory.get());
    if (!temporary.Create()) {
        const int cause = errno;
        if (existing && access(target->c_str(), W_OK) == 0) return ReplaceThroughMemory(*target, *existing, write);
        // The message names the directory: the file itself may well be
        // writable, or not exist yet.
        return "no file can be created in its directory '" + location.directory + "' (" + std::strerror(cause) + ")" +
               (existing ? ", and the file itself is not writable" : "");
    }

    const mode_t mode = existing ? existing->st_mode & 07777 : newFileMode;
    const SaveStatus filled = Fill(temporary.FileDescriptor(), mode, write);
    if (!filled.ok()) return Problem(filled);
    // A run told to stop keeps whatever file was there before.
    if (InterruptingSignal() != 0) return Problem(SaveStatus{SaveError::WriteFailed, EINTR});
    if (existing && existing->st_nlink > 1) return Problem(CopyInPlace(temporary.FileDescriptor(), *target));
    if (!temporary.Commit(location.name.c_str())) return Problem(SystemFailure(SaveError::WriteFailed));
    // The new name is only durable once the directory is on disk too.
    if (fsync(directory.get()) != 0) return Problem(SystemFailure(SaveError::WriteFailed));
    return std::nullopt;
}

}  // namespace

void ReadCreationMask() {
    const mode_t mask = umask(0);
    umask(mask);
    newFileMode = 0666 & ~mask;
}

void PrepareOutput() {
    ReadCreationMask();
    InstallInterruptionHandler();
}

std::optional<std::string> WriteOutput(const std::string& path, const StreamWriter& write) {
    if (path == "-") return Problem(write(stdout));
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return ReplaceFile(path, std::nullopt, write);
    if (IsStandardOutput(status)) return Problem(write(stdout));
    if (!S_ISREG(status.st_mode)) return Problem(WriteStraightThrough(path, write));
    return ReplaceFile(path, status, write);
}

}  // namespace florwash
