/*
 * Runs a program directly through posix_spawn, with stdin from /dev/null and stdout and stderr
 * redirected to files in a scratch directory. It waits for the program to end, then reads both
 * files back into the result. An optional callback gets the child's id between the spawn and the
 * wait.
 */
#include "support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/bmp_bytes.h"

extern char** environ;

namespace florwash {

namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::function<void(pid_t)>& whileRunning) {
    TempDir scratch;
    const std::string outPath = (scratch / "stdout").string();
    const std::string errPath = (scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty stdin means a program that reads input sees end of file instead of blocking the
    // test.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    // argv points into argv_storage, so argv_storage must outlive the spawn call.
    std::vector<std::string> argv_storage{program};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argv_storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    ProcessResult result;
    pid_t pid = 0;
    // posix_spawn does not search PATH, so program must be a path. If the spawn fails, exitCode
    // stays -1 and killedBy stays 0.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        if (whileRunning) whileRunning(pid);
        int status = 0;
        waitpid(pid, &status, 0);
        result.killedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        // A child ended by signal 9 reports 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + result.killedBy;
    }
    posix_spawn_file_actions_destroy(&actions);
    // A file that was never created reads as an empty string.
    result.out = Slurp(outPath);
    result.err = Slurp(errPath);
    return result;
}

}  // namespace florwash
