// The machine on hand-assembled programs: instructions, register windows,
// calls, memory checks and the ways a run ends.
#include "VmFixture.h"

#include "script/vm/ScriptMemory.h"

#include <bit>
#include <climits>

namespace vmtest {
namespace {

using vm::RunStatus;

uint32_t bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

TEST_F(VmFixture, EmptyMainBlockIsOneRetAndEndsOk)
{
    entry();
    op(Opcode::op_ret);
    EXPECT_EQ(run().status, RunStatus::Ok);
}

struct BinaryCase
{
    Opcode op;
    uint32_t d, s;
    uint32_t expect;
    int flag; // -1: the instruction leaves the flag alone
};

class BinaryOpTest : public VmFixture, public ::testing::WithParamInterface<BinaryCase>
{};

TEST_P(BinaryOpTest, ResultAndFlag)
{
    const BinaryCase& c = GetParam();
    entry();
    op(Opcode::op_movr, {D(0), c.d});
    op(Opcode::op_movr, {D(1), c.s});
    op(c.op, {D(0), D(1)});
    op(Opcode::op_movr, {D(2), 0});
    jumpTo(Opcode::op_jz, "noflag");
    op(Opcode::op_movr, {D(2), 1});
    label("noflag");
    op(Opcode::op_gmovr, {A(0), 0});
    op(Opcode::op_movrir, {A(0), D(0)});
    op(Opcode::op_gmovr, {A(0), 4});
    op(Opcode::op_movrir, {A(0), D(2)});
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(0), c.expect);
    if (c.flag >= 0)
    {
        EXPECT_EQ(global(4), uint32_t(c.flag));
    }
}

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
        BinaryCase{Opcode::op_cmpneq, 3, 3, 0, 0}, BinaryCase{Opcode::op_xor, 5, 5, 0, 0},
        BinaryCase{Opcode::op_xor, 5, 3, 6, 1}, BinaryCase{Opcode::op_and, 6, 3, 2, 1},
        BinaryCase{Opcode::op_and, 4, 3, 0, 0}, BinaryCase{Opcode::op_or, 4, 1, 5, 1},
        BinaryCase{Opcode::op_orl, 0, 7, 1, 1}, BinaryCase{Opcode::op_orl, 0, 0, 0, 0},
        BinaryCase{Opcode::op_movrr, 1, 9, 9, -1},
        BinaryCase{Opcode::op_fadd, bits(1.5f), bits(2.25f), bits(3.75f), -1},
        BinaryCase{Opcode::op_fsub, bits(1.5f), bits(2.25f), bits(-0.75f), -1},
        BinaryCase{Opcode::op_fmul, bits(1.5f), bits(2.0f), bits(3.0f), -1},
        BinaryCase{Opcode::op_fdiv, bits(1.0f), bits(4.0f), bits(0.25f), -1},
        BinaryCase{Opcode::op_fcmpgt, bits(2.0f), bits(1.0f), 1, 1},
        BinaryCase{Opcode::op_fcmpgt, bits(-2.0f), bits(1.0f), 0, 0}));

TEST_F(VmFixture, UnaryInstructions)
{
    entry();
    op(Opcode::op_movr, {D(0), 5});
    op(Opcode::op_neg, {D(0)});
    op(Opcode::op_movr, {D(1), 0});
    op(Opcode::op_not, {D(1)});
    op(Opcode::op_movr, {D(2), 42});
    op(Opcode::op_cmpbool, {D(2)});
    op(Opcode::op_movr, {D(3), bits(2.5f)});
    op(Opcode::op_fneg, {D(3)});
    op(Opcode::op_movr, {D(4), 10});
    op(Opcode::op_addr, {D(4), 5});
    op(Opcode::op_subr, {D(4), 20});
    for (uint32_t i = 0; i < 5; ++i)
    {
        op(Opcode::op_gmovr, {A(0), 4 * i});
        op(Opcode::op_movrir, {A(0), D(i)});
    }
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(0), uint32_t(-5));
    EXPECT_EQ(global(4), 1u);
    EXPECT_EQ(global(8), 1u);
    EXPECT_EQ(global(12), bits(-2.5f));
    EXPECT_EQ(global(16), uint32_t(-5));
}

