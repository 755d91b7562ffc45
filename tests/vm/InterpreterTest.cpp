// The machine on hand-assembled programs: instructions, register windows,
// calls, memory checks and the ways a run ends.
#include "VmFixture.h"

#include "script/vm/ScriptMemory.h"

#include <bit>
#include <climits>

namespace vmtest {
namespace {

using vm::RunStatus;

// Reinterprets the float's bits as a uint32_t, so float operands and expected results fit the
// table's uint32_t fields and are compared bit for bit rather than as numbers.
uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// A main block made of a lone op_ret ends with Ok, so returning from the entry point ends the run
// normally instead of running off the code.
TEST_F(VmFixture, EmptyMainBlockIsOneRetAndEndsOk)
{
    Entry();
    Op(Opcode::op_ret);
    EXPECT_EQ(Run().status, RunStatus::Ok);
}

// One table row: the opcode, the two words loaded into D(0) and D(1) before it runs, the word
// expected in D(0) afterwards, and the expected flag.
struct BinaryCase
{
    Opcode op;
    uint32_t d, s;
    uint32_t expect;
    int flag; // -1: the instruction leaves the flag alone
};

class BinaryOpTest : public VmFixture, public ::testing::WithParamInterface<BinaryCase>
{};

// The flag is read through op_jz. D(2) is set to 0 before the jump and to 1 only when the jump is
// not taken. The test relies on op_movr leaving the flag as the tested instruction set it. D(0) is
// then stored at global 0 and D(2) at global 4.
TEST_P(BinaryOpTest, ResultAndFlag)
{
    const BinaryCase& c = GetParam();
    Entry();
    Op(Opcode::op_movr, {D(0), c.d});
    Op(Opcode::op_movr, {D(1), c.s});
    Op(c.op, {D(0), D(1)});
    Op(Opcode::op_movr, {D(2), 0});
    JumpTo(Opcode::op_jz, "noflag");
    Op(Opcode::op_movr, {D(2), 1});
    Label("noflag");
    // Each gmovr/movrir pair writes a register into the global at the given byte offset, which
    // Global() reads back.
    Op(Opcode::op_gmovr, {A(0), 0});
    Op(Opcode::op_movrir, {A(0), D(0)});
    Op(Opcode::op_gmovr, {A(0), 4});
    Op(Opcode::op_movrir, {A(0), D(2)});
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(0), c.expect);
    // Rows with flag -1 skip this check, because global 4 then holds whatever the flag was before
    // the tested instruction.
    if (c.flag >= 0)
    {
        EXPECT_EQ(Global(4), uint32_t(c.flag));
    }
}

// Worked rows: 0x10000 * 0x10000 is 2^32 and wraps to 0. -7 div 2 truncates to -3. INT_MIN div -1
// gives INT_MIN rather than faulting. 0xFFFFFFFF mod 10 is 5, so mod treats its operands as
// unsigned (4294967295 mod 10). cmplt is unsigned (0xFFFFFFFF < 1 is false), while scmplt is
// signed (-1 < 1 is true). orl gives 1 for any nonzero pair. For compare and logic rows the flag
// matches the result.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryOpTest,
    ::testing::Values(
        BinaryCase{Opcode::op_add, 5, 7, 12, -1}, BinaryCase{Opcode::op_sub, 5, 7, uint32_t(-2), -1},
        BinaryCase{Opcode::op_mul, 0x10000, 0x10000, 0, -1},
        BinaryCase{Opcode::op_mul, uint32_t(-3), 4, uint32_t(-12), -1},
        BinaryCase{Opcode::op_div, uint32_t(-7), 2, uint32_t(-3), -1},
        BinaryCase{Opcode::op_div, uint32_t(INT_MIN), uint32_t(-1), uint32_t(INT_MIN), -1},
        BinaryCase{Opcode::op_mod, 7, 3, 1, -1}, BinaryCase{Opcode::op_mod, 0xFFFFFFFF, 10, 5, -1},
        BinaryCase{Opcode::op_cmplt, 0xFFFFFFFF, 1, 0, 0}, BinaryCase{Opcode::op_cmplt, 1, 0xFFFFFFFF, 1, 1},
        BinaryCase{Opcode::op_cmpgt, 0xFFFFFFFF, 1, 1, 1}, BinaryCase{Opcode::op_cmpeq, 3, 3, 1, 1},
        BinaryCase{Opcode::op_scmplt, 0xFFFFFFFF, 1, 1, 1},
        BinaryCase{Opcode::op_scmplt, 1, 0xFFFFFFFF, 0, 0},
        BinaryCase{Opcode::op_scmpgt, 0x80000000, 0x7FFFFFFF, 0, 0},
        BinaryCase{Opcode::op_scmpgt, 0, 0x80000000, 1, 1}, BinaryCase{Opcode::op_cmpneq, 3, 3, 0, 0},
        BinaryCase{Opcode::op_xor, 5, 5, 0, 0}, BinaryCase{Opcode::op_xor, 5, 3, 6, 1},
        BinaryCase{Opcode::op_and, 6, 3, 2, 1}, BinaryCase{Opcode::op_and, 4, 3, 0, 0},
        BinaryCase{Opcode::op_or, 4, 1, 5, 1}, BinaryCase{Opcode::op_orl, 0, 7, 1, 1},
        BinaryCase{Opcode::op_orl, 0, 0, 0, 0}, BinaryCase{Opcode::op_movrr, 1, 9, 9, -1},
        BinaryCase{Opcode::op_fadd, Bits(1.5f), Bits(2.25f), Bits(3.75f), -1},
        BinaryCase{Opcode::op_fsub, Bits(1.5f), Bits(2.25f), Bits(-0.75f), -1},
        BinaryCase{Opcode::op_fmul, Bits(1.5f), Bits(2.0f), Bits(3.0f), -1},
        BinaryCase{Opcode::op_fdiv, Bits(1.0f), Bits(4.0f), Bits(0.25f), -1},
        BinaryCase{Opcode::op_fcmpgt, Bits(2.0f), Bits(1.0f), 1, 1},
        BinaryCase{Opcode::op_fcmpgt, Bits(-2.0f), Bits(1.0f), 0, 0}));

