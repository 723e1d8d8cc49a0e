// florwash info run as a process.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include "bitmap/bmp_image.h"
#include "support/bmp_bytes.h"
#include "support/image_checks.h"
#include "support/process.h"

using namespace florwash;

namespace {

using nlohmann::json;

// One line of output as JSON; a discarded value when it is not valid JSON,
// including text that is not valid UTF-8.
json Parse(const std::string& line) { return json::parse(line, nullptr, false); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class InfoTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A file built field by field; pixel bytes enough for every row.
    void Write(const std::string& name, BmpSpec spec) {
        spec.pixelData.assign(64, 0x11);
        WriteBytes(dir / name, Serialize(spec));
    }

    ProcessResult Info(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "info");
        return RunProcess(FLORWASH_CLI_PATH, arguments);
    }

    TempDir dir;
};

TEST_F(InfoTest, JsonGivesOneObjectPerFileWithWhatProbesAndLoaderSay) {
    BmpSpec eight = ValidSpec(5, 3, 8, 64);  // 16 palette entries before the rows
    eight.info.biXPelsPerMeter = 2835;
    eight.info.biYPelsPerMeter = 0;
    eight.afterHeaders.assign(64, 0x22);
    Write("eight.bmp", eight);
    BmpSpec one = ValidSpec(9, 2, 1, 108);  // room for 27 entries, 2 are read
    one.afterHeaders.assign(108, 0x33);
    Write("one.bmp", one);
    BmpSpec full = ValidSpec(2, 2, 8, 1024 + 84);  // a 124-byte info header
    full.info.biSize = 124;
    full.afterHeaders.assign(1024 + 84, 0x44);
    Write("long-header.bmp", full);
    BmpSpec low = ValidSpec(2, 2, 4);
    low.file.bfOffBits = 20;  // before the end of the headers: nothing read
    Write("low.bmp", low);
    BmpSpec rle = ValidSpec(4, 4, 8, 1024);
    rle.info.biCompression = 1;
    rle.afterHeaders.assign(1024, 0);
    Write("rle.bmp", rle);
    WriteBytes(dir / "short.bmp", Bytes{'B', 'M', 1, 2, 3});

    // The module's loader refuses RLE; the tool reads it. The complete
    // reader refuses a pixel offset inside the headers; the module's loader
    // reads past it, and so the tool reads it too.
    struct Want {
        std::string name;
        std::int64_t width, height, bits, compression, entries, xppm, yppm, xdpi, ydpi;
        bool moduleLoads;
        std::string moduleReason;
    };
    const Want wants[] = {
        {"eight.bmp", 5, 3, 8, 0, 16, 2835, 0, 72, 96, true, ""},
        {"one.bmp", 9, 2, 1, 0, 2, 3780, 3780, 96, 96, true, ""},
        {"long-header.bmp", 2, 2, 8, 0, 256, 3780, 3780, 96, 96, true, ""},
        {"low.bmp", 2, 2, 4, 0, 0, 3780, 3780, 96, 96, true, ""},
        {"rle.bmp", 4, 4, 8, 1, 256, 3780, 3780, 96, 96, false, "RLE8 is not supported"},
    };
    std::vector<std::string> arguments{"--json"};
    for (const Want& want : wants) arguments.push_back(Path(want.name));
    arguments.push_back(Path("short.bmp"));
    arguments.push_back(Path("missing.bmp"));

    const ProcessResult run = Info(arguments);
    EXPECT_EQ(run.exitCode, 1);  // short and missing cannot be read
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), std::size(wants) + 2) << run.out;

    for (std::size_t i = 0; i < std::size(wants); ++i) {
        const Want& want = wants[i];
        SCOPED_TRACE(want.name);
        const json o = Parse(lines[i]);
        ASSERT_FALSE(o.is_discarded()) << lines[i];
        EXPECT_EQ(o.at("path"), Path(want.name));
        EXPECT_EQ(o.at("width"), want.width);
        EXPECT_EQ(o.at("height"), want.height);
        EXPECT_EQ(o.at("bits_per_pixel"), want.bits);
        EXPECT_EQ(o.at("compression"), want.compression);
        EXPECT_EQ(o.at("palette_entries"), want.entries);
        EXPECT_EQ(o.at("x_pixels_per_metre"), want.xppm);
        EXPECT_EQ(o.at("y_pixels_per_metre"), want.yppm);
        EXPECT_EQ(o.at("x_dots_per_inch"), want.xdpi);
        EXPECT_EQ(o.at("y_dots_per_inch"), want.ydpi);
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(dir / want.name));
        EXPECT_EQ(o.at("file_size"), size);
        EXPECT_EQ(o.at("format"), "BMP");
        EXPECT_EQ(o.at("reads"), true);
        EXPECT_EQ(o.at("loads"), true);
        EXPECT_EQ(o.count("reason"), 0u);
        EXPECT_EQ(o.at("module_loads"), want.moduleLoads);
        if (want.moduleLoads) {
            EXPECT_EQ(o.count("module_reason"), 0u);
        } else {
            EXPECT_EQ(o.at("module_reason"), want.moduleReason);
        }
    }

    const json truncated = Parse(lines[std::size(wants)]);
    ASSERT_FALSE(truncated.is_discarded());
    EXPECT_EQ(truncated.at("file_size"), 5);
    EXPECT_EQ(truncated.at("reads"), false);
    EXPECT_EQ(truncated.at("reason"), "truncated header");
    EXPECT_EQ(truncated.count("width"), 0u);

    // A file that cannot be opened has nothing but its name and the reason.
    const json missing = Parse(lines.back());
    ASSERT_FALSE(missing.is_discarded());
    EXPECT_EQ(missing.size(), 5u);  // path, reads, read_reason, loads, reason
    EXPECT_EQ(missing.at("reads"), false);
    EXPECT_EQ(missing.at("loads"), false);
    EXPECT_EQ(missing.at("reason").get<std::string>().rfind("cannot be opened", 0), 0u);
}

