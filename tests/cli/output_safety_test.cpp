// Where florwash puts what it writes: through symbolic and hard links, into
// FIFOs and standard output, under signals, and never over its own inputs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "export/paint_image.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

namespace fs = std::filesystem;

ProcessResult Florwash(const std::vector<std::string>& arguments,
                       const std::function<void(pid_t)>& whileRunning = nullptr) {
    return RunProcess(FLORWASH_CLI_PATH, arguments, whileRunning);
}

const Bytes kOldBytes{'o', 'l', 'd'};

class OutputSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        BMPImage source, painted;
        ASSERT_TRUE(source.SetDimensions(40, 30));
        FillRandom(source, 3);
        ASSERT_TRUE(source.Save(Path("in.bmp").c_str()));
        // What every paint of in.bmp must write, from the library itself.
        ASSERT_TRUE(PaintImage(source, painted));
        ASSERT_TRUE(painted.Save(Path("expected.bmp").c_str()));
        expected = ReadBytes(dir / "expected.bmp");
        fs::remove(dir / "expected.bmp");
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    ProcessResult Paint(const std::string& output) { return Florwash({"paint", "--module", Path("in.bmp"), output}); }

    // Everything in the directory, hidden names included, so that a
    // temporary left behind shows.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            names.insert(entry.path().lexically_relative(dir.Path()).string());
        }
        return names;
    }

    // Copies of in.bmp as src/p0.bmp ... for a batch.
    std::vector<std::string> Sources(int count) {
        fs::create_directories(dir / "src");
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(Path("src/p" + std::to_string(i) + ".bmp"));
            fs::copy_file(dir / "in.bmp", paths.back());
        }
        return paths;
    }

    TempDir dir;
    Bytes expected;
};

TEST_F(OutputSafetyTest, SymbolicLinkStaysAndItsTargetGetsTheBytes) {
    fs::create_directories(dir / "links");
    fs::create_directories(dir / "real");
    struct Case {
        std::vector<std::pair<std::string, std::string>> links;  // name, text
        std::string target;
        bool targetExists;
    };
    const Case cases[] = {
        {{{"absolute.bmp", Path("real/a.bmp")}}, "real/a.bmp", true},
        {{{"links/relative.bmp", "../real/b.bmp"}}, "real/b.bmp", true},
        {{{"chain.bmp", "links/hop.bmp"}, {"links/hop.bmp", "../real/c.bmp"}}, "real/c.bmp", true},
        {{{"dangling.bmp", "real/new.bmp"}}, "real/new.bmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links.front().first);
        for (const auto& [name, text] : c.links) fs::create_symlink(text, dir / name);
        if (c.targetExists) WriteBytes(dir / c.target, kOldBytes);
        std::set<std::string> want = Entries();
        want.insert(c.target);

        const ProcessResult run = Paint(Path(c.links.front().first));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const auto& [name, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(dir / name)) << name;
            EXPECT_EQ(fs::read_symlink(dir / name).string(), text);
        }
        EXPECT_EQ(ReadBytes(dir / c.target), expected);
        EXPECT_EQ(Entries(), want);
    }
}

