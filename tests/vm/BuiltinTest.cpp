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

// Built-ins -2, -13 and -14 write to the host's text output. The expected text holds both copies
// of Hello followed by two line ends, and the host counts two lines. -4 takes an integer but adds
// nothing.
TEST_F(VmFixture, WriteAndWritelnGoToTheTextOutput)
{
    uint32_t g = GlobalString("Hello");
    Entry();
    PushStringFromGlobal(g, 2);
    CallBuiltin(-2);
    PushStringFromGlobal(g, 2);
    CallBuiltin(-13);
    CallBuiltin(-14);
    PushWord(12345);
    CallBuiltin(-4); // WriteInt writes nothing
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(text, "HelloHello\n\n");
    EXPECT_EQ(host.outputLines, 2);
}

// Joining two 200-character strings would give 400 characters, but the result is cut to its first
// 254. The byte at offset 255 of the 256-byte record must be zero.
TEST_F(VmFixture, JoiningTwo200CharacterStringsKeepsTheFirst254)
{
    std::string a(200, 'a'), b(200, 'b');
    uint32_t ga = GlobalString(a), gb = GlobalString(b);
    uint32_t out = image.AllocateGlobal(256);
    Entry();
    PushStringFromGlobal(ga, 2);
    PushStringFromGlobal(gb, 2);
    CallBuiltin(-11);
    CopyResultString(out);
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(GlobalRecord(out), (a + b).substr(0, 254));
    EXPECT_EQ(image.Globals()[out + 255], 0);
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

// Each StringCase pushes its words in order, calls one built-in and copies the String result into
// a fresh 256-byte global for comparison.
TEST_P(StringResultTest, Text)
{
    const StringCase& c = GetParam();
    uint32_t out = image.AllocateGlobal(256);
    Entry();
    for (uint32_t wv : c.words)
    {
        PushWord(wv);
    }
    CallBuiltin(c.number);
    CopyResultString(out);
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(GlobalRecord(out), c.expect);
}

// LeadingZeros takes width, then value, and pads the value with zeros to the width; a wider value
// is kept whole. The minus sign goes in front of the padded digits, so -5 at width 4 gives -0005.
// A negative width pads nothing, and a huge width is cut so that 253 zeros and the 1 make 254
// characters. GetArg counts from 0 for the program name, and any out-of-range index, negative
// included, gives an empty string.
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

// Integer results come back in R0, which StoreR0(0) copies to global offset 0 for the check.
TEST_P(IntResultTest, Value)
{
    const IntCase& c = GetParam();
    Entry();
    for (uint32_t wv : c.words)
    {
        PushWord(wv);
    }
    CallBuiltin(c.number);
    StoreR0(0);
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(0), c.expect);
}

