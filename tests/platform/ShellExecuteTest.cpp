// ShellExecuteA: programs of the prefix started directly, documents opened
// with xdg-open (a recording fake put first on PATH by the test), and
// nothing through a shell.

#include "PrefixFixture.h"

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/ShellExecute.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace platform;
namespace fs = std::filesystem;

// A script that appends its working folder and arguments, one per line, to record.
std::string RecorderScript(const std::string& record)
{
    // The record path is single-quoted in the script so folders with spaces stay one word in the
    // redirection; every run ends with the line "end", which WaitForRecord counts.
    return "#!/bin/sh\n{ echo \"pwd=$(pwd)\"; for a in \"$@\"; do echo \"arg=$a\"; done; echo end; } >> '" +
           record + "'\n";
}

class ShellExecuteTest : public platform::test::PrefixFixture
{
protected:
    // Puts a recording fake xdg-open, made executable by owner_all, first on PATH and builds
    // Program Files\Outer\Product in the prefix; the old PATH, or an empty one when none was set,
    // goes back in TearDown.
    void SetUp() override
    {
        PrefixFixture::SetUp();
        m_bin = m_prefix + "/bin";
        m_record = m_prefix + "/opened.txt";
        fs::create_directories(m_bin);
        std::ofstream(m_bin + "/xdg-open") << RecorderScript(m_record);
        fs::permissions(m_bin + "/xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        ::setenv("PATH", (m_bin + ":" + m_oldPath).c_str(), 1);
        ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Outer", nullptr));
        ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Outer\\Product", nullptr));
        // The host path of the product folder, the form in which the recorder prints working
        // folders and arguments.
        m_product = DriveC() + "/Program Files/Outer/Product";
    }
    void TearDown() override
    {
        ::setenv("PATH", m_oldPath.c_str(), 1);
        PrefixFixture::TearDown();
    }

    // An ASSERT_ inside this helper only returns from Write; the failure is still recorded against
    // the test.
    static void Write(const char* windowsPath, const std::string& data)
    {
        HANDLE file = CreateFileA(windowsPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << windowsPath;
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr));
        ASSERT_TRUE(CloseHandle(file));
    }

    // The record once it holds `runs` finished runs (or what it holds after a while).
    std::string WaitForRecord(const std::string& record, int runs)
    {
        std::string text;
        // Polls up to 1000 times at 10 ms, about ten seconds, counting "end\n" lines; after that
        // it returns whatever the record holds, so the test's comparison shows it.
        for (int i = 0; i < 1000; ++i)
        {
            text = Slurp(record);
            std::size_t ends = 0;
            for (std::size_t at = text.find("end\n"); at != std::string::npos;
                 at = text.find("end\n", at + 1))
                ++ends;
            if (ends >= static_cast<std::size_t>(runs))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return text;
    }

    // ShellExecuteA answers an HINSTANCE that is really a number: above 32 means started, 32 or
    // less is one of the SE_ERR_ codes.
    static intptr_t Code(HINSTANCE answer) { return reinterpret_cast<intptr_t>(answer); }

    std::string m_bin, m_record, m_oldPath, m_product;
};

TEST_F(ShellExecuteTest, TheReadMeOpensWithXdgOpen)
{
    Write("C:\\Program Files\\Outer\\Product\\readme.rtf", "{\\rtf1 read me}");
    // As the finish screen asks: the host's editor with the document beside it.
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", "WRITE.EXE", "readme.rtf",
                                 "C:\\Program Files\\Outer\\Product", 1)),
              32);
    // Waiting for the first run to finish keeps the two runs in this order in the record.
    WaitForRecord(m_record, 1);
    // A document by its full path, in another case.
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, "c:\\program files\\outer\\product\\README.RTF", nullptr,
                                 nullptr, 1)),
              32);
    std::string record = WaitForRecord(m_record, 2);
    // Both runs hand xdg-open the host path with the file's real name, readme.rtf; the first runs
    // in the product folder given as directory, the second, given none, in the test's current
    // folder.
    EXPECT_EQ(record, "pwd=" + m_product + "\narg=" + m_product + "/readme.rtf\nend\n" +
                          "pwd=" + fs::current_path().string() + "\narg=" + m_product + "/readme.rtf\nend\n");
}

