// The tool's surface as a user meets it: usage errors in plain words, the
// output format from --format or the extension, --quality for JPEG only, no
// picture on a terminal, info's honest answers about cut and turned files, a
// read-only directory, and Ctrl-C in a batch. The tool runs as a process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <tuple>

#include "export/paint_image.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

namespace fs = std::filesystem;

// Fixture root set at build time; sample photographs are reached from it through "../../samples".
const fs::path kFixtures = FLORWASH_FIXTURES;

// When given, whileRunning receives the child's pid while it runs; the interrupt test uses it to
// send SIGINT.
ProcessResult Florwash(const std::vector<std::string>& arguments,
                       const std::function<void(pid_t)>& whileRunning = nullptr) {
    return RunProcess(FLORWASH_CLI_PATH, arguments, whileRunning);
}

// The first bytes of each format, worked out from the formats' definitions.
std::string FormatOf(const Bytes& bytes) {
    // Checks the leading magic bytes: "BM" for BMP, 0x89 then "PNG" for PNG, and FF D8 FF for
    // JPEG. Anything shorter or different gives "?".
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return "BMP";
    if (bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') return "PNG";
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "JPEG";
    return "?";
}

// The program's full path, empty when it is not installed.
std::string Installed(const std::string& program) {
    // The name is passed as $0 so the shell does not split it. Only the first line of standard
    // output is kept.
    const ProcessResult found = RunProcess("/bin/sh", {"-c", "command -v \"$0\"", program});
    return found.exitCode == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

// SetUp writes a 24 × 16 in.bmp at the default depth into each test's own temporary directory.
class ToolSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        BMPImage image;
        ASSERT_TRUE(image.SetDimensions(24, 16));
        FillRandom(image, 5);
        ASSERT_TRUE(image.Save(Path("in.bmp").c_str()));
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // File names only, sorted, so tests can compare a directory's whole contents and catch stray
    // or temporary files.
    std::set<std::string> Entries(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    TempDir dir;
};

TEST_F(ToolSurfaceTest, UsageErrorsExitTwoNamingTheOptionInPlainWords) {
    const std::string in = Path("in.bmp");
    const std::string out = Path("out.bmp");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Some messages are only the start of the tool's sentence, since they are looked for as
    // substrings.
    const Case cases[] = {
        {{}, "florwash needs a command: paint, convert, info or resize"},
        {{"bogus"}, "unknown command 'bogus'"},
        {{"paint"}, "paint needs IN and OUT"},
        {{"paint", in}, "paint needs IN and OUT"},
        {{"paint", in, out, Path("third.bmp")}, "paint needs IN and OUT"},
        {{"paint", "--output-dir", Path("batch")}, "paint --output-dir needs the files to paint"},
        {{"convert", in}, "convert needs IN and OUT"},
        {{"convert", in, out, Path("extra")}, "unexpected argument '" + Path("extra") + "'"},
        {{"resize", in, out}, "resize needs one of --percent, --width, --height or --fit"},
        {{"resize", in, out, "--width", "5", "--fit", "3"}, "resize needs one of --percent"},
        {{"info"}, "info needs at least one FILE"},
        {{"paint", "--verbose", in, out}, "unknown option '--verbose'"},
        {{"paint", "-f", "gif", in, out}, "--format must be bmp, png or jpeg, not 'gif'"},
        {{"paint", "-r", "0", in, out}, "--radius must be a whole number from 1 to 50, not '0'"},
        {{"paint", "--radius", "1.5", in, out}, "--radius must be a whole number from 1 to 50, not '1.5'"},
        {{"paint", "-l", "257", in, out}, "--levels must be a whole number from 2 to 256, not '257'"},
        {{"paint", "--threads", "0", in, out}, "--threads must be a whole number from 1 to 256, not '0'"},
        {{"paint", "-j", "0", "--output-dir", Path("batch"), in}, "--jobs must be a whole number from 1 to 1024"},
        {{"paint", "-q", "101", in, Path("out.jpg")}, "--quality must be a whole number from 1 to 100, not '101'"},
        {{"paint", in, out, "--radius"}, "--radius needs a value"},
        {{"paint", "--strict=maybe", in, out}, "bad value for --strict"},
        {{"resize", in, out, "--width", "abc"}, "--width must be a whole number from 1 to 2147483647, not 'abc'"},
        {{"convert", in, out, "--depth", "3"}, "--depth must be 1, 4, 8, 16, 24 or 32, not '3'"},
        {{"paint", "-j", "2", in, out}, "--jobs is for batches painted with --output-dir"},
        {{"paint", "--module", "-r", "3", in, out}, "--module paints with the module's own filter"},
        {{"paint", "--module", "--threads", "2", in, out}, "takes no --radius, --levels or --threads"},
        {{"convert", in, Path("out.png"), "--depth", "8"},
         "--depth, --grayscale, --palette and --dither are for BMP output"},
        {{"convert", in, out, "--palette", "bogus"}, "--palette must be adaptive or standard, not 'bogus'"},
        {{"convert", in, out, "--depth", "8", "--dither", "ordered"},
         "--dither must be floyd-steinberg or none, not 'ordered'"},
        {{"convert", in, out, "--depth", "8", "--palette", "standard", "--grayscale"},
         "--grayscale gives the grey palette, so it takes no --palette"},
        {{"convert", in, out, "--palette", "standard"}, "--palette needs an indexed output (--depth 1, 4 or 8)"},
        {{"convert", in, out, "--dither", "none", "--depth", "24"}, "--dither needs an indexed output"},
    };
    // Each usage error must exit 2 and print one "florwash: " line. That line names the problem,
    // points to --help, and shows none of the argument parser's own notation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult run = Florwash(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("florwash: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("--help)"), std::string::npos) << run.err;
        for (const char* notation : {"{", "->", "REQUIRED", "Check", "FAILED", "is required", "TEXT", "INT"}) {
            EXPECT_EQ(run.err.find(notation), std::string::npos) << notation << " in " << run.err;
        }
        // Nothing may be written, not even the batch directory or a partial output.
        EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"in.bmp"});
    }
}