// Expected values: neg turns 5 into -5, not turns 0 into 1, cmpbool turns 42 into 1, and fneg
// flips the sign of 2.5. The immediate forms give 10 + 5 - 20 = -5. The loop stores D(i) at global
// 4 * i.
TEST_F(VmFixture, UnaryInstructions)
{
    Entry();
    Op(Opcode::op_movr, {D(0), 5});
    Op(Opcode::op_neg, {D(0)});
    Op(Opcode::op_movr, {D(1), 0});
    Op(Opcode::op_not, {D(1)});
    Op(Opcode::op_movr, {D(2), 42});
    Op(Opcode::op_cmpbool, {D(2)});
    Op(Opcode::op_movr, {D(3), Bits(2.5f)});
    Op(Opcode::op_fneg, {D(3)});
    Op(Opcode::op_movr, {D(4), 10});
    Op(Opcode::op_addr, {D(4), 5});
    Op(Opcode::op_subr, {D(4), 20});
    for (uint32_t i = 0; i < 5; ++i)
    {
        Op(Opcode::op_gmovr, {A(0), 4 * i});
        Op(Opcode::op_movrir, {A(0), D(i)});
    }
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(0), uint32_t(-5));
    EXPECT_EQ(Global(4), 1u);
    EXPECT_EQ(Global(8), 1u);
    EXPECT_EQ(Global(12), Bits(-2.5f));
    EXPECT_EQ(Global(16), uint32_t(-5));
}

// 3 < 2 is false, so the flag is 0 and jz jumps: D(5) gets 222, never 111.
TEST_F(VmFixture, JzAfterCmpltJumpsExactlyWhenFalse)
{
    Entry();
    Op(Opcode::op_movr, {D(0), 3});
    Op(Opcode::op_movr, {D(1), 2});
    Op(Opcode::op_cmplt, {D(0), D(1)}); // 3 < 2 is false
    JumpTo(Opcode::op_jz, "taken");
    Op(Opcode::op_movr, {D(5), 111});
    JumpTo(Opcode::op_jmp, "end");
    Label("taken");
    Op(Opcode::op_movr, {D(5), 222});
    Label("end");
    Op(Opcode::op_gmovr, {A(0), 0});
    Op(Opcode::op_movrir, {A(0), D(5)});
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(0), 222u);
}