TEST_F(ShellExecuteTest, ProgramsOfThePrefixStartWithTheirArguments)
{
    std::string programRecord = m_prefix + "/program.txt";
    // The program is the recorder script written into the prefix, so its record shows exactly the
    // arguments it was started with.
    Write("C:\\Program Files\\Outer\\Product\\QuietVistas.exe", RecorderScript(programRecord));
    // Shell syntax in the parameters reaches the program as text.
    EXPECT_GT(
        Code(ShellExecuteA(nullptr, nullptr, "QuietVistas.exe", "/s \"two words\" $(touch x);ls 'q' a\\\"b",
                           "C:\\Program Files\\Outer\\Product", 1)),
        32);
    std::string record = WaitForRecord(programRecord, 1);
    // Parameters are split as SplitCommandLine does: quotes group "two words", \" becomes a quote,
    // and $(...), ; and single quotes stay plain text, so touch never ran and no x appears.
    EXPECT_EQ(record, "pwd=" + m_product +
                          "\narg=/s\narg=two words\narg=$(touch\narg=x);ls\narg='q'\narg=a\"b\nend\n");
    EXPECT_FALSE(fs::exists(m_product + "/x"));
    EXPECT_FALSE(fs::exists(m_record)); // xdg-open was not involved
}

TEST_F(ShellExecuteTest, Failures)
{
    Write("C:\\Program Files\\Outer\\Product\\readme.rtf", "r");
    // A Windows program that is not executable here.
    std::ofstream(m_product + "/Foreign.exe") << "MZ";
    struct Case
    {
        const char* verb;
        const char* file;
        const char* parameters;
        const char* directory;
        intptr_t code;
    };
    const Case cases[] = {
        {nullptr, "C:\\Program Files\\Missing.exe", nullptr, nullptr, SE_ERR_FNF},
        {nullptr, "Missing.exe", nullptr, "C:\\Program Files\\Outer\\Product", SE_ERR_FNF},
        {nullptr, "WRITE.EXE", "absent.rtf", "C:\\Program Files\\Outer\\Product", SE_ERR_FNF},
        {nullptr, "WRITE.EXE", nullptr, "C:\\Program Files\\Outer\\Product", SE_ERR_NOASSOC},
        {"print", "readme.rtf", nullptr, "C:\\Program Files\\Outer\\Product", SE_ERR_NOASSOC},
        {nullptr, "readme.rtf", nullptr, "C:\\No Such Folder", SE_ERR_PNF},
        {nullptr, "Foreign.exe", nullptr, "C:\\Program Files\\Outer\\Product", SE_ERR_BAD_FORMAT},
        {nullptr, "C:\\..\\readme.rtf", nullptr, nullptr, SE_ERR_FNF},
        {nullptr, "", nullptr, nullptr, SE_ERR_FNF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + (c.parameters ? c.parameters : ""));
        EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file, c.parameters, c.directory, 1)), c.code);
    }
    // Without xdg-open on PATH, documents have no association.
    ::setenv("PATH", (m_prefix + "/empty").c_str(), 1);
    // PATH now names only a folder inside the prefix, so no xdg-open is found; TearDown restores
    // the old PATH.
    EXPECT_EQ(
        Code(ShellExecuteA(nullptr, nullptr, "readme.rtf", nullptr, "C:\\Program Files\\Outer\\Product", 1)),
        SE_ERR_NOASSOC);
    // The record never appeared, so none of the cases above reached xdg-open.
    EXPECT_FALSE(fs::exists(m_record));
}

TEST(CommandLineTest, SplitsAsTheHostDoes)
{
    struct Case
    {
        const char* line;
        std::vector<std::string> args;
    };
    // Backslashes are literal unless a quote follows: two before a quote give one backslash and
    // the quote opens a group (a\\"b c" gives a\b c), one before a quote gives a literal quote,
    // and "" inside a group gives a quote.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"a\\\\b", {"a\\\\b"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"\"\"", {""}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"C:\\Program Files\\x", {"C:\\Program", "Files\\x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

} // namespace
