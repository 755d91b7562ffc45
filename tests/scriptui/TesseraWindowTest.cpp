// `tessera run` with windows: the first user-interface call opens the
// script's window (headless here), --size sets it, --screenshot saves it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

const std::string kDir = std::string(QV_BINARY_DIR) + "/tests/scriptui/";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Result
{
    int exitCode = -1;
    std::string out, err;
};

// Writes the script to <name>.tes and runs tessera through the shell, with the options placed
// before run. Standard output and error go into <name>.out and <name>.err, and both files are read
// back.
Result Tessera(const std::string& name, const std::string& options, const std::string& script)
{
    const std::string source = kDir + name + ".tes";
    std::ofstream(source) << script;
    const std::string command = std::string(QV_TESSERA) + " " + options + " run " + source + " >" + kDir +
                                name + ".out 2>" + kDir + name + ".err";
    const int status = std::system(command.c_str());
    Result result;
    // A process that did not exit normally, such as one ended by a signal, reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(kDir + name + ".out");
    result.err = ReadFile(kDir + name + ".err");
    return result;
}

// Reads four bytes, most significant first. A PNG header keeps the image width at byte 16 and the
// height at byte 20, so the bytes 00 00 01 40 there read as 320.
uint32_t BigEndian(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// The first Writeln comes before any drawing call and so reaches standard output. The second
// follows Cls, which opens the window, so it must not appear there.
const char* const kDrawing = "Begin Writeln(\"before\"); Cls(255); Rectangle(10, 10, 50, 50, 65280); "
                             "Writeln(\"in the window\"); End;";

TEST(TesseraWindowTest, TheFirstDrawingCallOpensAWindowThatTheScreenshotSaves)
{
    const std::string png = kDir + "tessera_window.png";
    // Removed first so that a screenshot left by an earlier run cannot satisfy the checks.
    std::remove(png.c_str());
    const Result r = Tessera("tessera_window", "--headless --size 320x240 --screenshot " + png, kDrawing);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "before\n") << "text after the window opened goes into it";
    const std::string bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell PNG.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian(bytes, 16), 320u) << "the window's width";
    EXPECT_EQ(BigEndian(bytes, 20), 240u);
}

TEST(TesseraWindowTest, DefaultSizeAndScriptsWithoutWindows)
{
    const std::string png = kDir + "tessera_default.png";
    Result r = Tessera("tessera_default", "--headless --screenshot " + png, kDrawing);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 24u);
    // Without --size the window is 640 by 480.
    EXPECT_EQ(BigEndian(bytes, 16), 640u);
    EXPECT_EQ(BigEndian(bytes, 20), 480u);

    // A script that draws nothing opens nothing, so there is nothing to save.
    r = Tessera("tessera_text_only", "--headless --screenshot " + kDir + "never.png",
                "Begin Writeln(\"text only\"); End;");
    EXPECT_EQ(r.out, "text only\n");
    // Asking for a screenshot from a run that opened no window ends with exit code 2.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("opened no window"), std::string::npos) << r.err;

    // --no-window keeps the console host's behaviour.
    r = Tessera("tessera_no_window", "--no-window", kDrawing);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("not available in this host"), std::string::npos) << r.err;

    // A zero width is rejected with exit code 2 and the --size usage message.
    r = Tessera("tessera_bad_size", "--size 0x5", kDrawing);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--size takes WxH"), std::string::npos) << r.err;
}

TEST(TesseraWindowTest, CreateWindowGivesTheFirstWindowItsSizeAndTitle)
{
    const std::string png = kDir + "tessera_create.png";
    const Result r = Tessera("tessera_create", "--headless --screenshot " + png,
                             "var w : Integer; Begin w := CreateWindow(0, 0, 200, 150, \"Mine\", \"\"); "
                             "Cls(65280); End;");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 24u);
    // The size given to CreateWindow replaces the 640 by 480 default.
    EXPECT_EQ(BigEndian(bytes, 16), 200u);
    EXPECT_EQ(BigEndian(bytes, 20), 150u);
}

} // namespace
