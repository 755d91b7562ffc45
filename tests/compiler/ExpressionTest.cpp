// Expressions: grouping and precedence, operator overloads, typing errors and
// the code of each operator.

#include "CompileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using cctest::Compile;
using cctest::MainListing;

namespace {

// The main block's code for one statement over the globals a..d (int),
// f, g (Float), s (String), p (pointer to int).
std::vector<std::string> CodeOf(const std::string& statement)
{
    // Globals are laid out in declaration order: a 00h, b 04h, c 08h, d 0ch, f 010h, g 014h, the
    // 256-byte s 018h, p 0118h, with string literals placed after p from 011ch.
    auto r =
        Compile("VAR a, b, c, d : int; f, g : Float; s : String; p : *int;\nBEGIN " + statement + " END;");
    EXPECT_TRUE(r.Ok()) << statement << "\n" << r.errorText;
    if (!r.Ok())
    {
        return {};
    }
    auto code = MainListing(*r.program);
    // Every main block ends with ret, so the returned list holds only the statement's own
    // instructions.
    code.pop_back(); // ret
    return code;
}

// A failing compile has no program, so only errorText is returned for comparison.
std::string FailureOf(const std::string& statement)
{
    auto r =
        Compile("VAR a, b, c, d : int; f, g : Float; s : String; p : *int;\nBEGIN " + statement + " END;");
    EXPECT_FALSE(r.Ok()) << statement;
    return r.errorText;
}

std::string CallTo(int number)
{
    char buf[32];
    // Negative builtin numbers print as unsigned 32-bit hex, e.g. -7 becomes "call 0fffffff9h",
    // with the listing's leading 0 and trailing h.
    std::snprintf(buf, sizeof buf, "call 0%xh", uint32_t(number));
    return buf;
}

} // namespace

TEST(Expression, MultiplicationBindsTighterThanAddition)
{
    // Operands load into data registers 0, 1 and 2 in source order; mul 1, 2 leaves c*d in
    // register 1 and add 0, 1 folds it into register 0. The store loads a's address into register
    // 16384 (RegA(0)) and writes register 0 through it.
    EXPECT_EQ(CodeOf("a := b + c * d;"),
              (std::vector<std::string>{"gmovrmi 0, 04h", "gmovrmi 1, 08h", "gmovrmi 2, 0ch", "mul 1, 2",
                                        "add 0, 1", "gmovr 16384, 00h", "movrir 16384, 0"}));
    // With brackets the sum is finished first, so d reuses the freed register 1.
    EXPECT_EQ(CodeOf("a := (b + c) * d;"),
              (std::vector<std::string>{"gmovrmi 0, 04h", "gmovrmi 1, 08h", "add 0, 1", "gmovrmi 1, 0ch",
                                        "mul 0, 1", "gmovr 16384, 00h", "movrir 16384, 0"}));
}

TEST(Expression, EqualStrengthsGroupToTheLeft)
{
    // a - b * c - d is (a - (b * c)) - d
    EXPECT_EQ(CodeOf("a := a - b * c - d;"),
              (std::vector<std::string>{"gmovrmi 0, 00h", "gmovrmi 1, 04h", "gmovrmi 2, 08h", "mul 1, 2",
                                        "sub 0, 1", "gmovrmi 1, 0ch", "sub 0, 1", "gmovr 16384, 00h",
                                        "movrir 16384, 0"}));
    // a - b - c is (a - b) - c; a / b / c likewise.
    EXPECT_EQ(CodeOf("a := a / b / c;"),
              (std::vector<std::string>{"gmovrmi 0, 00h", "gmovrmi 1, 04h", "div 0, 1", "gmovrmi 1, 08h",
                                        "div 0, 1", "gmovr 16384, 00h", "movrir 16384, 0"}));
    // Assignment groups to the right: a := b := 3.
    EXPECT_EQ(CodeOf("a := b := 3;"),
              (std::vector<std::string>{"movr 0, 03h", "gmovr 16384, 04h", "movrir 16384, 0",
                                        "gmovr 16384, 00h", "movrir 16384, 0"}));
}

