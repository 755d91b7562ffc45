#pragma once
// The script engine object a host creates to compile and run scripts.
//
//   CWebDriver engine;
//   engine.Init(&errors, nullptr, 0);
//   engine.SetSourceFile("demo.tes");
//   if (engine.Compile(false)) engine.Run();      // outcome in StatusText()
//   engine.Execute("Writeln(\"more\");");         // statements against the program
//   engine.Release();
//
// The engine owns the compiler, the compiled program, the main thread's stack
// and the interpreter. Run executes the program on the calling thread (script
// threads are interleaved on it). Its message output is the process-wide sink
// of the error scopes (script::SetMessageSink); the host decides what to show.
// One engine is current per process (Init makes it so).

#include "script/compiler/Compiler.h"
#include "script/compiler/Program.h"
#include "script/vm/BuiltinRegistry.h"
#include "script/vm/Interpreter.h"

#include <memory>
#include <string>

namespace vm {

// Filled by Execute when its statements do not compile.
struct ErrorRecord
{
    int column = 0;
    std::string text;
};

class CWebDriver
{
public:
    // Size of the continue-mode source text buffer.
    static constexpr size_t kSourceTextSize = 2000;
    // Longest source file name kept.
    static constexpr size_t kSourceFileSize = 300;
    // Continue mode compiles "Begin " + statements + " End;": the prefix is not
    // counted in reported columns.
    static constexpr int kExecutePrefixLength = 6;

    CWebDriver();
    ~CWebDriver();
    CWebDriver(const CWebDriver&) = delete;
    CWebDriver& operator=(const CWebDriver&) = delete;

    // 0 on success, 1 on failure. Makes this engine current, creates the
    // compiler and the main stack; "Compiler Initialized." to the message output.
    int Init(ErrorRecord* errors, void* hostWindow, int value);
    void SetSourceFile(const std::string& name);
    // Compiles the source file as a new program. run = false: 1 when it
    // compiled, 0 when not. run = true: also runs it, then the source text in
    // continue mode, then cuts the code back.
    int Compile(bool run);
    // As Compile(false), for a script held in memory instead of a file.
    int CompileText(const std::string& text);
    // Compiles "Begin <statements> End;" against the program and runs it. 1 on
    // success; 0 with "Error: Column N -> text" as status text otherwise.
    int Execute(const std::string& statements);
    // Runs the program; the outcome goes to the status text.
    void Run();
    void Release();

    const std::string& StatusText() const { return m_sStatus; }
    const RunOutcome& LastOutcome() const { return m_outcome; }
    const std::string& SourceText() const { return m_sSource; }
    script::Compiler& Compiler() { return m_compiler; }
    script::Program* Program() { return m_program.get(); }
    // What the built-ins see of the host (text output, command line, redraw).
    BuiltinHost& Host() { return m_host; }
    BuiltinRegistry& Registry() { return m_registry; }
    void SetInstructionBudget(uint64_t n) { m_interpreter.SetInstructionBudget(n); }
    Interpreter& GetInterpreter() { return m_interpreter; }
    // The formatted report of the last failed compile.
    const std::string& CompileErrorText() const { return m_compiler.LastErrorText(); }

    static CWebDriver* Current();

private:
    void RunProgram();
    void CutBack();

    std::string m_sSourceFile;
    std::string m_sSource;
    std::string m_sStatus;
    script::Compiler m_compiler;
    std::unique_ptr<script::Program> m_program;
    uint32_t m_uSavedCodeLength = 0;
    std::unique_ptr<uint8_t[]> m_stack;
    void* m_hostWindow = nullptr;
    ErrorRecord* m_pErrors = nullptr;
    ErrorRecord m_ownErrors;
    BuiltinRegistry m_registry;
    BuiltinHost m_host;
    Interpreter m_interpreter{m_registry, m_host};
    RunOutcome m_outcome;
};

} // namespace vm
