// tessera embed: a program that carries its script and includes, run as a
// user runs it (another folder, its own arguments, the script's files gone
// from the disk), and the same program truncated or damaged, which must say
// so and end with status 2, never crash or run something else.
#include "tests/scripts/RunProgram.h"
#include "tools/tessera/EmbeddedScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testrun::ProgramRun;
using testrun::RunProgram;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // Opening in binary mode writes the text byte for byte; the parent folders are created first
    // so that a nested path works.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TesseraEmbed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own folder, named after the test, under the build folder. It is wiped
        // first so files from an earlier run cannot affect the result.
        m_dir = fs::path(QV_BINARY_DIR) / "tests/scripts" /
                (std::string("embed_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "out");
        // The script includes a file beside it, which includes another.
        WriteText(m_dir / "src/main.tes",
                  "include \"part.inc\"\n"
                  "var i : Integer;\n"
                  "Begin\n"
                  "  Writeln(\"name \" + Console.GetArg(0));\n"
                  "  for i := 1 to Console.NumArgs() do Writeln(\"arg \" + Console.GetArg(i));\n"
                  "  Greet();\n"
                  "End;\n");
        // The includes form a chain from main.tes to part.inc to inner.inc, so the embedded
        // program must carry nested includes as well.
        WriteText(m_dir / "src/part.inc",
                  "include \"inner.inc\"\n"
                  "function Greet;\nBegin\n  Writeln(\"from part \" + Inner());\nEnd;\n");
        WriteText(m_dir / "src/inner.inc",
                  "function Inner : String;\nBegin\n  Inner := \"and inner\";\nEnd;\n");
    }

    ProgramRun Embed(const std::string& script, const fs::path& program)
    {
        // tessera runs in m_dir, so a relative script path is resolved there.
        return RunProgram(QV_TESSERA, {"embed", script, "-o", program.string()}, {}, m_dir.string());
    }

    fs::path m_dir;
};

TEST_F(TesseraEmbed, TheProgramRunsItsScriptWithItsOwnArgumentsAndIncludes)
{
    const fs::path program = m_dir / "out/prog";
    const ProgramRun made = Embed("src/main.tes", program);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_TRUE(fs::exists(program));
    // The made program has the owner's execute bit set.
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none) << "executable";

    // The script's files are gone, and the folder it runs in holds a decoy
    // include: what runs is what the program carries.
    fs::remove_all(m_dir / "src");
    WriteText(m_dir / "elsewhere/part.inc", "function Greet;\nBegin\n  Writeln(\"from the disk\");\nEnd;\n");
    // The program runs from a folder that holds a decoy part.inc. "from part and inner" in the
    // output shows the carried include was used. "two words" stays a single argument, and
    // "--headless" reaches the script.
    const ProgramRun run =
        RunProgram(program.string(), {"one", "two words", "--headless"}, {}, (m_dir / "elsewhere").string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "name " + program.string() + "\narg one\narg two words\narg --headless\nfrom part and inner\n");
}

TEST_F(TesseraEmbed, AScriptThatDoesNotCompileMakesNoProgram)
{
    WriteText(m_dir / "src/bad.tes", "include \"part.inc\"\nBegin\n  x := ;\nEnd;\n");
    const ProgramRun made = Embed("src/bad.tes", m_dir / "out/bad");
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_NE(made.err.find("bad.tes:3:"), std::string::npos) << made.err;
    EXPECT_FALSE(fs::exists(m_dir / "out/bad"));

    const ProgramRun missing = Embed("src/nothing.tes", m_dir / "out/none");
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_FALSE(fs::exists(m_dir / "out/none"));
}

// Each damage is applied to a copy of a good program; every copy must end
// with status 2 and a message that names the damage, and print nothing.
TEST_F(TesseraEmbed, ATruncatedOrDamagedProgramIsRefused)
{
    const fs::path good = m_dir / "out/prog";
    ASSERT_EQ(Embed("src/main.tes", good).exitCode, 0);
    const std::string bytes = ReadBytes(good);
    // Every damage is placed at an offset counted back from the end of the file, relative to the
    // trailer's size.
    constexpr size_t kTrailer = sizeof(tessera::EmbeddedScriptTrailer);
    ASSERT_GT(bytes.size(), 200u);

    struct Damage
    {
        const char* name;
        std::function<std::string(std::string)> apply;
        const char* message;
    };
    // Cutting a byte, cutting the whole trailer or adding a byte moves where the trailer is read
    // from. The other cases change single bytes inside the trailer or just before it.
    const Damage damages[] = {
        {"one byte cut", [](std::string b) { return b.substr(0, b.size() - 1); }, "truncated or damaged"},
        {"trailer cut", [&](std::string b) { return b.substr(0, b.size() - kTrailer); },
         "truncated or damaged"},
        {"byte added", [](std::string b) { return b + "x"; }, "truncated or damaged"},
        {"text byte changed",
         [&](std::string b) {
             // Flips one bit three bytes before the trailer. Only the checksum can catch this
             // change.
             b[b.size() - kTrailer - 3] ^= 0x20;
             return b;
         },
         "checksum mismatch"},
        {"magic changed",
         [&](std::string b) {
             b[b.size() - kTrailer] = 'X';
             return b;
         },
         "trailer is missing or damaged"},
        {"file count huge",
         [&](std::string b) {
             // Sets one byte inside the trailer to 0x7f, which must be reported as a damaged
             // trailer and not acted upon.
             b[b.size() - kTrailer + 8 + 4 + 3] = '\x7f';
             return b;
         },
         "trailer is damaged"},
        {"payload longer than the program",
         [&](std::string b) {
             b[b.size() - kTrailer + 16 + 7] = '\x01';
             return b;
         },
         "trailer is damaged"},
    };
    for (const Damage& damage : damages)
    {
        const fs::path copy = m_dir / "out/damaged";
        // The same copy path is reused for every case, so the previous copy is removed first.
        fs::remove(copy);
        WriteText(copy, damage.apply(bytes));
        // WriteText leaves no execute bit, so the permissions are set to make the copy runnable.
        fs::permissions(copy, fs::perms::owner_all);
        const ProgramRun run = RunProgram(copy.string(), {"one"});
        // A signal of 0 shows no crash, and empty output shows the carried script never started.
        EXPECT_EQ(run.signal, 0) << damage.name;
        EXPECT_EQ(run.exitCode, 2) << damage.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << damage.name;
        EXPECT_NE(run.err.find(damage.message), std::string::npos) << damage.name << ": " << run.err;
    }
}

TEST(TesseraEmbedHelp, TheHelpDescribesEmbed)
{
    const ProgramRun run = RunProgram(QV_TESSERA, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The help must describe the embed command form and mention TESSERA_OPTIONS.
    EXPECT_NE(run.out.find("embed SCRIPT -o PROGRAM"), std::string::npos);
    EXPECT_NE(run.out.find("TESSERA_OPTIONS"), std::string::npos);
}

} // namespace