TEST_F(OutputSafetyTest, HardLinkedOutputIsRewrittenInPlace) {
    WriteBytes(dir / "first.bmp", kOldBytes);
    fs::create_hard_link(dir / "first.bmp", dir / "second.bmp");
    const std::set<std::string> before = Entries();
    const ProcessResult run = Paint(Path("second.bmp"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::equivalent(dir / "first.bmp", dir / "second.bmp"));
    EXPECT_EQ(ReadBytes(dir / "first.bmp"), expected);
    EXPECT_EQ(ReadBytes(dir / "second.bmp"), expected);
    EXPECT_EQ(Entries(), before);
}

TEST_F(OutputSafetyTest, StreamsAreWrittenStraightThrough) {
    const std::string bytes(expected.begin(), expected.end());
    {
        SCOPED_TRACE("- is standard output");
        const ProcessResult run = Paint("-");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out == bytes);
        EXPECT_FALSE(fs::exists(dir / "-"));
    }
    {
        // What /dev/stdout is: a link to the descriptor, here standard
        // output redirected to a file.
        SCOPED_TRACE("a link to /proc/self/fd/1");
        fs::create_symlink("/proc/self/fd/1", dir / "stdout");
        const ProcessResult run = Paint(Path("stdout"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out == bytes);
        EXPECT_TRUE(fs::is_symlink(dir / "stdout"));
    }
    {
        SCOPED_TRACE("a FIFO");
        ASSERT_EQ(mkfifo(Path("fifo.bmp").c_str(), 0600), 0);
        // Both ends are open before the tool runs: the reader's, and a
        // writer's so that the reader sees no end before the tool has
        // written (Linux opens a FIFO for O_RDWR at once). The writer is
        // closed afterwards to end the reading.
        const int keeper = open(Path("fifo.bmp").c_str(), O_RDWR);
        const int readEnd = open(Path("fifo.bmp").c_str(), O_RDONLY);
        ASSERT_GE(keeper, 0);
        ASSERT_GE(readEnd, 0);
        std::string received;
        std::thread reader([&] {
            char buffer[4096];
            for (ssize_t got; (got = read(readEnd, buffer, sizeof buffer)) > 0;) received.append(buffer, got);
            close(readEnd);
        });
        const ProcessResult run = Paint(Path("fifo.bmp"));
        close(keeper);
        reader.join();
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(received == bytes);
        EXPECT_TRUE(fs::is_fifo(dir / "fifo.bmp"));
    }
}

TEST_F(OutputSafetyTest, NewFilesFollowTheUmaskAndExistingFilesKeepTheirMode) {
    WriteBytes(dir / "existing.bmp", kOldBytes);
    fs::permissions(dir / "existing.bmp", fs::perms(0604));
    const mode_t saved = umask(027);
    const std::vector<std::string> sources = Sources(9);
    std::vector<std::string> arguments{"paint", "--module", "--jobs", "3", "--output-dir", Path("out")};
    arguments.insert(arguments.end(), sources.begin(), sources.end());
    const ProcessResult batch = Florwash(arguments);
    const ProcessResult single = Paint(Path("existing.bmp"));
    umask(saved);

    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    ASSERT_EQ(single.exitCode, 0) << single.err;
    for (const std::string& source : sources) {
        const fs::path output = dir / "out" / fs::path(source).filename();
        EXPECT_EQ(fs::status(output).permissions(), fs::perms(0640)) << output;
        EXPECT_EQ(ReadBytes(output), expected);
    }
    EXPECT_EQ(fs::status(dir / "existing.bmp").permissions(), fs::perms(0604));
}

TEST_F(OutputSafetyTest, BatchRefusesToPaintOverItsInputs) {
    const std::vector<std::string> sources = Sources(2);
    fs::create_directory_symlink("src", dir / "alias");
    for (const char* outputDir : {"src", "alias"}) {
        SCOPED_TRACE(outputDir);
        const ProcessResult run =
            Florwash({"paint", "--module", "--output-dir", Path(outputDir), sources[0], sources[1]});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("'" + sources[0] + "' would be painted over itself"), std::string::npos) << run.err;
        for (const std::string& source : sources) EXPECT_EQ(ReadBytes(source), ReadBytes(dir / "in.bmp"));
    }
}

// The source is a FIFO that gets the first bytes of a file and then waits,
// so the signal is sure to arrive in the middle of the run.
void FeedPartlyThenSignal(const std::string& fifo, pid_t pid, int signal) {
    const int out = open(fifo.c_str(), O_WRONLY);  // waits for the reader
    ASSERT_GE(out, 0);
    const char start[20] = {'B', 'M'};
    ASSERT_EQ(write(out, start, sizeof start), static_cast<ssize_t>(sizeof start));
    kill(pid, signal);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(out);
}

TEST_F(OutputSafetyTest, SignalDuringOneFileKeepsTheOldFile) {
    ASSERT_EQ(mkfifo(Path("slow.bmp").c_str(), 0600), 0);
    WriteBytes(dir / "out.bmp", kOldBytes);
    const std::set<std::string> before = Entries();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const ProcessResult run = Florwash({"paint", "--module", Path("slow.bmp"), Path("out.bmp")},
                                           [&](pid_t pid) { FeedPartlyThenSignal(Path("slow.bmp"), pid, signal); });
        EXPECT_EQ(run.killedBy, 0);  // it cleaned up and exited itself
        EXPECT_EQ(run.exitCode, 128 + signal);
        EXPECT_EQ(ReadBytes(dir / "out.bmp"), kOldBytes);
        EXPECT_EQ(Entries(), before);
    }
}