TEST(Expression, ComparisonsBindTighterThanAndOr)
{
    // IF a > 1 AND b > 2: both comparisons, then the bitwise and of the truth values.
    EXPECT_EQ(CodeOf("IF a > 1 AND b > 2 THEN a := 0;").size(), 12u);
    // The first nine lines are the condition: each comparison leaves its truth value in a
    // register, and 0, 1 combines them, then cmpbool and jz skip the THEN part when the result is
    // false.
    auto code = CodeOf("IF a > 1 AND b > 2 THEN a := 0;");
    std::vector<std::string> cond(code.begin(), code.begin() + 9);
    EXPECT_EQ(cond,
              (std::vector<std::string>{"gmovrmi 0, 00h", "movr 1, 01h", "scmpgt 0, 1", "gmovrmi 1, 04h",
                                        "movr 2, 02h", "scmpgt 1, 2", "and 0, 1", "cmpbool 0", "jz 088h"}));
    // OR and == follow the same shape; == uses cmpeq, with no signed form.
    code = CodeOf("IF a < 1 OR b == 2 THEN a := 0;");
    EXPECT_EQ(code[2], "scmplt 0, 1");
    EXPECT_EQ(code[5], "cmpeq 1, 2");
    EXPECT_EQ(code[6], "or 0, 1");
}

// < and > compare as signed numbers only when both operands are of signed
// types; pointers, unsigned types and arithmetic with an unsigned operand make
// the comparison unsigned (the usual C conversions).
TEST(Expression, OrderingIsSignedOnlyWhenBothSidesAreSigned)
{
    struct Case
    {
        const char* expression;
        const char* opcode;
    } cases[] = {
        {"n < 0", "scmplt"}, {"n > m", "scmpgt"},    {"0 > n", "scmpgt"},     {"-n > 1", "scmpgt"},
        {"c < n", "scmplt"}, {"h > w", "scmpgt"},    {"l < n", "scmplt"},     {"u > 0", "cmpgt"},
        {"n > u", "cmpgt"},  {"u < n", "cmplt"},     {"uc < n", "cmplt"},     {"l > ul", "cmpgt"},
        {"p > q", "cmpgt"},  {"n + u > 0", "cmpgt"}, {"n - 1 < m", "scmplt"}, {"n == m", "cmpeq"},
    };
    for (const Case& c : cases)
    {
        // Each case declares its own variables so operand types vary; only the first instruction
        // containing cmp is taken.
        auto r =
            Compile("VAR n, m : int; u : uint; uc : uchar; c : char; l : long; ul : ulong; h : WindowHandle;"
                    " w : Color; p, q : *int; x : int;\nBEGIN IF " +
                    std::string(c.expression) + " THEN x := 0; END;");
        ASSERT_TRUE(r.Ok()) << c.expression << "\n" << r.errorText;
        std::string found;
        for (const std::string& line : MainListing(*r.program))
        {
            // found.empty() keeps the first match, which is the condition's comparison.
            if (found.empty() && line.find("cmp") != std::string::npos)
            {
                found = line.substr(0, line.find(' '));
            }
        }
        EXPECT_EQ(found, c.opcode) << c.expression;
    }
}

TEST(Expression, LogicalAndOrGiveTruthValues)
{
    // ANDIF turns each operand into a truth value with cmpbool before the bitwise and, so any two
    // nonzero operands give true.
    auto code = CodeOf("a := b ANDIF c;");
    EXPECT_EQ(
        std::vector<std::string>(code.begin(), code.begin() + 5),
        (std::vector<std::string>{"gmovrmi 0, 04h", "gmovrmi 1, 08h", "cmpbool 0", "cmpbool 1", "and 0, 1"}));
    code = CodeOf("a := b || c;");
    EXPECT_EQ(code[2], "orl 0, 1");
    code = CodeOf("a := b OR IF c;");
    EXPECT_EQ(code[2], "orl 0, 1");
    // ANDIF binds tighter than ORIF, and both looser than AND.
    code = CodeOf("a := b ORIF c ANDIF d AND a;");
    // The last operation before the store is orl, so ORIF is the loosest of the four operators.
    EXPECT_EQ(code.back(), "movrir 16384, 0");
    EXPECT_EQ(code[code.size() - 3], "orl 0, 1");
}

