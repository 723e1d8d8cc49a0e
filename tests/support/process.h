#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace florwash {

// Runs a program with arguments (no shell), capturing its exit status and
// both output streams.
struct ProcessResult {
    int exitCode = -1;  // the status it exited with, or 128 + killedBy
    int killedBy = 0;   // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// whileRunning, when given, is called with the child's process id once it has
// started, before it is waited for: to feed it through a FIFO or to send it a
// signal.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::function<void(pid_t)>& whileRunning = nullptr);

}  // namespace florwash
