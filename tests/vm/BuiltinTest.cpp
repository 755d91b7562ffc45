// Built-in calls through the dispatcher: argument areas, String results, the
// 254-character cut, the pointer check and the outcomes of the table's edges.
#include "VmFixture.h"

#include "platform/Random.h"
#include "script/compiler/BuiltinTable.h"

#include <bit>
#include <cctype>
#include <set>

namespace vmtest {
namespace {

using vm::RunStatus;

TEST_F(VmFixture, WriteAndWritelnGoToTheTextOutput)
{
    uint32_t g = globalString("Hello");
    entry();
    pushStringFromGlobal(g, 2);
    callBuiltin(-2);
    pushStringFromGlobal(g, 2);
    callBuiltin(-13);
    callBuiltin(-14);
    pushWord(12345);
    callBuiltin(-4); // WriteInt writes nothing
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(text, "HelloHello\n\n");
    EXPECT_EQ(host.outputLines, 2);
}

TEST_F(VmFixture, JoiningTwo200CharacterStringsKeepsTheFirst254)
{
    std::string a(200, 'a'), b(200, 'b');
    uint32_t ga = globalString(a), gb = globalString(b);
    uint32_t out = image.allocateGlobal(256);
    entry();
    pushStringFromGlobal(ga, 2);
    pushStringFromGlobal(gb, 2);
    callBuiltin(-11);
    copyResultString(out);
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(globalRecord(out), (a + b).substr(0, 254));
    EXPECT_EQ(image.globals()[out + 255], 0);
}

struct StringCase
{
    const char* name;
    int32_t number;
    std::vector<uint32_t> words; // pushed in order
    std::string expect;
};

// Test names already say which case failed; print just that name.
void PrintTo(const StringCase& c, std::ostream* os)
{
    *os << c.name;
}

class StringResultTest : public VmFixture, public ::testing::WithParamInterface<StringCase>
{};

TEST_P(StringResultTest, Text)
{
    const StringCase& c = GetParam();
    uint32_t out = image.allocateGlobal(256);
    entry();
    for (uint32_t wv : c.words)
    {
        pushWord(wv);
    }
    callBuiltin(c.number);
    copyResultString(out);
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(globalRecord(out), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StringResultTest,
    ::testing::Values(StringCase{"LeadingZeros3of5", -519, {3, 5}, "005"},
                      StringCase{"LeadingZerosWiderValueNotCut", -519, {2, 12345}, "12345"},
                      StringCase{"LeadingZerosNegativeValue", -519, {4, uint32_t(-5)}, "-0005"},
                      StringCase{"LeadingZerosNegativeWidth", -519, {uint32_t(-4), 7}, "7"},
                      StringCase{"LeadingZerosHugeWidthCut", -519, {100000, 1}, std::string(253, '0') + "1"},
                      StringCase{"IntAsString", -16, {uint32_t(-42)}, "-42"},
                      StringCase{"CharAsString", -20, {'Q'}, "Q"},
                      StringCase{"GetArg0IsTheProgram", -507, {0}, "prog.tes"},
                      StringCase{"GetArg1", -507, {1}, "alpha"},
                      StringCase{"GetArg99IsEmpty", -507, {99}, ""},
                      StringCase{"GetArgNegativeIsEmpty", -507, {uint32_t(-1)}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct IntCase
{
    const char* name;
    int32_t number;
    std::vector<uint32_t> words;
    uint32_t expect;
};

// Test names already say which case failed; print just that name.
void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << c.name;
}

class IntResultTest : public VmFixture, public ::testing::WithParamInterface<IntCase>
{};

TEST_P(IntResultTest, Value)
{
    const IntCase& c = GetParam();
    entry();
    for (uint32_t wv : c.words)
    {
        pushWord(wv);
    }
    callBuiltin(c.number);
    storeR0(0);
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(0), c.expect);
}

uint32_t fbits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntResultTest,
    ::testing::Values(
        IntCase{"RangeValidInside", -511, {5, 1, 5}, 1}, IntCase{"RangeValidAbove", -511, {6, 1, 5}, 0},
        IntCase{"RangeValidSigned", -511, {uint32_t(-1), uint32_t(-5), 0}, 1},
        IntCase{"NumArgs", -509, {}, 2}, IntCase{"ConsoleApp", -508, {}, 1},
        IntCase{"KeyPressed", -514, {}, 0}, IntCase{"ThreadNumberOfMain", -500, {}, 0},
        IntCase{"ThreadsActiveAlone", -501, {}, 0}, IntCase{"MaxThreads", -502, {}, 20},
        IntCase{"SysColorButtonFace", -520, {15}, 0xC8D0D4}, IntCase{"SysColorUnknown", -520, {999}, 0},
        IntCase{"TruncTowardZero", -3603, {fbits(-2.7f)}, uint32_t(-2)},
        IntCase{"TruncNaN", -3603, {0x7FC00000}, 0}, IntCase{"TruncHuge", -3603, {fbits(1e20f)}, 0x7FFFFFFF},
        IntCase{"Real", -3605, {3}, fbits(3.0f)}, IntCase{"Sqrt", -3602, {fbits(9.0f)}, fbits(3.0f)},
        IntCase{"Random0", -1002, {0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VmFixture, RandomFollowsTheRuntimeGenerator)
{
    entry();
    pushWord(1234);
    callBuiltin(-1000);
    callBuiltin(-1001);
    storeR0(0);
    for (uint32_t i = 1; i <= 50; ++i)
    {
        pushWord(9);
        callBuiltin(-1002);
        storeR0(4 * i);
    }
    callBuiltin(-3604);
    storeR0(400);
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    platform::crt_srand(1234);
    uint32_t a = platform::crt_rand(), b = platform::crt_rand(), c = platform::crt_rand();
    EXPECT_EQ(global(0), a * 65536 + b * 2 + (c & 1));
    std::set<uint32_t> seen;
    for (uint32_t i = 1; i <= 50; ++i)
    {
        EXPECT_LE(global(4 * i), 9u);
        seen.insert(global(4 * i));
    }
    EXPECT_GT(seen.size(), 5u);
    float f = std::bit_cast<float>(global(400));
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
}

TEST_F(VmFixture, NumbersAndConversionsReadTheFirstToken)
{
    uint32_t g42 = globalString("42 apples"), gabc = globalString("abc"), gempty = globalString("");
    entry();
    for (uint32_t g : {g42, gabc, gempty})
    {
        pushStringFromGlobal(g, 2);
        callBuiltin(-510);
        storeR0(1000 + g / 64);
    }
    // ConvertStringtoInt(int *, String) stores through the pointer as well.
    op(Opcode::op_gmovr, {D(0), 2000});
    op(Opcode::op_pushr, {D(0)});
    pushStringFromGlobal(g42, 2);
    callBuiltin(-17);
    storeR0(2004);
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(global(1000 + g42 / 64), 1u);
    EXPECT_EQ(global(1000 + gabc / 64), 0u);
    EXPECT_EQ(global(1000 + gempty / 64), 0u);
    EXPECT_EQ(global(2000), 42u);
    EXPECT_EQ(global(2004), 42u);
}

// A pointer that fails the check stops the run with a fault naming that
// address; before, the call did nothing and its caller faulted later on
// whatever R0 held (here 7, or 0).
TEST_F(VmFixture, PointerCheckFaultsAtTheBadAddress)
{
    struct Case
    {
        int32_t number;
        bool goodFirst;     // push a good text pointer before the bad one
        bool stringSecond;  // push a String record after the bad pointer
        const char* expect; // the fault message begins so
    };
    const Case cases[] = {
        {-6, false, false, "Memory fault: built-in -6 reading text of 1 bytes at 0x12345678"},
        {-7, false, false, "Memory fault: built-in -7 reading text of 1 bytes at 0x12345678"},
        {-15, true, false, "Memory fault: built-in -15 reading text of 1 bytes at 0x12345678"},
        {-5, false, false, "Memory fault: built-in -5 writing 256 bytes at 0x12345678"},
        {-17, false, true, "Memory fault: built-in -17 writing 4 bytes at 0x12345678"},
        {-512, false, false, "Memory fault: built-in -512 reading 1 bytes at 0x12345678"},
    };
    uint32_t text = image.allocateGlobal(8);
    std::memcpy(image.globals() + text, "ok", 3);
    uint32_t number = globalString("12");
    uint32_t out = image.allocateGlobal(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        image.truncateCode(0);
        entry();
        op(Opcode::op_movr, {D(0), 7});
        op(Opcode::op_movrsr, {D(0)});
        if (c.goodFirst)
        {
            pushWord(vm::ScriptMemory::kGlobalBase + text);
        }
        pushWord(0x12345678); // nowhere
        if (c.number == -5)
        {
            pushWord(vm::ScriptMemory::kGlobalBase + text); // the text to store is fine
        }
        if (c.number == -7)
        {
            pushWord(3);
        }
        if (c.stringSecond)
        {
            pushStringFromGlobal(number, 2);
        }
        callBuiltin(c.number);
        storeR0(out);
        op(Opcode::op_ret);
        auto outcome = run();
        EXPECT_EQ(outcome.status, RunStatus::Fault);
        EXPECT_EQ(outcome.message.rfind(c.expect, 0), 0u) << outcome.message;
    }
}

TEST_F(VmFixture, ZeroEndedTextFromGlobalsJoinsWithInteger)
{
    uint32_t g = image.allocateGlobal(8);
    std::memcpy(image.globals() + g, "n=", 3);
    uint32_t out = image.allocateGlobal(256);
    entry();
    op(Opcode::op_gmovr, {D(0), g});
    op(Opcode::op_pushr, {D(0)});
    pushWord(17);
    callBuiltin(-7);
    copyResultString(out);
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(globalRecord(out), "n=17");
}

TEST_F(VmFixture, MissingBuiltinsOfKnownFamiliesAreReported)
{
    for (int32_t number : {-3024, -3136})
    {
        image.truncateCode(0);
        entry();
        callBuiltin(number);
        op(Opcode::op_ret);
        auto out = run();
        EXPECT_EQ(out.status, RunStatus::Fault);
        EXPECT_EQ(out.message, "Built-in call " + std::to_string(number) + " is not available in this host.");
    }
    image.truncateCode(0);
    entry();
    callBuiltin(-9999); // outside every family: nothing happens
    op(Opcode::op_ret);
    EXPECT_EQ(run().status, RunStatus::Ok);
}

TEST_F(VmFixture, FatalErrorAndStopScriptEndTheRun)
{
    uint32_t g = globalString("bad thing");
    entry();
    pushStringFromGlobal(g, 2);
    callBuiltin(-506);
    op(Opcode::op_ret);
    auto out = run();
    EXPECT_EQ(out.status, RunStatus::Exit);
    EXPECT_EQ(messages, "bad thing");

    image.truncateCode(0);
    messages.clear();
    entry();
    callBuiltin(-12);
    op(Opcode::op_ret);
    out = run();
    EXPECT_EQ(out.status, RunStatus::ThreadEnded);
    EXPECT_EQ(messages, "Script Halted.\n");
}

TEST_F(VmFixture, DebugAndWriteStatusGoToTheMessageOutput)
{
    uint32_t g = globalString("status");
    entry();
    pushWord(5);
    callBuiltin(-1005);
    pushStringFromGlobal(g, 2);
    callBuiltin(-513);
    op(Opcode::op_ret);
    ASSERT_EQ(run().status, RunStatus::Ok);
    EXPECT_EQ(messages, "Debug -- 5status");
    EXPECT_EQ(text, "");
}

// Every registered built-in removes exactly the bytes its signature pushes.
TEST(BuiltinRegistryTest, ArgumentBytesMatchTheSignatures)
{
    vm::BuiltinRegistry registry;
    vm::registerAllBuiltins(registry);
    int checked = 0;
    for (size_t i = 0; i < script::kBuiltinCount; ++i)
    {
        const auto& sig = script::kBuiltinTable[i];
        const auto* entry = registry.find(sig.number);
        if (!entry)
        {
            continue;
        }
        std::string s = sig.signature;
        std::string params = s.substr(s.find('(') + 1, s.find(')') - s.find('(') - 1);
        uint32_t bytes = 0;
        size_t start = 0;
        while (start < params.size())
        {
            size_t comma = params.find(',', start);
            std::string p =
                params.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            std::string lower;
            for (char ch : p)
            {
                if (!std::isspace(uint8_t(ch)))
                {
                    lower += char(std::tolower(uint8_t(ch)));
                }
            }
            bool byValueString = lower == "string";
            bytes += byValueString ? 256 : 4;
            if (comma == std::string::npos)
            {
                break;
            }
            start = comma + 1;
        }
        EXPECT_EQ(entry->argBytes, bytes) << sig.signature;
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

} // namespace
} // namespace vmtest
