// The engine object: Init, Compile, Run, Execute and Release with their
// status texts and messages, on small scripts written by the tests.
#include "script/compiler/Error.h"
#include "script/vm/CWebDriver.h"
#include "script/vm/DecodedCode.h"
#include "script/vm/ThreadSettings.h"
#include "RunBothWays.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The fixture routes the compiler's message sink and the host's text output into strings, and
// gives each process its own source file path. The destructor clears the sink, removes the file
// and resets the thread maximum, which is set through a free function rather than on the engine.
class EngineTest : public ::testing::Test
{
protected:
    EngineTest()
    {
        // Each message gets a trailing newline, so tests can search the log for whole texts.
        script::SetMessageSink([this](std::string_view s) {
            messages += s;
            messages += '\n';
        });
        engine.Host().text = [this](std::string_view s) { text += s; };
        path = "/tmp/qv_engine_test_" + std::to_string(getpid()) + ".tes";
    }
    ~EngineTest() override
    {
        script::SetMessageSink(nullptr);
        std::remove(path.c_str());
        vm::SetMaxThreads(vm::kDefaultMaxThreads);
    }

    // Writes the source to the per-process file, points the engine at it and compiles; with run
    // set, it also runs the program. The tests treat a return of 1 as success.
    int Compile(const std::string& source, bool run = false)
    {
        std::ofstream(path) << source;
        engine.SetSourceFile(path);
        return engine.Compile(run);
    }

    vm::CWebDriver engine;
    vm::ErrorRecord errors;
    std::string path;
    std::string text;
    std::string messages;
};

TEST_F(EngineTest, InitCompileRunRelease)
{
    ASSERT_EQ(engine.Init(&errors, nullptr, 0), 0);
    // Right after Init, the engine already holds a small default source text.
    EXPECT_EQ(engine.SourceText(), "i2 := 10; Begin End;\n");
    ASSERT_EQ(Compile("Begin Writeln(\"hi\"); End;"), 1);
    engine.Run();
    EXPECT_EQ(engine.StatusText(), "Ok.");
    EXPECT_EQ(text, "hi\n");
    engine.Release();
    // The log must show every stage from Init to Release.
    for (const char* m : {"Compiler Initialized.", "Starting Compile.", "Compile Finished.",
                          "Compiler Released from Memory."})
    {
        EXPECT_NE(messages.find(m), std::string::npos) << m;
    }
}

TEST_F(EngineTest, MissingSourceFileFailsTheCompile)
{
    engine.Init(&errors, nullptr, 0);
    engine.SetSourceFile("/nonexistent/dir/none.tes");
    EXPECT_EQ(engine.Compile(false), 0);
    EXPECT_NE(messages.find("Compile Failed."), std::string::npos);
}

TEST_F(EngineTest, GlobalsKeepTheirValuesFromRunToRun)
{
    engine.Init(&errors, nullptr, 0);
    // Globals start at zero and keep their values between runs, so two runs print n=1 and then
    // n=2.
    ASSERT_EQ(Compile("var n : Integer; Begin n := n + 1; Writeln(\"n=\" + n); End;"), 1);
    engine.Run();
    engine.Run();
    EXPECT_EQ(text, "n=1\nn=2\n");
}

TEST_F(EngineTest, CompileWithRunAlsoRunsTheSourceTextAndCutsBack)
{
    engine.Init(&errors, nullptr, 0);
    ASSERT_EQ(Compile("Begin Writeln(\"main\"); End;", true), 1);
    EXPECT_EQ(text, "main\n");
    EXPECT_EQ(engine.StatusText(), "Ok.");
    // Execute compiles extra statements onto the program and then cuts the code back, so the code
    // length is the same afterwards.
    uint32_t length = engine.Program()->Image().CodeLength();
    EXPECT_EQ(engine.Execute("Writeln(\"more\");"), 1);
    EXPECT_EQ(engine.Program()->Image().CodeLength(), length);
}

TEST_F(EngineTest, ExecuteRunsStatementsAgainstTheProgram)
{
    engine.Init(&errors, nullptr, 0);
    ASSERT_EQ(Compile("var g : Integer; Begin g := 41; End;"), 1);
    engine.Run();
    uint32_t length = engine.Program()->Image().CodeLength();
    // The statements see the value the earlier Run left, g=41, and add 1 to it.
    EXPECT_EQ(engine.Execute("g := g + 1; Writeln(\"g=\" + g);"), 1);
    EXPECT_EQ(engine.StatusText(), "Ok.");
    EXPECT_EQ(text, "g=42\n");
    EXPECT_EQ(engine.Program()->Image().CodeLength(), length);
}