TEST_F(VmFixture, JzAfterCmpltJumpsExactlyWhenFalse)
{
    entry();
    op(Opcode::op_movr, {D(0), 3});
    op(Opcode::op_movr, {D(1), 2});
    op(Opcode::op_cmplt, {D(0), D(1)}); // 3 < 2 is false
    jumpTo(Opcode::op_jz, "taken");
    op(Opcode::op_movr, {D(5), 111});
    jumpTo(Opcode::op_jmp, "end");
    label("taken");
    op(Opcode::op_movr, {D(5), 222});
    label("end");
    op(Opcode::op_gmovr, {A(0), 0});
    op(Opcode::op_movrir, {A(0), D(5)});
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(0), 222u);
}

TEST_F(VmFixture, PlusEqualAddsToTheVariableAtTheAddress)
{
    entry();
    op(Opcode::op_gmovr, {D(0), 8});
    op(Opcode::op_movr, {D(1), 3});
    op(Opcode::op_PlusEqual, {D(0), D(1)});
    op(Opcode::op_PlusEqual, {D(0), D(1)});
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(8), 6u);
}

TEST_F(VmFixture, ByteAndWordVariantsMoveFullWords)
{
    entry();
    op(Opcode::op_movr, {D(0), 0x12345678});
    op(Opcode::op_gmovr, {A(0), 0});
    op(Opcode::op_movrirb, {A(0), D(0)});
    op(Opcode::op_gmovrmib, {D(1), 0});
    op(Opcode::op_gmovr, {A(0), 4});
    op(Opcode::op_movrirw, {A(0), D(1)});
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(4), 0x12345678u);
}

TEST_F(VmFixture, DivisionAndModuloByZeroStopTheRun)
{
    for (auto [o, message] : {std::pair{Opcode::op_mod, "Error -> Cannot Mod 0."},
                              std::pair{Opcode::op_div, "Error -> Cannot Div 0."}})
    {
        image.truncateCode(0);
        entry();
        op(Opcode::op_movr, {D(0), 7});
        op(Opcode::op_movr, {D(1), 0});
        op(o, {D(0), D(1)});
        op(Opcode::op_ret);
        auto out = run();
        EXPECT_EQ(out.status, RunStatus::Fault);
        EXPECT_EQ(out.message, message);
    }
}

// Calls: the callee's window starts right above the caller's last written
// register, whether or not the caller wrote one in between.
TEST_F(VmFixture, CalleeWindowSitsDirectlyAboveTheCallersTop)
{
    // f: calls g before writing any register; g writes its D0 and returns.
    jumpTo(Opcode::op_jmp, "main");
    label("g");
    op(Opcode::op_movr, {D(0), 77});
    op(Opcode::op_ret);
    label("f");
    jumpTo(Opcode::op_call, "g");
    op(Opcode::op_ret);
    label("main");
    entry();
    op(Opcode::op_movr, {D(0), 1});
    op(Opcode::op_movr, {D(2), 2}); // top = D2
    jumpTo(Opcode::op_call, "f");
    op(Opcode::op_gmovr, {A(0), 0});
    op(Opcode::op_movrir, {A(0), D(3)}); // g's D0 is the caller's D3
    // Two calls in a row with nothing written between: same window.
    op(Opcode::op_movr, {D(5), 0});
    jumpTo(Opcode::op_call, "g"); // writes D6
    jumpTo(Opcode::op_call, "g"); // writes D6 again (top reset by ret)
    op(Opcode::op_gmovr, {A(0), 4});
    op(Opcode::op_movrir, {A(0), D(6)});
    op(Opcode::op_gmovr, {A(0), 8});
    op(Opcode::op_movrir, {A(0), D(7)});
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(0), 77u);
    EXPECT_EQ(global(4), 77u);
    EXPECT_EQ(global(8), 0u);
}

TEST_F(VmFixture, FunctionFrameThroughBP)
{
    // f(x) returns x * 2 using the calling convention's prologue and epilogue.
    jumpTo(Opcode::op_jmp, "main");
    label("f");
    op(Opcode::op_pushr, {BP});
    op(Opcode::op_movrr, {BP, SP});
    op(Opcode::op_addr, {BP, 8});
    op(Opcode::op_movrbpi, {D(0), 0});
    op(Opcode::op_add, {D(0), D(0)});
    op(Opcode::op_movrsr, {D(0)});
    op(Opcode::op_popr, {BP});
    op(Opcode::op_ret);
    label("main");
    entry();
    op(Opcode::op_movr, {D(0), 21});
    op(Opcode::op_pushr, {D(0)});
    jumpTo(Opcode::op_call, "f");
    op(Opcode::op_addsp, {4});
    op(Opcode::op_movrrs, {D(0)});
    op(Opcode::op_gmovr, {A(0), 0});
    op(Opcode::op_movrir, {A(0), D(0)});
    op(Opcode::op_lea_bp, {D(1), 12});
    op(Opcode::op_gmovr, {A(0), 4});
    op(Opcode::op_movrir, {A(0), D(1)});
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(0), 42u);
    EXPECT_EQ(global(4), 12u); // BP is back to 0 in the main block
}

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