// D(0) gets a value that op_PlusEqual treats as the address of global 8. Two additions of 3 to a
// global starting at 0 give 6.
TEST_F(VmFixture, PlusEqualAddsToTheVariableAtTheAddress)
{
    Entry();
    Op(Opcode::op_gmovr, {D(0), 8});
    Op(Opcode::op_movr, {D(1), 3});
    Op(Opcode::op_PlusEqual, {D(0), D(1)});
    Op(Opcode::op_PlusEqual, {D(0), D(1)});
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(8), 6u);
}

// The byte store, byte load and word store each carry the full 0x12345678 through to global 4. A
// narrowed copy would fail the final comparison.
TEST_F(VmFixture, ByteAndWordVariantsMoveFullWords)
{
    Entry();
    Op(Opcode::op_movr, {D(0), 0x12345678});
    Op(Opcode::op_gmovr, {A(0), 0});
    Op(Opcode::op_movrirb, {A(0), D(0)});
    Op(Opcode::op_gmovrmib, {D(1), 0});
    Op(Opcode::op_gmovr, {A(0), 4});
    Op(Opcode::op_movrirw, {A(0), D(1)});
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(4), 0x12345678u);
}

// TruncateCode(0) drops the previous iteration's program, so each opcode runs in a fresh image.
// The fault message must match exactly.
TEST_F(VmFixture, DivisionAndModuloByZeroStopTheRun)
{
    for (auto [o, message] : {std::pair{Opcode::op_mod, "Error -> Cannot Mod 0."},
                              std::pair{Opcode::op_div, "Error -> Cannot Div 0."}})
    {
        image.TruncateCode(0);
        Entry();
        Op(Opcode::op_movr, {D(0), 7});
        Op(Opcode::op_movr, {D(1), 0});
        Op(o, {D(0), D(1)});
        Op(Opcode::op_ret);
        auto out = Run();
        EXPECT_EQ(out.status, RunStatus::Fault);
        EXPECT_EQ(out.message, message);
    }
}

// Calls: the callee's window starts right above the caller's last written
// register, whether or not the caller wrote one in between.
TEST_F(VmFixture, CalleeWindowSitsDirectlyAboveTheCallersTop)
{
    // f: calls g before writing any register; g writes its D0 and returns.
    JumpTo(Opcode::op_jmp, "main");
    Label("g");
    Op(Opcode::op_movr, {D(0), 77});
    Op(Opcode::op_ret);
    // f calls g without writing any register, so g's window opens above main's top D2, the same
    // place as if main had called g directly.
    Label("f");
    JumpTo(Opcode::op_call, "g");
    Op(Opcode::op_ret);
    Label("main");
    Entry();
    Op(Opcode::op_movr, {D(0), 1});
    Op(Opcode::op_movr, {D(2), 2}); // top = D2
    JumpTo(Opcode::op_call, "f");
    Op(Opcode::op_gmovr, {A(0), 0});
    Op(Opcode::op_movrir, {A(0), D(3)}); // g's D0 is the caller's D3
    // Two calls in a row with nothing written between: same window.
    Op(Opcode::op_movr, {D(5), 0});
    JumpTo(Opcode::op_call, "g"); // writes D6
    JumpTo(Opcode::op_call, "g"); // writes D6 again (top reset by ret)
    Op(Opcode::op_gmovr, {A(0), 4});
    Op(Opcode::op_movrir, {A(0), D(6)});
    Op(Opcode::op_gmovr, {A(0), 8});
    Op(Opcode::op_movrir, {A(0), D(7)});
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(0), 77u);
    EXPECT_EQ(Global(4), 77u);
    // D(7) stays 0: the second call to g opened its window at D6 again, not above the D6 the first
    // call wrote.
    EXPECT_EQ(Global(8), 0u);
}