TEST_F(EngineTest, ExecuteReportsTheColumnWithoutThePrefix)
{
    engine.Init(&errors, nullptr, 0);
    ASSERT_EQ(Compile("Begin End;"), 1);
    uint32_t length = engine.Program()->Image().CodeLength();
    // Execute wraps the statements behind a prefix of kExecutePrefixLength characters. The status
    // text reports column 3, the # in ab#;, while errors.column still includes the prefix.
    EXPECT_EQ(engine.Execute("ab#;"), 0);
    EXPECT_EQ(engine.StatusText(), "Error: Column 3 -> Couldn't resolve input stream (i.e. bad token).");
    EXPECT_EQ(errors.column - vm::CWebDriver::kExecutePrefixLength, 3);
    EXPECT_EQ(engine.Program()->Image().CodeLength(), length);
}

struct StatusCase
{
    const char* source;
    const char* status;
    const char* message; // expected somewhere in the message output
};

class EngineStatusTest : public EngineTest, public ::testing::WithParamInterface<StatusCase>
{};

// Each case compiles, runs once, and checks both the status text and that the expected message
// appears somewhere in the log.
TEST_P(EngineStatusTest, RunOutcome)
{
    engine.Init(&errors, nullptr, 0);
    ASSERT_EQ(Compile(GetParam().source), 1) << engine.CompileErrorText();
    engine.Run();
    EXPECT_EQ(engine.StatusText(), GetParam().status);
    EXPECT_NE(messages.find(GetParam().message), std::string::npos) << messages;
}

// A thread still spinning when the main program ends halts the program with a hint to wait for
// threads. FatalError gives the Exit status, and mod by zero gives an error status.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineStatusTest,
    ::testing::Values(StatusCase{"Begin End;", "Ok.", "Compile Finished."},
                      StatusCase{"Begin FatalError(\"stop here\"); End;", "Exit... not sure.", "stop here"},
                      StatusCase{"thread spin; begin repeat until; end; Begin spin(); End;",
                                 "Program was Halted while threads still active.",
                                 "Program was Halted while threads still active.\n  Use WaitforThreads; to "
                                 "keep this from happening."},
                      StatusCase{"var a, b : Integer; Begin a := 1; b := 0; a := a mod b; End;",
                                 "Error -> Cannot Mod 0.", "Error -> Cannot Mod 0."},
                      StatusCase{"Begin StopScript(); End;", "Script Halted.", "Script Halted."}));

// KillSubProcesses sets the kill request on slots 1 through kLastKilledSlot, leaving slot 0 and
// the slot after the last alone.
TEST_F(EngineTest, KillSubProcessesFlagsSlotsOneToNineteen)
{
    engine.Init(&errors, nullptr, 0);
    ASSERT_EQ(Compile("Begin KillSubProcesses(); End;"), 1);
    engine.Run();
    EXPECT_EQ(engine.StatusText(), "Ok.");
    EXPECT_EQ(engine.GetInterpreter().Slot(0).killRequest.load(), 0);
    static_assert(vm::kLastKilledSlot == 19);
    for (int i = 1; i <= vm::kLastKilledSlot; ++i)
    {
        EXPECT_EQ(engine.GetInterpreter().Slot(i).killRequest.load(), 1) << i;
    }
    EXPECT_EQ(engine.GetInterpreter().Slot(vm::kLastKilledSlot + 1).killRequest.load(), 0);
}

} // namespace

namespace {

// Fused sequences count as all their instructions: threads interleave exactly
// as they do with every instruction on its own handler.
TEST(FusionTest, ThreadInterleavingIsTheSameWithAndWithoutFusion)
{
    // Two counter threads and the main loop all update s, with fib(6) adding recursive calls. Each
    // change of running thread appends the thread's name to trace, so the output records the
    // interleaving.
    const char* source = R"(
var i, s, turn, acc : Integer;
    trace : String;
procedure fib(n : Integer);
begin
  if n < 2 then acc := acc + n; else begin fib(n - 1); fib(n - 2); end
end;
thread counter(name : Integer);
var k : Integer;
begin
  for k := 1 to 300 do
  begin
    s := s + k;
    if k mod 50 == 0 then fib(6);
    if ThreadNumber() <> turn then begin trace := trace + name; turn := ThreadNumber(); end
  end
end;
Begin
  trace := "";
  counter(1);
  counter(2);
  for i := -250 to 250 do s := s + i;
  repeat Yield(); until ThreadsActive() == 0;
  Writeln(trace + " " + s + " " + acc);
End;
)";
    std::string outputs[2];
    std::set<vm::Handler> used;
    ASSERT_NO_FATAL_FAILURE(vmtest::RunBothWays(source, outputs, used));
    EXPECT_GT(outputs[0].size(), 12u) << outputs[0]; // the threads took turns several times
}

