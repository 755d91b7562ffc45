#pragma once
// The compile driver: turns a whole script into a Program (mode 0, "file"), or
// compiles a short text against an existing program (mode 1, "continue"),
// which is how statements given at run time are run.
//
// Failures are raised through the error scope "Compile"; Compile then answers
// no program, and LastErrorText() holds the formatted report of the last
// error (what the host shows), lastErrorFile() and LastErrorLine() where it is.
//
// The source file and every include are regular files of at most
// kMaxSourceFileSize bytes (SourceFile.h); a NUL byte in a text is an error at
// its line. Running out of memory is not a compile error: std::bad_alloc
// travels on to the host.

#include "script/compiler/Program.h"
#include "script/compiler/SourceFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace script {

class Compiler
{
public:
    // The global initializer: code of top-level initial values, run first by
    // the main block. 102,400 bytes, the buffer the engine reserves for it.
    static constexpr uint32_t kGlobalInitializerSize = 102400;

    enum Mode
    {
        kModeFile = 0,
        kModeContinue = 1,
    };

    // Mode 0 reads this file.
    void SetSourceFile(const std::string& path) { m_sSourceFile = path; }
    const std::string& SourceFile() const { return m_sSourceFile; }
    // Mode 1 compiles this text (and setSourceTextForFile makes mode 0 compile
    // a text instead of a file, for hosts that hold the script in memory).
    void SetSourceText(const std::string& text) { m_sSourceText = text; }
    const std::string& SourceText() const { return m_sSourceText; }

    // Where the source file and its includes are read (SourceFile.h); unset:
    // the disk, an include beside the source file first. The reader must
    // outlive the compiles that use it.
    void SetSourceReader(SourceReader reader) { m_reader = std::move(reader); }

    // Echo the source to the message output before compiling (on by default).
    void SetEcho(bool on) { m_bEcho = on; }
    // Send the diagnostic code listing to the message output.
    void SetListing(bool on) { m_bListing = on; }

    // Compile(mode, program): mode 0 builds a new program from the source file
    // (the caller owns it); mode 1 adds the source text to `program` and
    // answers it. Null on failure.
    Program* Compile(int mode, Program* program);

    // Conveniences over Compile.
    std::unique_ptr<Program> CompileFile(const std::string& path);
    std::unique_ptr<Program> CompileText(const std::string& text);
    bool CompileContinue(Program& program, const std::string& text);

    int LastError() const { return m_iLastError; }
    const std::string& LastErrorText() const { return m_sLastErrorText; }
    int LastErrorLine() const { return m_iLastErrorLine; }
    int LastErrorColumn() const { return m_iLastErrorColumn; }
    // The file the last error arose in: an include file's name as opened, the
    // source file, or "" for a source text. The line is 0 when the error is
    // about the file itself (it is a directory, too large ...).
    const std::string& lastErrorFile() const { return m_sLastErrorFile; }

private:
    Program* CompileSource(int mode, Program* program, const std::string& source, const std::string& baseDir);

    std::string m_sSourceFile;
    std::string m_sSourceText;
    SourceReader m_reader;
    bool m_bEcho = true;
    bool m_bListing = false;
    bool m_bTextAsFile = false;
    int m_iLastError = 0;
    std::string m_sLastErrorText;
    int m_iLastErrorLine = 0;
    int m_iLastErrorColumn = 0;
    std::string m_sLastErrorFile;
};

} // namespace script
