// The tessera host as a user meets it, for what the script suite cannot
// express: files that are no scripts, reports that name the include file and
// line, a NUL byte, and memory running out. Each run is a child process with
// a deadline (killed when it passes), so a fault that hangs or eats memory
// fails the test instead of stalling it.
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_SANITIZED 1
#endif
#endif

namespace {

using ChildRun = testrun::ProgramRun;

// Runs tessera with `args`, its address space limited to `addressLimit` bytes
// (0: no limit), killed after `seconds`.
ChildRun RunTessera(const std::vector<std::string>& args, rlim_t addressLimit = 0, int seconds = 20)
{
    return testrun::RunProgram(QV_TESSERA, args, {}, "", seconds, addressLimit);
}

class Tessera : public ::testing::Test
{
protected:
    Tessera()
        : m_dir(std::filesystem::temp_directory_path() / ("qv_tessera_test_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_dir);
    }
    ~Tessera() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Write(const std::string& name, const std::string& text, size_t padTo = 0)
    {
        std::string path = (m_dir / name).string();
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (padTo > text.size())
        {
            out << std::string(padTo - text.size(), ' ');
        }
        return path;
    }

    std::filesystem::path m_dir;
};

// Before, `tessera run /dev/zero` read without end (1.45 GB in 3 s) and died of
// an uncaught std::bad_alloc; a directory was reported as a compile error "*".
TEST_F(Tessera, FilesThatAreNoScriptsAreRefusedByName)
{
    const size_t limit = 16u << 20;
    std::string big = Write("big.tes", "BEGIN END;\n", limit + 1);
    std::string dir = m_dir.string();
    struct Case
    {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", "/dev/zero: compile error\n/dev/zero is not a regular file\n"},
        {dir, dir + ": compile error\n" + dir + " is a directory\n"},
        {big, big + ": compile error\n" + big + " is too large (16777217 bytes, limit 16777216)\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ChildRun run = RunTessera({"run", c.path});
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
    }
}

TEST_F(Tessera, CompileErrorsNameTheFileAndLine)
{
    std::string inc = Write("bad.inc", "FUNCTION f(a : int) : int;\nBEGIN\n  return a + ;\nEND;\n");
    std::string withInclude = Write("inc.tes", "VAR x : int;\ninclude \"bad.inc\"\nBEGIN END;\n");
    std::string withNul =
        Write("nul.tes", std::string("BEGIN\n  Writeln(\"a\");\n") + '\0' + "  Writeln(\"b\");\nEND;\n");
    struct Case
    {
        std::string script;
        std::string first;   // the first line of the report
        std::string message; // a piece of the rest
    } cases[] = {
        {withInclude, inc + ":3:", "Expected value"},
        {withNul, withNul + ":3:1: compile error",
         "Found a NUL byte (character 0): a script holds text only."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        ChildRun run = RunTessera({"run", c.script});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "") << "nothing of the script ran";
        EXPECT_EQ(run.err.rfind(c.first, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// Memory that runs out ends tessera with its message and exit status 3, never
// with an abort. The address-space limit is found first: the smallest in
// which an empty script runs; a script of the largest size (its text is held,
// and echoed, while it compiles) cannot be read 4 MiB above it.
TEST_F(Tessera, OutOfMemoryEndsWithAMessageAndStatus3)
{
#ifdef QV_SANITIZED
    GTEST_SKIP() << "sanitizers reserve address space beyond any limit";
#else
    std::string small = Write("small.tes", "BEGIN Writeln(\"fine\"); END;\n");
    std::string big = Write("big.tes", "BEGIN Writeln(\"fine\"); END;\n", 16u << 20);
    ASSERT_EQ(RunTessera({"run", big}).exitCode, 0) << "the big script runs without a limit";

    rlim_t low = 1u << 20, high = rlim_t(2) << 30;
    ASSERT_EQ(RunTessera({"run", small}, high).exitCode, 0);
    while (high - low > (1u << 20))
    {
        rlim_t mid = low + (high - low) / 2;
        ChildRun run = RunTessera({"run", small}, mid);
        (run.exitCode == 0 ? high : low) = mid;
    }
    ChildRun run = RunTessera({"run", big}, high + (4u << 20));
    EXPECT_EQ(run.signal, 0) << "killed by a signal";
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find("tessera: out of memory\n"), std::string::npos) << run.err;
#endif
}

TEST_F(Tessera, UsageNamesTheExitStatusForMemory)
{
    ChildRun run = RunTessera({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("3 when memory runs out"), std::string::npos) << run.out;
}

} // namespace