TEST(Expression, EveryOperatorHasItsInstruction)
{
    struct Case
    {
        const char* statement;
        const char* instruction;
    } cases[] = {
        {"a := b ^ c;", "xor 0, 1"},  {"a := b MOD c;", "mod 0, 1"},
        {"a := b % c;", "mod 0, 1"},  {"a := b DIV c;", "div 0, 1"},
        {"a := b & c;", "and 0, 1"},  {"a := b <> c;", "cmpneq 0, 1"},
        {"a := -b;", "neg 0"},        {"a := NOT b;", "not 0"},
        {"f := f - g;", "fsub 0, 1"}, {"f := f * g;", "fmul 0, 1"},
        {"f := f / g;", "fdiv 0, 1"}, {"f := -f;", "fneg 0"},
        {"a := *p;", "movrri 0, 0"},  {"IF f > g THEN a := 1;", "fcmpgt 0, 1"},
    };
    for (const Case& c : cases)
    {
        // Only the presence of the instruction is checked, not its position.
        auto code = CodeOf(c.statement);
        EXPECT_NE(std::find(code.begin(), code.end(), c.instruction), code.end()) << c.statement;
    }
    // Float a < b is b > a.
    auto code = CodeOf("IF f < g THEN a := 1;");
    // g (014h) is loaded into register 0 and f (010h) into register 1, so fcmpgt answers f < g.
    EXPECT_EQ(std::vector<std::string>(code.begin(), code.begin() + 3),
              (std::vector<std::string>{"gmovrmi 0, 014h", "gmovrmi 1, 010h", "fcmpgt 0, 1"}));
}

TEST(Expression, LiteralsAndAddresses)
{
    // Literals are folded to 32-bit constants: -5 as its two's complement 0fffffffbh, 'A' as its
    // character code, and floats as their IEEE single bit pattern, with 1.5 and -1.5 differing
    // only in the top bit.
    EXPECT_EQ(CodeOf("a := -5;")[0], "movr 0, 0fffffffbh");
    EXPECT_EQ(CodeOf("a := 'A';")[0], "movr 0, 041h");
    EXPECT_EQ(CodeOf("f := 1.5;")[0], "movr 0, 03fc00000h");
    EXPECT_EQ(CodeOf("f := -1.5;")[0], "movr 0, 0bfc00000h");
    // @a loads a's address with gmovr (not the value-loading gmovrmi) and stores it into p at
    // 0118h.
    EXPECT_EQ(CodeOf("p := @a;"),
              (std::vector<std::string>{"gmovr 0, 00h", "gmovr 16384, 0118h", "movrir 16384, 0"}));
    // *p := 4 stores through the pointer's value.
    EXPECT_EQ(CodeOf("*p := 4;"), (std::vector<std::string>{"movr 0, 04h", "gmovrmi 1, 0118h",
                                                            "movrr 16384, 1", "movrir 16384, 0"}));
}

TEST(Expression, StringOverloadsBecomeBuiltinCalls)
{
    // A string literal plus an integer: AddCharPtrandInt(x,y) (-7).
    auto code = CodeOf("s := \"ab\" + 5;");
    // The literal's address 011ch and the integer 5 are pushed as arguments before builtin -7 is
    // called; the final QuickCopy moves 0100h (256) bytes into s.
    EXPECT_EQ(std::vector<std::string>(code.begin(), code.begin() + 6),
              (std::vector<std::string>{"gmovr 0, 011ch", "pushr 0", "movr 0, 05h", "pushr 0", CallTo(-7),
                                        "movrrs 0"}));
    EXPECT_EQ(code.back(), "QuickCopy 16384, 0, 0100h");

    struct Case
    {
        const char* statement;
        int builtin;
    } cases[] = {
        {"s := s + \"x\";", -8}, {"s := s + a;", -9},          {"s := \"x\" + s;", -10},
        {"s := s + s;", -11},    {"s := \"x\" + \"y\";", -15}, {"s := a + \"x\";", -18},
        {"s := a + s;", -19},    {"s := f + s;", -21},         {"s := f + \"x\";", -22},
        {"s := s + f;", -23},    {"s := \"x\" + f;", -24},     {"s := \"x\";", -5},
        {"a := s;", -17},        {"Writeln(\"x\");", -6},      {"Writeln(a);", -16},
        {"Writeln('c');", -20},
    };
    // Each statement must call its builtin somewhere; the joined listing is printed when it does
    // not.
    for (const Case& c : cases)
    {
        auto lines = CodeOf(c.statement);
        EXPECT_NE(std::find(lines.begin(), lines.end(), CallTo(c.builtin)), lines.end())
            << c.statement << "\n"
            << cctest::Joined(lines);
    }
    // int := String passes the target by address: ConvertStringtoInt(&x, y).
    code = CodeOf("a := s;");
    // The target a is passed by address: gmovr loads 00h as an address, not a's value, and it is
    // pushed first.
    EXPECT_EQ(code[0], "gmovr 0, 00h");
    EXPECT_EQ(code[1], "pushr 0");
}