// The signed comparisons inside fused sequences (FOR step and test on a
// global counter, compare with a constant on a global and on a local) give
// the results the plain instructions give.
TEST(FusionTest, SignedComparisonsAreTheSameFusedAndPlain)
{
    // i runs from -5 to 5. n < -1 holds for -5..-2, four times, and k < -2 holds for -5..-3, three
    // times. i ends at 6 after the loop, hence "4 3 6".
    const char* source = R"(
var i, n, below, trace : Integer;
procedure Count(k : Integer);
begin
  if k < -2 then below := below + 1;
end;
Begin
  trace := 0;
  below := 0;
  for i := -5 to 5 do
  begin
    n := i;
    trace := trace + (n < -1);
    Count(i);
  end
  Writeln(trace + " " + below + " " + i);
End;
)";
    std::string outputs[2];
    std::set<vm::Handler> used;
    ASSERT_NO_FATAL_FAILURE(vmtest::RunBothWays(source, outputs, used));
    // The named fused handlers must be among those used, so the fused run really exercises each
    // signed comparison.
    vmtest::ExpectChosen(used, {vm::kFuseForStepSigned, vm::kFuseGlobalAboveJzSigned, vm::kFuseImmScmplt,
                                vm::kFuseLocalImmScmpltJz, vm::kFuseGlobalImmScmplt});
    EXPECT_EQ(outputs[0], "4 3 6\n") << "plain";
    EXPECT_EQ(outputs[1], "4 3 6\n") << "fused";
}

} // namespace

// A thread start that can never get a slot (maximum 0, or a negative value
// counted as 0) used to retry for ever with blocking on. The instruction
// budget stands in for the deadline: without the fix the run spends it.
TEST(EngineThreads, StartWithMaximumZeroEndsTheRunOrYieldsZero)
{
    // With blocking on, a maximum of 0 or below ends the run with a fault before the worker writes
    // anything. With blocking off, the thread call yields 0 and the main program prints r=0.
    struct Case
    {
        int maximum;
        bool blocking;
        bool ends;
    } cases[] = {{0, true, true}, {-5, true, true}, {0, false, false}, {-1, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.maximum) + (c.blocking ? " blocking" : " not blocking"));
        vm::CWebDriver engine;
        std::string text;
        engine.Host().text = [&](std::string_view s) { text += s; };
        ASSERT_EQ(engine.Init(nullptr, nullptr, 0), 0);
        ASSERT_EQ(1,
                  engine.CompileText(
                      "var r : Integer;\n"
                      "thread worker(n : Integer) : Integer;\nbegin\n  Writeln(\"worker\");\nend;\n"
                      "Begin\n  SetThreadBlocking(" +
                      std::to_string(c.blocking ? 1 : 0) + ");\n  SetMaxThreads(" +
                      std::to_string(c.maximum) + ");\n  r := worker(1);\n  Writeln(\"r=\" + r);\nEnd;\n"));
        // The budget bounds the run, so a thread start that keeps retrying ends instead of running
        // on indefinitely.
        engine.SetInstructionBudget(1000000);
        engine.Run();
        // The script changed the thread maximum and blocking through settings that outlive this
        // engine, so both are reset before the next case.
        vm::SetMaxThreads(vm::kDefaultMaxThreads);
        vm::SetThreadBlocking(true);
        const vm::RunOutcome& outcome = engine.LastOutcome();
        if (c.ends)
        {
            EXPECT_EQ(outcome.status, vm::RunStatus::Fault);
            EXPECT_NE(outcome.message.find("the maximum number of script threads is 0"), std::string::npos)
                << outcome.message;
            EXPECT_EQ(text, "");
        }
        else
        {
            EXPECT_EQ(outcome.status, vm::RunStatus::Ok) << outcome.message;
            EXPECT_EQ(text, "r=0\n");
        }
        engine.Release();
    }
}