// f's prologue pushes BP and sets it to SP + 8. That places BP offset 0 on the argument main
// pushed, past the saved BP and the return address, so 21 is read and doubled. The result goes out
// through movrsr and main picks it up with movrrs after addsp drops the argument.
TEST_F(VmFixture, FunctionFrameThroughBP)
{
    // f(x) returns x * 2 using the calling convention's prologue and epilogue.
    JumpTo(Opcode::op_jmp, "main");
    Label("f");
    Op(Opcode::op_pushr, {BP});
    Op(Opcode::op_movrr, {BP, SP});
    Op(Opcode::op_addr, {BP, 8});
    Op(Opcode::op_movrbpi, {D(0), 0});
    Op(Opcode::op_add, {D(0), D(0)});
    Op(Opcode::op_movrsr, {D(0)});
    Op(Opcode::op_popr, {BP});
    Op(Opcode::op_ret);
    Label("main");
    Entry();
    Op(Opcode::op_movr, {D(0), 21});
    Op(Opcode::op_pushr, {D(0)});
    JumpTo(Opcode::op_call, "f");
    Op(Opcode::op_addsp, {4});
    Op(Opcode::op_movrrs, {D(0)});
    Op(Opcode::op_gmovr, {A(0), 0});
    Op(Opcode::op_movrir, {A(0), D(0)});
    Op(Opcode::op_lea_bp, {D(1), 12});
    Op(Opcode::op_gmovr, {A(0), 4});
    Op(Opcode::op_movrir, {A(0), D(1)});
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(0), 42u);
    EXPECT_EQ(Global(4), 12u); // BP is back to 0 in the main block
}

// One fault scenario. name labels the test instance, build writes the program into the fixture,
// and messageStart must be a prefix of the fault message.
struct FaultCase
{
    const char* name;
    void (*build)(VmFixture&);
    const char* messageStart;
};

// Test names already say which case failed; print just that name.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// The using declarations make the fixture's builders public, so the build lambdas can reach them
// through a cast to FaultTest.
class FaultTest : public VmFixture, public ::testing::WithParamInterface<FaultCase>
{
public:
    using VmFixture::Entry;
    using VmFixture::JumpTo;
    using VmFixture::Label;
    using VmFixture::Op;
    using VmFixture::w;
};

// The budget of ten million instructions lets the endless cases reach their fault before the
// budget ends the run. rfind(prefix, 0) == 0 checks that the message starts with the prefix.
TEST_P(FaultTest, StopsWithAClearMessage)
{
    GetParam().build(*this);
    auto out = Run(10'000'000);
    EXPECT_EQ(out.status, RunStatus::Fault) << out.message;
    EXPECT_EQ(out.message.rfind(GetParam().messageStart, 0), 0u) << out.message;
}

// Casts the VmFixture& parameter to FaultTest& so Op is reachable through FaultTest's public using
// declaration.
#define FIXTURE_OP(f, ...) static_cast<FaultTest&>(f).Op(__VA_ARGS__)