// Floats travel as their raw 32-bit pattern, so real arguments and results are written and
// compared bit for bit.
uint32_t FBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// RangeValid takes value, low and high, includes both ends and compares signed, so -1 lies in
// -5..0. Trunc cuts toward zero, gives 0 for NaN and saturates at 0x7FFFFFFF for values too large.
// Random(0) gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, IntResultTest,
    ::testing::Values(
        IntCase{"RangeValidInside", -511, {5, 1, 5}, 1}, IntCase{"RangeValidAbove", -511, {6, 1, 5}, 0},
        IntCase{"RangeValidSigned", -511, {uint32_t(-1), uint32_t(-5), 0}, 1},
        IntCase{"NumArgs", -509, {}, 2}, IntCase{"ConsoleApp", -508, {}, 1},
        IntCase{"KeyPressed", -514, {}, 0}, IntCase{"ThreadNumberOfMain", -500, {}, 0},
        IntCase{"ThreadsActiveAlone", -501, {}, 0}, IntCase{"MaxThreads", -502, {}, 20},
        IntCase{"SysColorButtonFace", -520, {15}, 0xC8D0D4}, IntCase{"SysColorUnknown", -520, {999}, 0},
        IntCase{"TruncTowardZero", -3603, {FBits(-2.7f)}, uint32_t(-2)},
        IntCase{"TruncNaN", -3603, {0x7FC00000}, 0}, IntCase{"TruncHuge", -3603, {FBits(1e20f)}, 0x7FFFFFFF},
        IntCase{"Real", -3605, {3}, FBits(3.0f)}, IntCase{"Sqrt", -3602, {FBits(9.0f)}, FBits(3.0f)},
        IntCase{"Random0", -1002, {0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// -1000 seeds the generator with 1234. -1001 then builds a 32-bit value from three draws a, b, c
// as a*65536 + b*2 + (c & 1), so reseeding the runtime generator with 1234 reproduces it exactly.
TEST_F(VmFixture, RandomFollowsTheRuntimeGenerator)
{
    Entry();
    PushWord(1234);
    CallBuiltin(-1000);
    CallBuiltin(-1001);
    StoreR0(0);
    // Fifty Random(9) calls must each fall in 0..9 and give more than five distinct values, a
    // loose check that the draws vary.
    for (uint32_t i = 1; i <= 50; ++i)
    {
        PushWord(9);
        CallBuiltin(-1002);
        StoreR0(4 * i);
    }
    // -3604 must return a float in [0, 1).
    CallBuiltin(-3604);
    StoreR0(400);
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    platform::crt_srand(1234);
    uint32_t a = platform::crt_rand(), b = platform::crt_rand(), c = platform::crt_rand();
    EXPECT_EQ(Global(0), a * 65536 + b * 2 + (c & 1));
    std::set<uint32_t> seen;
    for (uint32_t i = 1; i <= 50; ++i)
    {
        EXPECT_LE(Global(4 * i), 9u);
        seen.insert(Global(4 * i));
    }
    EXPECT_GT(seen.size(), 5u);
    float f = std::bit_cast<float>(Global(400));
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
}

// -510 gives 1 only when the first token is a number, as in "42 apples"; "abc" and the empty
// string give 0. Each result is stored at a global slot derived from its string's offset.
TEST_F(VmFixture, NumbersAndConversionsReadTheFirstToken)
{
    uint32_t g42 = GlobalString("42 apples"), gabc = GlobalString("abc"), gempty = GlobalString("");
    Entry();
    for (uint32_t g : {g42, gabc, gempty})
    {
        PushStringFromGlobal(g, 2);
        CallBuiltin(-510);
        StoreR0(1000 + g / 64);
    }
    // ConvertStringtoInt(int *, String) stores through the pointer as well.
    Op(Opcode::op_gmovr, {D(0), 2000});
    // The pointer pushed is the address of global 2000. The parsed 42 must land both there and in
    // R0.
    Op(Opcode::op_pushr, {D(0)});
    PushStringFromGlobal(g42, 2);
    CallBuiltin(-17);
    StoreR0(2004);
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(Global(1000 + g42 / 64), 1u);
    EXPECT_EQ(Global(1000 + gabc / 64), 0u);
    EXPECT_EQ(Global(1000 + gempty / 64), 0u);
    EXPECT_EQ(Global(2000), 42u);
    EXPECT_EQ(Global(2004), 42u);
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
    // The arguments around the bad pointer are all valid: a zero-ended "ok" text and the String
    // "12". That way each fault can only come from 0x12345678.
    uint32_t text = image.AllocateGlobal(8);
    std::memcpy(image.Globals() + text, "ok", 3);
    uint32_t number = GlobalString("12");
    uint32_t out = image.AllocateGlobal(4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        // Each case rebuilds the code from empty, so earlier cases leave nothing behind.
        image.TruncateCode(0);
        Entry();
        Op(Opcode::op_movr, {D(0), 7});
        Op(Opcode::op_movrsr, {D(0)});
        if (c.goodFirst)
        {
            PushWord(vm::ScriptMemory::kGlobalBase + text);
        }
        PushWord(0x12345678); // nowhere
        // -5 also takes the text to store and -7 also takes an integer, both pushed after the bad
        // pointer.
        if (c.number == -5)
        {
            PushWord(vm::ScriptMemory::kGlobalBase + text); // the text to store is fine
        }
        if (c.number == -7)
        {
            PushWord(3);
        }
        if (c.stringSecond)
        {
            PushStringFromGlobal(number, 2);
        }
        CallBuiltin(c.number);
        StoreR0(out);
        Op(Opcode::op_ret);
        auto outcome = Run();
        EXPECT_EQ(outcome.status, RunStatus::Fault);
        // rfind from position 0 checks only that the message begins with the expected text, so
        // anything after it is allowed.
        EXPECT_EQ(outcome.message.rfind(c.expect, 0), 0u) << outcome.message;
    }
}

// -7 reads zero-ended text through a pointer into globals and joins it with an integer into a
// String, here n= and 17.
TEST_F(VmFixture, ZeroEndedTextFromGlobalsJoinsWithInteger)
{
    uint32_t g = image.AllocateGlobal(8);
    std::memcpy(image.Globals() + g, "n=", 3);
    uint32_t out = image.AllocateGlobal(256);
    Entry();
    Op(Opcode::op_gmovr, {D(0), g});
    Op(Opcode::op_pushr, {D(0)});
    PushWord(17);
    CallBuiltin(-7);
    CopyResultString(out);
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(GlobalRecord(out), "n=17");
}

// Numbers in a known family with no handler fault with a message naming the number. A number
// outside every family is ignored, and the run ends Ok.
TEST_F(VmFixture, MissingBuiltinsOfKnownFamiliesAreReported)
{
    for (int32_t number : {-3024, -3136})
    {
        image.TruncateCode(0);
        Entry();
        CallBuiltin(number);
        Op(Opcode::op_ret);
        auto out = Run();
        EXPECT_EQ(out.status, RunStatus::Fault);
        EXPECT_EQ(out.message, "Built-in call " + std::to_string(number) + " is not available in this host.");
    }
    image.TruncateCode(0);
    Entry();
    CallBuiltin(-9999); // outside every family: nothing happens
    Op(Opcode::op_ret);
    EXPECT_EQ(Run().status, RunStatus::Ok);
}

// -506 puts its text on the message output and ends the run with Exit. -12 ends the thread and
// logs Script Halted.
TEST_F(VmFixture, FatalErrorAndStopScriptEndTheRun)
{
    uint32_t g = GlobalString("bad thing");
    Entry();
    PushStringFromGlobal(g, 2);
    CallBuiltin(-506);
    Op(Opcode::op_ret);
    auto out = Run();
    EXPECT_EQ(out.status, RunStatus::Exit);
    EXPECT_EQ(messages, "bad thing");

    image.TruncateCode(0);
    messages.clear();
    Entry();
    CallBuiltin(-12);
    Op(Opcode::op_ret);
    out = Run();
    EXPECT_EQ(out.status, RunStatus::ThreadEnded);
    EXPECT_EQ(messages, "Script Halted.\n");
}

// -1005 prints its integer after "Debug -- " and -513 writes its text, both to the message output,
// leaving the text output empty.
TEST_F(VmFixture, DebugAndWriteStatusGoToTheMessageOutput)
{
    uint32_t g = GlobalString("status");
    Entry();
    PushWord(5);
    CallBuiltin(-1005);
    PushStringFromGlobal(g, 2);
    CallBuiltin(-513);
    Op(Opcode::op_ret);
    ASSERT_EQ(Run().status, RunStatus::Ok);
    EXPECT_EQ(messages, "Debug -- 5status");
    EXPECT_EQ(text, "");
}

// Every registered built-in removes exactly the bytes its signature pushes.
TEST(BuiltinRegistryTest, ArgumentBytesMatchTheSignatures)
{
    vm::BuiltinRegistry registry;
    vm::RegisterAllBuiltins(registry);
    int checked = 0;
    // For each table entry, the parameter list between the parentheses is split at commas and each
    // parameter is stripped of spaces and lower-cased. A parameter that is then exactly "string"
    // counts 256 bytes, as a String passed by value; any other counts 4. For example, (int *,
    // String) gives 4 + 256 = 260.
    for (size_t i = 0; i < script::kBuiltinCount; ++i)
    {
        const auto& sig = script::kBuiltinTable[i];
        const auto* entry = registry.find(sig.number);
        if (!entry)
        {
            // Entries with no registered handler are skipped and not counted.
            continue;
        }
        std::string s = sig.signature;
        std::string params = s.substr(s.find('(') + 1, s.find(')') - s.find('(') - 1);
        uint32_t bytes = 0;
        size_t start = 0;
        // An empty list such as () never enters the loop and expects 0 bytes.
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
    // More than 60 entries must have been compared, so the test cannot pass by matching almost
    // nothing.
    EXPECT_GT(checked, 60);
}

} // namespace
} // namespace vmtest