class FaultTest : public VmFixture, public ::testing::WithParamInterface<FaultCase>
{
public:
    using VmFixture::entry;
    using VmFixture::jumpTo;
    using VmFixture::label;
    using VmFixture::op;
    using VmFixture::w;
};

TEST_P(FaultTest, StopsWithAClearMessage)
{
    GetParam().build(*this);
    auto out = run(10'000'000);
    EXPECT_EQ(out.status, RunStatus::Fault) << out.message;
    EXPECT_EQ(out.message.rfind(GetParam().messageStart, 0), 0u) << out.message;
}

#define FIXTURE_OP(f, ...) static_cast<FaultTest&>(f).op(__VA_ARGS__)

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
                                    FIXTURE_OP(f, Opcode::op_movr, {A(0), vm::ScriptMemory::kCodeBase});
                                    FIXTURE_OP(f, Opcode::op_movrir, {A(0), D(0)});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Memory fault: writing 4 bytes at 0x01000000 in the read-only code area"},
                      FaultCase{"CopyPastGlobals",
                                [](VmFixture& f) {
                                    FIXTURE_OP(f, Opcode::op_gmovr, {D(0), 0xFFF00});
                                    FIXTURE_OP(f, Opcode::op_gmovr, {D(1), 0});
                                    FIXTURE_OP(f, Opcode::op_QuickCopy, {D(0), D(1), 0x1000});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Memory fault: copying to 4096 bytes"},
                      FaultCase{"EndlessPushes",
                                [](VmFixture& f) {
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
                      FaultCase{"WindowPushedPastBank",
                                [](VmFixture& f) {
                                    // Each call opens its window above a written register.
                                    FIXTURE_OP(f, Opcode::op_movr, {A(5), 1});
                                    FIXTURE_OP(f, Opcode::op_call, {0});
                                },
                                "Register A5 lies outside its bank"},
                      FaultCase{"JumpOutsideCode",
                                [](VmFixture& f) { FIXTURE_OP(f, Opcode::op_jmp, {0x4000}); },
                                "Jump to an address outside the code"},
                      FaultCase{"ReturnToGarbage",
                                [](VmFixture& f) {
                                    FIXTURE_OP(f, Opcode::op_call, {12});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                    FIXTURE_OP(f, Opcode::op_movr, {D(0), 12345}); // at offset 12
                                    FIXTURE_OP(f, Opcode::op_movrir, {SP, D(0)});
                                    FIXTURE_OP(f, Opcode::op_ret);
                                },
                                "Return to 0x00003039"},
                      FaultCase{"RunsOffTheEnd",
                                [](VmFixture& f) {
                                    FIXTURE_OP(f, Opcode::op_movr, {D(0), 1});
                                },
                                "The program ran past the end of its code"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VmFixture, UnknownAndReservedOpcodesEndWithSoftExit)
{
    for (uint32_t word : {99u, uint32_t(Opcode::op_cmple), 9u})
    {
        image.truncateCode(0);
        messages.clear();
        entry();
        w.word(word);
        w.word(0);
        w.word(0);
        auto out = run();
        EXPECT_EQ(out.status, RunStatus::ThreadEnded);
        EXPECT_EQ(out.message, "SoftExit: Unknown Opcode");
        EXPECT_EQ(messages, "SoftExit: Unknown Opcode");
    }
}

TEST_F(VmFixture, InstructionBudgetStopsAnEndlessLoop)
{
    entry();
    op(Opcode::op_jmp, {0});
    auto out = run(100'000);
    EXPECT_EQ(out.status, RunStatus::BudgetSpent);
}

TEST_F(VmFixture, GlobalsKeepTheirValuesFromRunToRun)
{
    entry();
    op(Opcode::op_gmovr, {D(0), 0});
    op(Opcode::op_movr, {D(1), 1});
    op(Opcode::op_PlusEqual, {D(0), D(1)});
    op(Opcode::op_ret);
    run();
    run();
    EXPECT_EQ(global(0), 2u);
}

} // namespace
} // namespace vmtest