TEST_F(ToolSurfaceTest, HelpIsInPlainWordsAndEndsWithTheExitStatuses) {
    for (const std::string command : {"", "paint", "convert", "info", "resize"}) {
        SCOPED_TRACE(command);
        const ProcessResult help = Florwash(command.empty() ? std::vector<std::string>{"--help"}
                                                            : std::vector<std::string>{command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        // The text after the last blank line is the final section, and it must begin with the exit
        // statuses.
        const std::string lastSection = help.out.substr(help.out.rfind("\n\n") + 2);
        EXPECT_EQ(lastSection.rfind("Exit status:\n", 0), 0u) << help.out;
        // Parser notation such as type names and "[1 - " ranges must not show up in any help text.
        for (const char* notation : {"{", "->", "REQUIRED", "TEXT", "INT", "UINT", "[1 - "}) {
            EXPECT_EQ(help.out.find(notation), std::string::npos) << notation << " in " << help.out;
        }
    }
    // The paint help must list the short and long forms with their value names, and give the
    // defaults in words.
    const std::string paint = Florwash({"paint", "--help"}).out;
    for (const char* option : {"-r,--radius R", "-l,--levels L", "-j,--jobs N", "-q,--quality Q", "-f,--format FORMAT",
                               "--force", "--module", "radius 4 and 24 levels"}) {
        EXPECT_NE(paint.find(option), std::string::npos) << option;
    }
    const std::string overview = Florwash({"--help"}).out;
    for (const char* description :
         {"paint    Paint BMP, PNG or JPEG pictures", "convert    Read a BMP, PNG or JPEG picture and write it",
          "info    Read BMP, PNG and JPEG files", "resize    Read a BMP, PNG or JPEG picture, rescale it"}) {
        const std::string text(description);
        // The command name is the text before the first space, and rest is what follows the
        // padding. In "paint    Paint BMP, PNG or JPEG pictures", name is "paint" and rest is
        // "Paint BMP, PNG or JPEG pictures".
        const std::string name = text.substr(0, text.find(' '));
        const std::string rest = text.substr(text.find_first_not_of(' ', name.size()));
        // The command must be indented by two spaces and followed by a space. Any amount of
        // padding may come before its description.
        const auto at = overview.find("  " + name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        // Only rest.size() characters are compared, so the description needs to start with rest,
        // not equal it.
        EXPECT_EQ(overview.substr(overview.find_first_not_of(' ', at + 2 + name.size()), rest.size()), rest);
    }
}

// The manual page gives the version and the same defaults as the help.
TEST_F(ToolSurfaceTest, ManualPageHasTheVersionAndTheDefaults) {
    const Bytes bytes = ReadBytes(FLORWASH_MAN_PAGE);
    std::string page(bytes.begin(), bytes.end());
    std::replace(page.begin(), page.end(), '\n', ' ');  // sentences run across lines
    EXPECT_EQ(page.find("@"), std::string::npos);       // every variable filled in
    // The leading and trailing spaces around .SH match because the newlines were turned into
    // spaces. "128+N" is the exit status for a signal.
    for (const char* text : {"\"florwash 1.0.0.1\"", "1 to 50 (default 4)", "2 to 256 (default 24)",
                             "the radius is 4 and the levels are 24", " .SH EXIT STATUS ", "128+N"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

// The extension gives the format in any case; an extension that names none
// of them is refused, and --format overrides it.
TEST_F(ToolSurfaceTest, KnownExtensionsChooseTheFormatAndOthersAreRefused) {
    struct Case {
        std::vector<std::string> options;
        std::string name;
        std::string format;  // empty: refused
    };
    // Case does not matter, a name with no extension gives BMP, and only the last extension
    // counts, so "a.bmp.txt" is refused. --format overrides the extension and accepts "JPG".
    const Case cases[] = {
        {{}, "a.bmp", "BMP"},
        {{}, "a.DIB", "BMP"},
        {{}, "a.dib", "BMP"},
        {{}, "a.png", "PNG"},
        {{}, "a.PnG", "PNG"},
        {{}, "a.jpg", "JPEG"},
        {{}, "a.JPG", "JPEG"},
        {{}, "a.jpeg", "JPEG"},
        {{}, "a.Jpe", "JPEG"},
        {{}, "no-extension", "BMP"},
        {{}, "a.gif", ""},
        {{}, "a.webp", ""},
        {{}, "a.tiff", ""},
        {{}, "a.jpgx", ""},
        {{}, "a.bmp.txt", ""},
        {{"-f", "png"}, "a.gif", "PNG"},
        {{"--format", "JPG"}, "a.bmp", "JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"convert"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {Path("in.bmp"), Path(c.name)});
        const ProcessResult run = Florwash(arguments);
        if (c.format.empty()) {
            EXPECT_EQ(run.exitCode, 2);
            // fs::path gives the last extension with its dot, ".txt" for "a.bmp.txt", and the
            // message must name that.
            const std::string extension = fs::path(c.name).extension().string();
            EXPECT_NE(
                run.err.find("from its extension " + extension + ": name it .bmp, .dib, .png, .jpg, .jpeg or .jpe"),
                std::string::npos)
                << run.err;
            EXPECT_FALSE(fs::exists(dir / c.name));
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // The format is judged by the bytes actually written, not by the name.
            EXPECT_EQ(FormatOf(ReadBytes(dir / c.name)), c.format);
        }
    }
    // A batch keeps each input's name, so an input with an unknown extension
    // stops it before anything is painted.
    fs::copy_file(dir / "in.bmp", dir / "photo.tif");
    // The batch directory does not exist beforehand; a refusal must stop the run before the
    // directory is created.
    const ProcessResult batch = Florwash({"paint", "--output-dir", Path("batch"), Path("in.bmp"), Path("photo.tif")});
    EXPECT_EQ(batch.exitCode, 2);
    EXPECT_NE(batch.err.find("from its extension .tif"), std::string::npos) << batch.err;
    EXPECT_FALSE(fs::exists(dir / "batch"));
}

TEST_F(ToolSurfaceTest, QualityIsForJpegOutputOnly) {
    // The sample photograph lies outside the fixtures directory, reached from its root.
    const std::string photo = (kFixtures / ".." / ".." / "samples" / "chelsea.jpg").string();
    for (const std::string command : {"paint", "convert"}) {
        for (const std::string name : {"q.bmp", "q.png", "q.jpg"}) {
            SCOPED_TRACE(command + " " + name);
            // Quality 5 is a valid value, so any refusal comes from the output format alone.
            const ProcessResult run = Florwash({command, "-q", "5", photo, Path(name)});
            if (name == "q.jpg") {
                ASSERT_EQ(run.exitCode, 0) << run.err;
                // The quality is used: quality 5 is far smaller than 100.
                ASSERT_EQ(Florwash({command, "--quality", "100", photo, Path("best.jpg")}).exitCode, 0);
                // Quality must change the output: the quality 5 file has to be under half the size
                // of the quality 100 file.
                EXPECT_LT(fs::file_size(dir / name) * 2, fs::file_size(dir / "best.jpg"));
            } else {
                EXPECT_EQ(run.exitCode, 2);
                // The refusal names the file and the format it would be written in.
                EXPECT_NE(run.err.find("--quality is for JPEG output; '" + Path(name) + "' is written as " +
                                       (name == "q.png" ? "PNG" : "BMP")),
                          std::string::npos)
                    << run.err;
                EXPECT_FALSE(fs::exists(dir / name));
            }
        }
    }
}

// Under a pseudo-terminal made by script(1), as a user at a terminal runs it.
TEST_F(ToolSurfaceTest, PictureIsNotWrittenToATerminalUnlessForced) {
    // script(1) is looked up on the PATH; the test skips when it is missing.
    const std::string script = Installed("script");
    if (script.empty()) GTEST_SKIP() << "script(1) is not installed";
    const std::string tool = FLORWASH_CLI_PATH;
    auto underTerminal = [&](const std::string& options) {
        // -q quiets script, -e returns the command's exit status, and -c runs the command; the
        // typescript goes to /dev/null. The terminal's output, stderr included, comes back on
        // script's standard output.
        return RunProcess(script, {"-qec", tool + " paint " + options + " '" + Path("in.bmp") + "' -", "/dev/null"});
    };
    const ProcessResult refused = underTerminal("");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.out.find("florwash: not writing a BMP picture to a terminal"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("--force"), std::string::npos) << refused.out;
    // --force writes the picture to the terminal anyway, and "BM" must then appear in what the
    // terminal shows.
    const ProcessResult forced = underTerminal("--force --module");
    EXPECT_EQ(forced.exitCode, 0) << forced.out;
    EXPECT_NE(forced.out.find("BM"), std::string::npos);
    // A pipe is no terminal.
    const ProcessResult piped = RunProcess("/bin/sh", {"-c", "\"$0\" paint \"$1\" - | wc -c", tool, Path("in.bmp")});
    EXPECT_EQ(piped.exitCode, 0);
    // The painted picture must be exactly as many bytes as in.bmp.
    EXPECT_EQ(std::stoul(piped.out), fs::file_size(dir / "in.bmp"));
}

TEST_F(ToolSurfaceTest, InfoTellsCutFilesTurnedSizesAndBitmapArrays) {
    const fs::path formats = kFixtures / "formats";
    struct Case {
        fs::path file;
        std::string readsLine;
    };
    const Case cases[] = {
        {formats / "png-cut.png",
         "  reads            yes, but the file is cut short (no IEND chunk at its end), so its picture will not "
         "decode whole\n"},
        {formats / "jpeg-cut.jpg",
         "  reads            yes, but the file is cut short (no end-of-image marker at its end), so its picture will "
         "not decode whole\n"},
        {formats / "png-truecolour-8.png", "  reads            yes\n"},
        {formats / "jpeg-baseline-420.jpg", "  reads            yes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ProcessResult text = Florwash({"info", c.file.string()});
        EXPECT_EQ(text.exitCode, 0);
        EXPECT_NE(text.out.find(c.readsLine), std::string::npos) << text.out;
        // Whether the fixture is cut is read off the expected text line, so the JSON and paint
        // checks follow the same case.
        const bool cut = c.readsLine.find("cut short") != std::string::npos;
        const ProcessResult json = Florwash({"info", "--json", c.file.string()});
        // The JSON output must carry the cut-short warning exactly when the text output does.
        EXPECT_EQ(json.out.find("\"warning\": \"the file is cut short") != std::string::npos, cut) << json.out;
        // The paint that info warns of does fail.
        EXPECT_EQ(Florwash({"paint", c.file.string(), Path("painted.png")}).exitCode, cut ? 1 : 0);
    }
    // Stored 13 x 9, shown a quarter turned (orientation 6 and 8) or as
    // stored (3, a half turn).
    for (const auto& [orientation, width, height] : {std::tuple{6, 9, 13}, {8, 9, 13}, {3, 13, 9}}) {
        SCOPED_TRACE(orientation);
        const std::string file = (formats / ("jpeg-orientation-" + std::to_string(orientation) + ".jpg")).string();
        const ProcessResult text = Florwash({"info", file});
        EXPECT_NE(text.out.find("  width            " + std::to_string(width) + "\n  height           " +
                                std::to_string(height) + "\n  stored size      13 \u00d7 9"),
                  std::string::npos)
            << text.out;
        const ProcessResult json = Florwash({"info", "--json", file});
        EXPECT_NE(json.out.find("\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
                                ", \"stored_width\": 13, \"stored_height\": 9"),
                  std::string::npos)
            << json.out;
        // Every output has the shown size.
        ASSERT_EQ(Florwash({"paint", file, Path("turned.bmp")}).exitCode, 0);
        const Bytes painted = ReadBytes(dir / "turned.bmp");
        // Reads the BMP header's width at offset 18 and height at offset 22, each as 4
        // little-endian bytes, and expects the shown size.
        EXPECT_EQ(ReadLE(painted, 18, 4), static_cast<std::uint32_t>(width));
        EXPECT_EQ(ReadLE(painted, 22, 4), static_cast<std::uint32_t>(height));
    }
    // An OS/2 bitmap array: "BA", its header's size, then the first bitmap.
    WriteBytes(dir / "array.bmp", Bytes{'B', 'A', 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'B', 'M'});
    // Info still reports on the array, on standard output, but exits 1 because it cannot read it.
    const ProcessResult array = Florwash({"info", Path("array.bmp")});
    EXPECT_EQ(array.exitCode, 1);
    EXPECT_NE(array.out.find("reads            no: an OS/2 bitmap array"), std::string::npos) << array.out;
}

// OUT exists and may be written, but its directory takes no new file: the
// picture is made in memory and written in place. Run as a user who is not
// root, who could write anything.
TEST_F(ToolSurfaceTest, WritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
    // Root can write anything, so under root the tool runs through setpriv as nobody. Without
    // setpriv the test skips.
    const std::string setpriv = geteuid() == 0 ? Installed("setpriv") : std::string();
    if (geteuid() == 0 && setpriv.empty()) GTEST_SKIP() << "running as root, and setpriv(1) is not installed";
    auto run = [&](const std::vector<std::string>& arguments) {
        if (setpriv.empty()) return Florwash(arguments);
        // The user, the group and the supplementary groups are all dropped, so no root group right
        // survives.
        std::vector<std::string> all{"--reuid=nobody", "--regid=nogroup", "--clear-groups", FLORWASH_CLI_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProcess(setpriv, all);
    };
    // Group and others may only pass through the test directory, which is enough for nobody to
    // reach in.bmp and locked.
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(dir / "in.bmp", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_directory(dir / "locked");
    const Bytes old{'o', 'l', 'd'};
    WriteBytes(dir / "locked" / "open.bmp", old);
    WriteBytes(dir / "locked" / "closed.bmp", old);
    // open.bmp may be read and written by anyone, but no one may execute it.
    fs::permissions(dir / "locked" / "open.bmp",
                    fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    fs::permissions(dir / "locked" / "closed.bmp", fs::perms::owner_read | fs::perms::others_read);
    // locked has no write permission for anyone, so no new file, such as a temporary one, can be
    // made in it.
    fs::permissions(dir / "locked",
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);

    BMPImage source, painted;
    ASSERT_TRUE(source.Load(Path("in.bmp").c_str()));
    // The expected output comes from the library's PaintImage, the same filter --module paints
    // with.
    ASSERT_TRUE(PaintImage(source, painted));
    ASSERT_TRUE(painted.Save(Path("expected.bmp").c_str()));

    const ProcessResult written = run({"paint", "--module", Path("in.bmp"), Path("locked/open.bmp")});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    // The existing file is overwritten in place with the full picture.
    EXPECT_EQ(ReadBytes(dir / "locked" / "open.bmp"), ReadBytes(dir / "expected.bmp"));

    struct Refused {
        std::string name;
        std::string reason;
    };
    // new.bmp cannot be created at all. closed.bmp cannot be created either, and the message must
    // also say the file itself is read-only.
    for (const Refused& c :
         {Refused{"new.bmp", "no file can be created in its directory '" + Path("locked") + "' (Permission denied)\n"},
          Refused{"closed.bmp", "no file can be created in its directory '" + Path("locked") +
                                    "' (Permission denied), and the file itself is not writable\n"}}) {
        SCOPED_TRACE(c.name);
        const ProcessResult refused = run({"paint", Path("in.bmp"), Path("locked/" + c.name)});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, "florwash: cannot write '" + Path("locked/" + c.name) + "': " + c.reason);
    }
    // The failed write must leave closed.bmp untouched, and locked must hold no new or temporary
    // entries.
    EXPECT_EQ(ReadBytes(dir / "locked" / "closed.bmp"), old);
    EXPECT_EQ(Entries(dir / "locked"), (std::set<std::string>{"closed.bmp", "open.bmp"}));
    // Write permission on locked is restored so its entries can be deleted after the test.
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

// Ctrl-C while large files are being painted stops them at once: status
// 130, a summary, and nothing of theirs left. How long it takes is measured
// by bench/interrupt_batch.sh, not here.
TEST_F(ToolSurfaceTest, InterruptedBatchStopsTheFilesInFlightAndLeavesNothing) {
    BMPImage large;
    // Large pictures with radius 30, painted two at a time, keep the batch running when SIGINT
    // arrives after 400 ms.
    ASSERT_TRUE(large.SetDimensions(2400, 1600));
    FillRandom(large, 9);
    std::vector<std::string> arguments{"paint", "-j", "2", "-r", "30", "--output-dir", Path("out")};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(large.Save(Path("large" + std::to_string(i) + ".bmp").c_str()));
        arguments.push_back(Path("large" + std::to_string(i) + ".bmp"));
    }
    const ProcessResult run = Florwash(arguments, [](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        kill(pid, SIGINT);
    });
    // The tool must catch SIGINT and exit by itself with 130 (128 plus SIGINT's number 2), not be
    // killed by the signal.
    EXPECT_EQ(run.killedBy, 0);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_NE(run.err.find(", interrupted"), std::string::npos) << run.err;
    // A file finished before the signal may stay, whole; no other may.
    for (const std::string& name : Entries(dir / "out")) {
        // A finished output has the same size as its input, so any file of another size was left
        // half written.
        EXPECT_EQ(fs::file_size(dir / "out" / name), fs::file_size(dir / "large0.bmp")) << name;
    }
}

}  // namespace