INSTANTIATE_TEST_SUITE_P(
    Table, FaultTest,
    ::testing::Values(FaultCase{"NullRead",
                                [](VmFixture& f) {
                                    FIXTURE_OP(f, Opcode::op_movrmi, {D(0), 0});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Memory fault: reading 4 bytes at 0x00000000 outside"},
                      FaultCase{"WriteIntoCode",
                                [](VmFixture& f) {
                                    // The store targets the first address of the code area, which
                                    // is read-only.
                                    FIXTURE_OP(f, Opcode::op_movr, {A(0), vm::ScriptMemory::kCodeBase});
                                    FIXTURE_OP(f, Opcode::op_movrir, {A(0), D(0)});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Memory fault: writing 4 bytes at 0x01000000 in the read-only code area"},
                      FaultCase{"CopyPastGlobals",
                                [](VmFixture& f) {
                                    // The 4096-byte copy involves global offset 0xFFF00, and the
                                    // message must name the copy size.
                                    FIXTURE_OP(f, Opcode::op_gmovr, {D(0), 0xFFF00});
                                    FIXTURE_OP(f, Opcode::op_gmovr, {D(1), 0});
                                    FIXTURE_OP(f, Opcode::op_QuickCopy, {D(0), D(1), 0x1000});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Memory fault: copying to 4096 bytes"},
                      FaultCase{"EndlessPushes",
                                [](VmFixture& f) {
                                    // The jump back to 0 repeats the push until the stack has no
                                    // room.
                                    FIXTURE_OP(f, Opcode::op_pushr, {D(0)});
                                    FIXTURE_OP(f, Opcode::op_jmp, {0});
                                },
                                "Stack overflow"},
                      FaultCase{"EndlessRecursion", [](VmFixture& f) { FIXTURE_OP(f, Opcode::op_call, {0}); },
                                "Call depth above 1000"},
                      FaultCase{"RegisterBeyondBank",
                                [](VmFixture& f) {
                                    FIXTURE_OP(f, Opcode::op_movr, {D(1000), 1});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Register D1000 lies outside its bank"},
                      FaultCase{"FoldedOperandBeyondBank",
                                [](VmFixture& f) {
                                    // gmovrmi; movr; add run as one fused handler.
                                    FIXTURE_OP(f, Opcode::op_gmovrmi, {D(0), 0});
                                    // The operand beyond the bank must give the same fault when
                                    // these instructions run fused as when they run plain.
                                    FIXTURE_OP(f, Opcode::op_movr, {D(1000), 1});
                                    FIXTURE_OP(f, Opcode::op_add, {D(0), D(1000)});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Register D1000 lies outside its bank"},
                      FaultCase{"FoldedLocalOutsideTheStack",
                                [](VmFixture& f) {
                                    // The huge BP offset makes the folded read land at 0x40000000,
                                    // outside any mapped area.
                                    FIXTURE_OP(f, Opcode::op_movrbpi, {D(0), 0x40000000});
                                    FIXTURE_OP(f, Opcode::op_movrbpi, {D(1), 0});
                                    FIXTURE_OP(f, Opcode::op_sub, {D(0), D(1)});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Memory fault: reading 4 bytes at 0x40000000"},
                      FaultCase{"WindowPushedPastBank",
                                [](VmFixture& f) {
                                    // Each call opens its window above a written register.
                                    FIXTURE_OP(f, Opcode::op_movr, {A(5), 1});
                                    // The call targets offset 0, so it calls itself. Each new
                                    // window opens above the written A5, and the windows climb
                                    // until A5 leaves its bank.
                                    FIXTURE_OP(f, Opcode::op_call, {0});
                                },
                                "Register A5 lies outside its bank"},
                      FaultCase{"JumpOutsideCode",
                                [](VmFixture& f) { FIXTURE_OP(f, Opcode::op_jmp, {0x4000}); },
                                "Jump to an address outside the code"},
                      FaultCase{"ReturnToGarbage",
                                [](VmFixture& f) {
                                    // The callee at offset 12 overwrites the stored return address
                                    // through SP with 12345, so the final ret jumps to 12345,
                                    // which is 0x3039.
                                    FIXTURE_OP(f, Opcode::op_call, {12});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                    FIXTURE_OP(f, Opcode::op_movr, {D(0), 12345}); // at offset 12
                                    FIXTURE_OP(f, Opcode::op_movrir, {SP, D(0)});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Return to 0x00003039"},
                      FaultCase{"RunsOffTheEnd",
                                [](VmFixture& f) {
                                    // With no ret, execution continues past the last instruction.
                                    FIXTURE_OP(f, Opcode::op_movr, {D(0), 1});
                                },
                                "The program ran past the end of its code"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VmFixture, UnknownAndReservedOpcodesEndWithSoftExit)
{
    // 99 and 52 are not instructions, and op_cmple is reserved. Each program is the opcode word
    // followed by two zero operand words. The run ends as ThreadEnded rather than Fault, and the
    // message also reaches the messages sink, which is cleared for each case.
    for (uint32_t word : {99u, uint32_t(Opcode::op_cmple), 52u})
    {
        image.TruncateCode(0);
        messages.clear();
        Entry();
        w.Word(word);
        w.Word(0);
        w.Word(0);
        auto out = Run();
        EXPECT_EQ(out.status, RunStatus::ThreadEnded);
        EXPECT_EQ(out.message, "SoftExit: Unknown Opcode");
        EXPECT_EQ(messages, "SoftExit: Unknown Opcode");
    }
}

// The jump loops forever, and the budget of 100,000 instructions ends the run with BudgetSpent
// rather than a fault.
TEST_F(VmFixture, InstructionBudgetStopsAnEndlessLoop)
{
    Entry();
    Op(Opcode::op_jmp, {0});
    auto out = Run(100'000);
    EXPECT_EQ(out.status, RunStatus::BudgetSpent);
}

// Each run adds 1 to global 0, so 2 after two runs shows that globals are not reset between calls
// to Run.
TEST_F(VmFixture, GlobalsKeepTheirValuesFromRunToRun)
{
    Entry();
    Op(Opcode::op_gmovr, {D(0), 0});
    Op(Opcode::op_movr, {D(1), 1});
    Op(Opcode::op_PlusEqual, {D(0), D(1)});
    Op(Opcode::op_ret);
    Run();
    Run();
    EXPECT_EQ(Global(0), 2u);
}

} // namespace
} // namespace vmtest
