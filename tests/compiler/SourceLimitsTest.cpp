// What the compiler reads and how it says what is wrong with it: script files
// and includes are regular files within kMaxSourceFileSize, the includes open
// at once stay within kMaxOpenIncludeBytes, a NUL byte is an error at its line,
// an error names the include file it arises in, and a full global data area
// is reported as such.
#include "script/compiler/CToken.h"
#include "script/compiler/Compiler.h"
#include "script/compiler/Error.h"
#include "script/compiler/ProgramImage.h"
#include "script/compiler/SourceFile.h"
#include "script/compiler/TokenPosition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace script;

// Each test gets its own directory under the system temp directory. It is made when the fixture is
// built and removed, with all it holds, when the fixture is destroyed; Write puts its files there.
class SourceLimits : public ::testing::Test
{
protected:
    // The process id in the name keeps test processes that run at once from sharing files.
    SourceLimits()
        : m_dir(std::filesystem::temp_directory_path() / ("qv_source_limits_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_dir);
    }
    ~SourceLimits() override
    {
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing, so a
        // leftover file cannot make the destructor throw.
        std::filesystem::remove_all(m_dir, ec);
    }

    // Writes `head` padded with blanks to `size` bytes (or just `head`).
    std::string Write(const std::string& name, const std::string& head, uint64_t size = 0)
    {
        std::string path = (m_dir / name).string();
        std::ofstream out(path, std::ios::binary);
        out << head;
        // With the default size of 0, or any size not above the head's length, only the head is
        // written.
        if (size > head.size())
        {
            // Padding goes out in chunks of at most 1 MiB, so a file of the largest size never
            // needs one string that big. For example, a head of 11 bytes and a size of 2,500,000
            // give 2,499,989 blanks, written as 1,048,576, then 1,048,576, then 402,837.
            std::string blanks(1 << 20, ' ');
            for (uint64_t left = size - head.size(); left > 0;)
            {
                uint64_t n = std::min<uint64_t>(left, blanks.size());
                out.write(blanks.data(), std::streamsize(n));
                left -= n;
            }
        }
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(SourceLimits, ScriptFileIsARegularFileWithinTheLimit)
{
    const std::string limit = std::to_string(kMaxSourceFileSize);
    // The head counts toward the size, so this file is exactly kMaxSourceFileSize bytes and must
    // compile. over.tes is one byte more and must be refused, so the limit includes its own value.
    std::string atLimit = Write("at_limit.tes", "BEGIN END;\n", kMaxSourceFileSize);
    std::string over = Write("over.tes", "BEGIN END;\n", kMaxSourceFileSize + 1);
    struct Case
    {
        std::string path;
        std::string error; // "" = compiles
    } cases[] = {
        {atLimit, ""},
        {over,
         over + " is too large (" + std::to_string(kMaxSourceFileSize + 1) + " bytes, limit " + limit + ")"},
        {m_dir.string(), m_dir.string() + " is a directory"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {(m_dir / "missing.tes").string(), "Couldn't open " + (m_dir / "missing.tes").string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        Compiler compiler;
        compiler.SetEcho(false);
        // A failed compile yields a program that tests false; LastErrorText, lastErrorFile and
        // LastErrorLine then describe the failure.
        auto program = compiler.CompileFile(c.path);
        if (c.error.empty())
        {
            EXPECT_TRUE(program) << compiler.LastErrorText();
            continue;
        }
        EXPECT_FALSE(program);
        EXPECT_EQ(compiler.LastErrorText(), c.error);
        // For a file that cannot be read, the error file is the path exactly as it was passed,
        // even for /dev/zero and for the missing file.
        EXPECT_EQ(compiler.lastErrorFile(), c.path);
        EXPECT_EQ(compiler.LastErrorLine(), 0) << "the error is about the file, not a line of it";
    }
}

TEST_F(SourceLimits, IncludeFilesAreRegularFilesWithinTheLimit)
{
    std::string over = Write("over.inc", "", kMaxSourceFileSize + 1);
    std::filesystem::create_directories(m_dir / "dir.inc");
    struct Case
    {
        std::string name;
        std::string error;
    } cases[] = {
        {"over.inc", over + " is too large (" + std::to_string(kMaxSourceFileSize + 1) + " bytes, limit " +
                         std::to_string(kMaxSourceFileSize) + ")"},
        {"dir.inc", (m_dir / "dir.inc").string() + " is a directory"},
        {"/dev/zero", "/dev/zero is not a regular file"},
        {"missing.inc", "Could not open include file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string main = Write("main.tes", "VAR x : int;\n\ninclude \"" + c.name + "\"\nBEGIN END;\n");
        Compiler compiler;
        compiler.SetEcho(false);
        EXPECT_FALSE(compiler.CompileFile(main));
        EXPECT_EQ(compiler.LastErrorText(), c.error);
        // Reported at the directive, in the including file.
        EXPECT_EQ(compiler.lastErrorFile(), main);
        EXPECT_EQ(compiler.LastErrorLine(), 3);
    }
}

// A file of the largest size that includes itself: four copies fill the bytes
// open includes may take exactly; the fifth is refused long before the depth
// limit (64 copies would hold 1 GiB).
TEST_F(SourceLimits, IncludesOpenAtOnceAreBoundedTogether)
{
    // The assertion keeps the arithmetic below true: four files of the largest size fill the
    // limit, and a fifth would pass it.
    static_assert(kMaxOpenIncludeBytes == 4 * kMaxSourceFileSize);
    std::string self = (m_dir / "self.inc").string();
    // The file includes itself by absolute path and is padded to the largest size, so each
    // InsertFile adds exactly kMaxSourceFileSize to IncludeBytes.
    Write("self.inc", "include \"" + self + "\"\n", kMaxSourceFileSize);

    ResetTokenPosition();
    CToken tok("x");
    // With this error scope in place, a refusal inside InsertFile is thrown as ErrType and caught
    // below.
    cError err("Compile");
    for (int i = 1; i <= 4; ++i)
    {
        tok.InsertFile(self.c_str());
        // No token is read between inserts, so no include ends and the counts add up: after the
        // i-th insert the total is i times the file size.
        EXPECT_EQ(tok.IncludeBytes(), uint64_t(i) * kMaxSourceFileSize);
    }
    EXPECT_EQ(tok.IncludeBytes(), kMaxOpenIncludeBytes);
    try
    {
        // This insert would bring the total to kMaxOpenIncludeBytes + kMaxSourceFileSize, five
        // file sizes, so it must be refused.
        tok.InsertFile(self.c_str());
        FAIL() << "a fifth copy was opened";
    }
    catch (const ErrType& e)
    {
        EXPECT_EQ(e.m_iErr, ERR_FREE_TEXT);
        EXPECT_EQ(std::string(FreeTextMessage()),
                  "Include files open at once would take " +
                      std::to_string(kMaxOpenIncludeBytes + kMaxSourceFileSize) + " bytes (limit " +
                      std::to_string(kMaxOpenIncludeBytes) + ") with " + self);
    }
    // The refused file was not pushed, so the four earlier copies stay open.
    EXPECT_EQ(tok.IncludeDepth(), 4);

    // Through the compiler: the error names the include and its line.
    std::string main = Write("main.tes", "include \"self.inc\"\nBEGIN END;\n");
    Compiler compiler;
    compiler.SetEcho(false);
    EXPECT_FALSE(compiler.CompileFile(main));
    EXPECT_EQ(compiler.lastErrorFile(), self);
    EXPECT_EQ(compiler.LastErrorLine(), 1);
}

TEST_F(SourceLimits, IncludeBytesAreGivenBackWhenAnIncludeEnds)
{
    // "a b\n" is four bytes, the count IncludeBytes reports while this include is open.
    std::string inc = Write("small.inc", "a b\n");
    ResetTokenPosition();
    CToken tok("x y");
    tok.InsertFile(inc.c_str());
    EXPECT_EQ(tok.IncludeBytes(), 4u);
    EXPECT_STREQ(tok.IncludeName(), inc.c_str());
    // These two calls read a and b from the include. The third reaches its end, releases its bytes
    // and name, and goes on with x from the main text.
    tok.GetToken();
    tok.GetToken();
    // The expression gives the text only when the token is a plain name, so a token of another
    // kind fails the comparison.
    EXPECT_STREQ(tok.GetToken()->m_iKind == tNone ? tok.Text() : "", "x");
    EXPECT_EQ(tok.IncludeBytes(), 0u);
    EXPECT_EQ(tok.IncludeName(), nullptr);
}

TEST_F(SourceLimits, ErrorsNameTheFileAndLineTheyAriseIn)
{
    std::string inc = Write("bad.inc", "FUNCTION f(a : int) : int;\nBEGIN\n  return a + ;\nEND;\n");
    std::string inMain = Write("main.tes", "VAR x : int;\ninclude \"bad.inc\"\nBEGIN END;\n");
    std::string afterInc = Write("after.tes", "include \"ok.inc\"\nBEGIN\n  x := ;\nEND;\n");
    Write("ok.inc", "VAR x : int;\n\n\n\n\n");
    struct Case
    {
        std::string main, file;
        int line;
    } cases[] = {
        {inMain, inc, 3},
        {afterInc, afterInc, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.main);
        Compiler compiler;
        compiler.SetEcho(false);
        EXPECT_FALSE(compiler.CompileFile(c.main));
        EXPECT_EQ(compiler.lastErrorFile(), c.file);
        EXPECT_EQ(compiler.LastErrorLine(), c.line);
    }
}

// A NUL byte used to end the text silently: whatever followed was never
// compiled. It is an error at its line, in the main text, an include or a
// text compiled against a program.
TEST_F(SourceLimits, NulByteIsAnErrorAtItsLine)
{
    const std::string nulText = std::string("BEGIN\n  x := 1;\n  ") + '\0' + "y := 2;\nEND;\n";
    {
        Compiler compiler;
        compiler.SetEcho(false);
        EXPECT_FALSE(compiler.CompileText(nulText));
        EXPECT_EQ(compiler.LastErrorText(), kNulByteMessage);
        EXPECT_EQ(compiler.LastErrorLine(), 3);
        EXPECT_EQ(compiler.LastErrorColumn(), 2);
        // Text compiled from a string has no file, so the error file is empty.
        EXPECT_EQ(compiler.lastErrorFile(), "");
    }
    {
        std::string main = Write("nul.tes", nulText);
        Compiler compiler;
        compiler.SetEcho(false);
        EXPECT_FALSE(compiler.CompileFile(main));
        EXPECT_EQ(compiler.LastErrorText(), kNulByteMessage);
        EXPECT_EQ(compiler.lastErrorFile(), main);
        EXPECT_EQ(compiler.LastErrorLine(), 3);
    }
    {
        std::string inc = Write("nul.inc", std::string("VAR a : int;\n\n\n") + '\0' + "\n");
        std::string main = Write("incnul.tes", "\ninclude \"nul.inc\"\nBEGIN END;\n");
        Compiler compiler;
        compiler.SetEcho(false);
        EXPECT_FALSE(compiler.CompileFile(main));
        EXPECT_EQ(compiler.LastErrorText(), kNulByteMessage);
        EXPECT_EQ(compiler.lastErrorFile(), inc);
        EXPECT_EQ(compiler.LastErrorLine(), 4);
    }
    {
        Compiler compiler;
        compiler.SetEcho(false);
        auto program = compiler.CompileText("VAR g : int;\nBEGIN END;");
        ASSERT_TRUE(program);
        // CompileContinue adds text to an existing program. When it fails, the code area keeps its
        // earlier length, so the code for g := 1, which comes before the NUL, is not kept.
        uint32_t before = program->Image().CodeLength();
        EXPECT_FALSE(compiler.CompileContinue(*program, std::string("Begin g := 1; ") + '\0' + " End;"));
        EXPECT_EQ(compiler.LastErrorText(), kNulByteMessage);
        EXPECT_EQ(program->Image().CodeLength(), before);
    }
}

// Filling the global data area used to be reported as "Premature EOF" (string
// constants) or as a system error (variables).
TEST_F(SourceLimits, FullGlobalDataAreaIsReportedAsSuch)
{
    // Every message in these cases starts with this prefix, and the rest names what did not fit.
    const std::string full =
        "The global data area is full (" + std::to_string(ProgramImage::kGlobalAreaSize) + " bytes, ";
    std::string literals = "BEGIN\n";
    for (int i = 0; i < 120; ++i)
    {
        literals += "  Writeln(\"" + std::string(9990, 'a') + "\");\n";
    }
    literals += "END;\n";
    std::string vars = "VAR\n";
    for (int i = 0; i < 4200; ++i)
    {
        vars += "  s" + std::to_string(i) + " : String;\n";
    }
    vars += "BEGIN END;\n";
    // 4,096 Strings fill the area exactly; the automatic variable finds no room.
    std::string autos = "VAR\n";
    for (int i = 0; i < 4096; ++i)
    {
        autos += "  s" + std::to_string(i) + " : String;\n";
    }
    autos += "FUNCTION f(a : int) : int;\nBEGIN return a; END;\nn := 5;\nBEGIN END;\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::string what;
        int line;
    } cases[] = {
        {"string constants", literals, "a string constant of 9992 bytes.", 106},
        {"variables", vars, "variable s4096 of 256 bytes.", 4098},
        {"automatic variable", autos, "variable n of 4 bytes.", 4100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Compiler compiler;
        compiler.SetEcho(false);
        EXPECT_FALSE(compiler.CompileText(c.text));
        const std::string& text = compiler.LastErrorText();
        // rfind from position 0 can only match at the start, so this checks that the text begins
        // with the prefix.
        EXPECT_EQ(text.rfind(full, 0), 0u) << text;
        EXPECT_NE(text.find(c.what), std::string::npos) << text;
        EXPECT_EQ(compiler.LastErrorLine(), c.line);
    }
}

} // namespace