TEST_F(InfoTest, PathsAreEscapedInJson) {
    const std::string name = "quote\"back\\slash\ttab.bmp";
    BMPImage image;
    ASSERT_TRUE(image.Save(Path(name).c_str()));
    const ProcessResult run = Info({"--json", Path(name)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const json object = Parse(run.out);
    ASSERT_FALSE(object.is_discarded()) << run.out;
    EXPECT_EQ(object.at("path"), Path(name));
    EXPECT_FALSE(object.contains("path_hex"));
}

// Every control character a name can hold, and DEL, each escaped so that a
// strict parser reads the name back exactly; beside them a name with a
// stray byte, which comes back with U+FFFD. The parser throws on a raw
// control character or invalid UTF-8.
TEST_F(InfoTest, EveryControlCharacterInANameGivesStrictJson) {
    std::vector<std::string> names;
    for (int c = 1; c < 0x20; ++c) names.push_back("c" + std::string(1, static_cast<char>(c)) + ".bmp");
    names.push_back("del\x7f.bmp");
    names.push_back("cr\r\n\x01\xff.bmp");
    std::vector<std::string> arguments{"--json"};
    BMPImage image;
    for (const std::string& name : names) {
        ASSERT_TRUE(image.Save(Path(name).c_str())) << name;
        arguments.push_back(Path(name));
    }
    const ProcessResult run = Info(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Lines end at '\n' only where the tool ends them: a raw newline in a
    // name would split an object and fail to parse.
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), names.size()) << run.out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        json object;
        ASSERT_NO_THROW(object = json::parse(lines[i])) << lines[i];
        const bool valid = i + 1 < names.size();
        EXPECT_EQ(object.at("path"), valid ? Path(names[i]) : Path("cr\r\n\x01\ufffd.bmp"));
        EXPECT_EQ(object.contains("path_hex"), !valid);
    }
}