// An existing OUT is replaced by a new file, never rewritten in place: one
// who has the old file open keeps reading the old bytes. When the encoder or
// the write fails, OUT keeps its inode and bytes and no temporary is left.
TEST_F(OutputSafetyTest, ReplacingGivesANewFileAndAFailureKeepsTheOld) {
    WriteBytes(dir / "out.bmp", kOldBytes);
    struct stat before {};
    ASSERT_EQ(stat(Path("out.bmp").c_str(), &before), 0);
    const int old = open(Path("out.bmp").c_str(), O_RDONLY);
    ASSERT_GE(old, 0);
    const ProcessResult run = Paint(Path("out.bmp"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct stat after {};
    ASSERT_EQ(stat(Path("out.bmp").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    ASSERT_EQ(Paint(Path("fresh.bmp")).exitCode, 0);  // what the run writes where no file was
    EXPECT_EQ(ReadBytes(dir / "out.bmp"), ReadBytes(dir / "fresh.bmp"));
    char held[8] = {};
    EXPECT_EQ(pread(old, held, sizeof held, 0), 3);
    EXPECT_EQ(std::string(held), "old");
    close(old);

    // A picture 70000 pixels wide, which JPEG cannot hold: the encoder fails.
    BMPImage wide;
    ASSERT_TRUE(wide.SetDimensions(70000, 1));
    ASSERT_TRUE(wide.Save(Path("wide.bmp").c_str()));
    WriteBytes(dir / "out.jpg", kOldBytes);
    // A file size limit of one block, its signal ignored: the write fails.
    const std::string limited = "trap '' XFSZ; ulimit -f 1; exec \"$1\" paint \"$2\" \"$3\"";
    struct Case {
        std::string what, output;
        std::function<ProcessResult()> run;
    };
    const Case cases[] = {
        {"encoder", "out.jpg",
         [&] {
             return Florwash({"convert", Path("wide.bmp"), Path("out.jpg")});
         }},
        {"write", "out.bmp",
         [&] {
             return RunProcess("/bin/sh", {"-c", limited, "sh", FLORWASH_CLI_PATH, Path("in.bmp"), Path("out.bmp")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct stat kept {};
        ASSERT_EQ(stat(Path(c.output).c_str(), &kept), 0);
        const std::set<std::string> entries = Entries();
        const Bytes bytes = ReadBytes(dir / c.output);
        const ProcessResult failed = c.run();
        EXPECT_EQ(failed.exitCode, 1) << failed.err;
        EXPECT_NE(failed.err.find("cannot write '" + Path(c.output) + "'"), std::string::npos) << failed.err;
        struct stat now {};
        ASSERT_EQ(stat(Path(c.output).c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, kept.st_ino);
        EXPECT_EQ(ReadBytes(dir / c.output), bytes);
        EXPECT_EQ(Entries(), entries);
    }
}

// Threads of a running process, from /proc; 0 once it is gone.
std::size_t ThreadCount(pid_t pid) {
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error), end; !error && it != end;
         it.increment(error)) {
        ++count;
    }
    return count;
}

// The whole file goes through a FIFO, and the signal comes once painting has
// begun: the oil paint on two threads starts its second thread only then,
// after the input is read and decoded.
TEST_F(OutputSafetyTest, SignalAfterTheInputIsReadKeepsTheOldFile) {
    BMPImage big;
    ASSERT_TRUE(big.SetDimensions(1000, 800));  // noise at radius 50: a tenth of a second to paint
    FillRandom(big, 8);
    ASSERT_TRUE(big.Save(Path("big.bmp").c_str()));
    const Bytes whole = ReadBytes(dir / "big.bmp");
    ASSERT_EQ(mkfifo(Path("slow.bmp").c_str(), 0600), 0);
    WriteBytes(dir / "out.bmp", kOldBytes);
    const std::set<std::string> before = Entries();
    bool painting = false;
    const ProcessResult run =
        Florwash({"paint", "--radius", "50", "--levels", "256", "--threads", "2", Path("slow.bmp"), Path("out.bmp")},
                 [&](pid_t pid) {
                     const int out = open(Path("slow.bmp").c_str(), O_WRONLY);  // waits for the reader
                     ASSERT_GE(out, 0);
                     ASSERT_EQ(write(out, whole.data(), whole.size()), static_cast<ssize_t>(whole.size()));
                     close(out);
                     std::size_t threads = 1;
                     while ((threads = ThreadCount(pid)) == 1)
                         std::this_thread::sleep_for(std::chrono::microseconds(200));
                     painting = threads > 1;
                     kill(pid, SIGINT);
                 });
    ASSERT_TRUE(painting) << "the run ended before its second thread was seen";
    EXPECT_EQ(run.killedBy, 0);
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_EQ(ReadBytes(dir / "out.bmp"), kOldBytes);
    EXPECT_EQ(Entries(), before);
}

TEST_F(OutputSafetyTest, SignalStopsABatchWhichPrintsItsSummary) {
    std::vector<std::string> sources = Sources(4);
    ASSERT_EQ(mkfifo(Path("src/slow.bmp").c_str(), 0600), 0);
    sources.insert(sources.begin() + 2, Path("src/slow.bmp"));
    std::vector<std::string> arguments{"paint", "--module", "--jobs", "1", "--output-dir", Path("out")};
    arguments.insert(arguments.end(), sources.begin(), sources.end());

    const ProcessResult run =
        Florwash(arguments, [&](pid_t pid) { FeedPartlyThenSignal(Path("src/slow.bmp"), pid, SIGINT); });
    EXPECT_EQ(run.killedBy, 0);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_NE(run.err.find("painted 2 of 5 files"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
    std::set<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(dir / "out")) outputs.insert(entry.path().filename().string());
    EXPECT_EQ(outputs, (std::set<std::string>{"p0.bmp", "p1.bmp"}));
    EXPECT_EQ(ReadBytes(dir / "out" / "p1.bmp"), expected);
}

}  // namespace
