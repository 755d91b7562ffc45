/*
 * Drives compiling and running for one engine. Init makes the engine current and allocates a
 * zero-filled main stack. Compile and CompileText build a program and save its code length. Run
 * hands the program image and the stack to the interpreter and turns the outcome into status text.
 * Execute and Compile(true) compile extra text onto the same program in continue mode, then
 * CutBack truncates the code to the saved length, so each such compile starts from the program as
 * first built. After Release, Run only reports a halt until Init and a compile happen again.
 */
#include "script/vm/CWebDriver.h"

#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"

#include <atomic>
#include <cstdio>
#include <new>

namespace vm {

namespace {

// The process-wide current engine: Init sets it and the destructor clears it.
std::atomic<CWebDriver*> g_current{nullptr};

// "Line #1 (col 9):\n--> Message.\n(error name = ...)\n" gives "Message.";
// a free-text report is its own message.
std::string ReportMessage(const std::string& report)
{
    // Takes the text after "-->" up to the next newline, skipping leading spaces. With no newline
    // after the arrow, the rest of the report is kept.
    size_t at = report.find("-->");
    if (at == std::string::npos)
    {
        return report;
    }
    at += 3;
    while (at < report.size() && report[at] == ' ')
    {
        ++at;
    }
    size_t end = report.find('\n', at);
    return report.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

CWebDriver* CWebDriver::Current()
{
    return g_current.load();
}

CWebDriver::CWebDriver()
{
    RegisterAllBuiltins(m_registry);
    m_host.engine = this;
}

CWebDriver::~CWebDriver()
{
    CWebDriver* self = this;
    // Clears the current engine only if it is still this one. Destroying an engine after another
    // engine's Init leaves the newer one current.
    g_current.compare_exchange_strong(self, nullptr);
}

int CWebDriver::Init(ErrorRecord* errors, void* hostWindow, int)
{
    script::cError err("Init");
    g_current.store(this);
    // With no caller record, errors go to the engine's own record, so after Init Execute always
    // has a record to fill.
    m_pErrors = errors ? errors : &m_ownErrors;
    m_hostWindow = hostWindow;
    m_sSource = "i2 := 10; Begin End;\n";
    // The () zero-fills the stack, and nothrow turns an allocation failure into a null pointer and
    // the 1 returned below.
    m_stack.reset(new (std::nothrow) uint8_t[kMainStackSize]());
    if (!m_stack)
    {
        script::SendEngineMessage("Couldn't allocate stack.");
        return 1;
    }
    script::SendEngineMessage("Compiler Initialized.");
    return 0;
}

void CWebDriver::SetSourceFile(const std::string& name)
{
    m_sSourceFile = name.substr(0, kSourceFileSize);
}

int CWebDriver::Compile(bool run)
{
    script::SendEngineMessage("Starting Compile.");
    m_compiler.SetSourceFile(m_sSourceFile);
    m_program.reset(m_compiler.Compile(script::Compiler::kModeFile, nullptr));
    if (!m_program)
    {
        script::SendEngineMessage("Compile Failed.");
        return 0;
    }
    script::SendEngineMessage("Compile Finished.");
    // The code length of the program as compiled from the file; CutBack returns to it after
    // continue-mode compiles.
    m_uSavedCodeLength = m_program->Image().CodeLength();
    if (!run)
    {
        return 1;
    }
    Run();
    // After the program runs, the held source text is compiled onto it in continue mode and run
    // too. The added code is cut back whether or not that compile succeeded.
    m_compiler.SetSourceText(m_sSource);
    if (m_compiler.Compile(script::Compiler::kModeContinue, m_program.get()))
    {
        Run();
    }
    CutBack();
    return 1;
}

int CWebDriver::CompileText(const std::string& text)
{
    script::SendEngineMessage("Starting Compile.");
    m_program = m_compiler.CompileText(text);
    if (!m_program)
    {
        script::SendEngineMessage("Compile Failed.");
        return 0;
    }
    script::SendEngineMessage("Compile Finished.");
    m_uSavedCodeLength = m_program->Image().CodeLength();
    return 1;
}

int CWebDriver::Execute(const std::string& statements)
{
    if (!m_program)
    {
        m_sStatus = "Error: Column 0 -> No program to run the statements against.";
        return 0;
    }
    script::ResetTokenPosition();
    m_sSource = "Begin " + statements + " End;";
    // The whole text, "Begin " and " End;" included, must stay shorter than kSourceTextSize
    // (2000).
    if (m_sSource.size() >= kSourceTextSize)
    {
        m_sStatus = "Error: Column 0 -> Statements longer than the source text buffer.";
        return 0;
    }
    m_compiler.SetSourceText(m_sSource);
    bool ok = m_compiler.Compile(script::Compiler::kModeContinue, m_program.get()) != nullptr;
    if (ok)
    {
        Run();
    }
    else
    {
        // The column as the error report counts it (from 1), and the message
        // alone, without the report's line and name.
        m_pErrors->column = m_compiler.LastErrorColumn() + 1;
        m_pErrors->text = ReportMessage(m_compiler.LastErrorText());
        char buf[64];
        // The shown column subtracts kExecutePrefixLength. An error at the first statement
        // character, column 6 counted from 0, is stored as 7 and shown as "Column 1".
        std::snprintf(buf, sizeof buf, "Error: Column %d -> ", m_pErrors->column - kExecutePrefixLength);
        m_sStatus = buf + m_pErrors->text;
    }
    // Cutting back after success as well keeps each Execute's code from piling up on the program.
    CutBack();
    return ok ? 1 : 0;
}

void CWebDriver::CutBack()
{
    if (m_program)
    {
        m_program->Image().TruncateCode(m_uSavedCodeLength);
    }
}

void CWebDriver::Run()
{
    // This branch is also taken after Release, which drops both.
    if (!m_program || !m_stack)
    {
        m_sStatus = "Halted. Reason unknown.";
        return;
    }
    script::cError err("main");
    err.MakeSoft();
    m_outcome = m_interpreter.Run(m_program->Image(), m_stack.get(), kMainStackSize);
    switch (m_outcome.status)
    {
    case RunStatus::Ok:
        m_sStatus = "Ok.";
        break;
    case RunStatus::Exit:
        m_sStatus = "Exit... not sure.";
        break;
    // Ok and Exit get fixed texts. Faults also go to the message output, while an ended thread or
    // a spent budget is reported only through the status text.
    case RunStatus::ThreadsActive:
        script::SendEngineMessage("Program was Halted while threads still active.\n  Use WaitforThreads; to "
                                  "keep this from happening.");
        m_sStatus = "Program was Halted while threads still active.";
        break;
    case RunStatus::Fault:
        script::SendEngineMessage("Error @ [CWebDriver::Run()] " + m_outcome.message);
        m_sStatus = m_outcome.message;
        break;
    case RunStatus::ThreadEnded:
    case RunStatus::BudgetSpent:
        m_sStatus = m_outcome.message;
        break;
    }
}

void CWebDriver::Release()
{
    m_stack.reset();
    m_program.reset();
    script::SendEngineMessage("Compiler Released from Memory.");
}

} // namespace vm