TEST_F(InfoTest, NamesThatAreNotUtf8GiveValidJsonAndTheirBytesInHex) {
    struct Case {
        std::string name;   // as bytes on disk
        std::string shown;  // in JSON, U+FFFD for each stray byte
        std::string hex;
    };
    const Case cases[] = {
        {"caf\xc3\xa9.bmp", "caf\u00e9.bmp", ""},                                      // UTF-8
        {"caf\xe9.bmp", "caf\ufffd.bmp", "636166e92e626d70"},                          // Latin-1
        {"\xff\xfe.bmp", "\ufffd\ufffd.bmp", "fffe2e626d70"},                          // never in UTF-8
        {"\xc0\xaf.bmp", "\ufffd\ufffd.bmp", "c0af2e626d70"},                          // overlong "/"
        {"\xed\xa0\x80.bmp", "\ufffd\ufffd\ufffd.bmp", "eda0802e626d70"},              // a surrogate
        {"\xe2\x82.bmp", "\ufffd\ufffd.bmp", "e2822e626d70"},                          // cut short
        {"\xf0\x9f\x8e\xa8.bmp", "\U0001f3a8.bmp", ""},                                // four bytes
        {"\xf4\x90\x80\x80.bmp", "\ufffd\ufffd\ufffd\ufffd.bmp", "f49080802e626d70"},  // over U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        BMPImage image;
        ASSERT_TRUE(image.Save(Path(c.name).c_str()));
        const ProcessResult run = Info({"--json", Path(c.name)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const json object = Parse(run.out);
        ASSERT_FALSE(object.is_discarded()) << run.out;
        EXPECT_EQ(object.at("path"), Path(c.shown));
        if (c.hex.empty()) {
            EXPECT_FALSE(object.contains("path_hex"));
        } else {
            std::string directoryHex;
            for (const unsigned char byte : dir.Path().string() + "/") {
                const char digits[] = "0123456789abcdef";
                directoryHex += {digits[byte >> 4], digits[byte & 15]};
            }
            EXPECT_EQ(object.at("path_hex"), directoryHex + c.hex);
        }
    }
}

// Other formats are named for what they are, with no header fields: none
// read from another layout could mean anything. A PNG or JPEG file cut
// before its header gives only its format and size.
TEST_F(InfoTest, OtherFormatsAreNamedWithoutHeaderFields) {
    struct Case {
        Bytes bytes;
        std::string format, reason;
    };
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}, "PNG", "truncated PNG data"},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, "JPEG", "truncated JPEG data"},
        {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "", "a GIF file"},
        {{'<', '!', 'D', 'O', 'C', 'T', 'Y', 'P', 'E', ' ', 'h', 't', 'm', 'l', '>'},
         "",
         "not a picture this tool reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        WriteBytes(dir / "renamed.bmp", c.bytes);
        const ProcessResult text = Info({Path("renamed.bmp")});
        EXPECT_EQ(text.exitCode, 1);
        const std::string size = std::to_string(c.bytes.size());
        EXPECT_EQ(text.out, Path("renamed.bmp") + "\n" +
                                (c.format.empty()
                                     ? ""
                                     : "  format           " + c.format + "\n  file size        " + size + " bytes\n") +
                                "  reads            no: " + c.reason + "\n");
        const json object = Parse(Info({"--json", Path("renamed.bmp")}).out);
        json want{{"path", Path("renamed.bmp")},
                  {"reads", false},
                  {"read_reason", c.reason},
                  {"loads", false},
                  {"reason", c.reason}};
        if (!c.format.empty()) {
            want["format"] = c.format;
            want["file_size"] = c.bytes.size();
        }
        EXPECT_EQ(object, want);
    }
}

TEST_F(InfoTest, TextIsOneAlignedBlockPerFile) {
    BMPImage image;
    ASSERT_TRUE(image.SetDimensions(3, 2));
    image.SetResolutionDPI(300, 72);  // 11811 and 2834: 299 and 71 on the way back
    ASSERT_TRUE(image.Save(Path("a.bmp").c_str()));
    const ProcessResult run = Info({Path("a.bmp"), Path("missing.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    const std::string want = Path("a.bmp") +
                             "\n"
                             "  format           BMP\n"
                             "  header           BITMAPINFOHEADER (40 bytes)\n"
                             "  width            3\n"
                             "  height           2\n"
                             "  row order        bottom-up\n"
                             "  bits per pixel   24\n"
                             "  compression      0 (none)\n"
                             "  alpha            no\n"
                             "  palette entries  0\n"
                             "  ICC profile      none\n"
                             "  resolution       11811 \u00d7 2834 pixels per metre, 299 \u00d7 71 dots per inch\n"
                             "  module loads     yes\n"
                             "  file size        78 bytes\n"
                             "  reads            yes\n"
                             "\n" +
                             Path("missing.bmp") +
                             "\n"
                             "  reads            no: cannot be opened (No such file or directory)\n";
    EXPECT_EQ(run.out, want);

    EXPECT_EQ(Info({Path("a.bmp")}).exitCode, 0);
    EXPECT_NE(Info({}).exitCode, 0);  // at least one file
}

}  // namespace