TEST(Expression, TypingErrors)
{
    struct Case
    {
        const char* statement;
        const char* error;
    } cases[] = {
        {"f := a + f;", "Types are different"},
        {"f := f + a;", "Types are different"},
        {"a := f;", "Types are different"},
        {"a := a + p;", "Can't perform operation because of pointer depth differences."},
        {"a := *a;", "Couldn't de-reference value."},
        {"p := @5;", "Can't take address of non-variable"},
        {"Sin(1);", "Couldn't perform operation on var or function parameter due to different types"},
        {"WriteInt(p);",
         "Could not assign variable (or function parameter) due to pointer level differences"},
        {"isStringEmpty(\"x\");", "Cannot make an assignment to this type"},
        {"Random(1, 2);", "Function takes different number of parameters than given."},
        {"a := Writeln() + 1;", "Unknown Type on Left"},
        {"a := ;", "Expected value"},
        {"a := 1 2;", "Expected Operation to continue or Semicolon to end expression."},
        {"a := (1 + 2;", "Found Big Sub-Tree at end of tree list."},
        {"a := / 2;", "Found a unary operator in GetValue()."},
        {"a := THEN;", "Expected Value but found 'THEN"},
        {"a := Window;", "Undeclared Var or Function or otherwise unrecognized text."},
    };
    for (const Case& c : cases)
    {
        // These failures report the bare message, without the line and column form that catalogue
        // numbers get.
        EXPECT_EQ(FailureOf(c.statement), c.error) << c.statement;
    }
}

TEST(Expression, EmptyBracketsFailWith4127)
{
    // 4127 is a catalogue number, so errorText is the full report and only its text part is
    // searched for.
    auto r = Compile("VAR a : int; BEGIN a := 1 + (); END;");
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.error, 4127);
    EXPECT_NE(r.errorText.find("Empty Expressions not allowed (i.e. '()')"), std::string::npos);
}

TEST(Expression, TakeAddressOfReferenceParameterFails)
{
    // Taking the address of a reference parameter is refused with a free-text message.
    auto r = Compile("FUNCTION F(@r : int); VAR q : *int; BEGIN q := @r; END;\nBEGIN END;");
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.errorText, "Can't Take Address of reference");
}

TEST(Expression, IntegerLikeTypesMix)
{
    // A colour parameter takes an integer; a char takes a character literal.
    auto r = Compile(
        "VAR c : Color; k : char; n : long;\nBEGIN SetfgColor(255); c := 3; k := 'x'; n := c + k; END;");
    // A successful compile is enough: the mixed Color, char and long operands must type-check.
    EXPECT_TRUE(r.Ok()) << r.errorText;
}

TEST(Expression, ReferenceParametersAreReadThroughTheirAddress)
{
    auto r = Compile("PROCEDURE P(@r : int); BEGIN r := r + 1; END;\nVAR a : int;\nBEGIN P(a); END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    // P's body lies from offset 0 to the entry offset; its first three instructions are skipped.
    auto body = cctest::Listing(*r.program, 0, r.program->Image().EntryOffset());
    // The reference's address sits at bp+0: it is loaded with movrbpi and read through with
    // movrri, and the store reloads it into register 16384 and writes through it.
    EXPECT_EQ(std::vector<std::string>(body.begin() + 3, body.begin() + 9),
              (std::vector<std::string>{"movrbpi 0, 00h", "movrri 0, 0", "movr 1, 01h", "add 0, 1",
                                        "movrbpi 16384, 00h", "movrir 16384, 0"}));
    auto main = MainListing(*r.program);
    // The call pushes a's address (gmovr, not its value) and calls P at code offset 00h.
    EXPECT_EQ(std::vector<std::string>(main.begin(), main.begin() + 3),
              (std::vector<std::string>{"gmovr 0, 00h", "pushr 0", "call 00h"}));
}
