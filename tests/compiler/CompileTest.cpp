// Compile-level tests of declarations, statements and the compile driver: what
// compiles, the code it produces, and the exact failure of what does not.

#include "CompileTestSupport.h"

#include "script/compiler/Instruction.h"
#include "script/compiler/Program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using cctest::Compile;
using cctest::MainListing;
using script::Program;
using script::Variable;

namespace {

// Globals are stored under upper-case names, so the lookup converts the name before searching.
Variable* Global(Program& p, const char* name)
{
    return p.Globals().find(script::ToUpper(name));
}

} // namespace

TEST(Compile, BeginEndIsASingleRet)
{
    auto r = Compile("Begin End;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    EXPECT_EQ(MainListing(*r.program), std::vector<std::string>{"ret"});
}

// Any source with no main BEGIN..END block fails with the free-text error and the text "*", and so
// does empty source.
TEST(Compile, ScriptWithoutMainBlockFailsWithStar)
{
    for (const char* src : {"", "x := 5;", "VAR a : int;", "FUNCTION F; BEGIN END;"})
    {
        auto r = Compile(src);
        EXPECT_FALSE(r.Ok()) << src;
        EXPECT_EQ(r.error, script::ERR_FREE_TEXT) << src;
        EXPECT_EQ(r.errorText, "*") << src;
    }
}

TEST(Compile, TopLevelAutoGlobalIsInitialisedBeforeMain)
{
    // The undeclared x becomes an int global at offset 0. Its initializer loads 5 into register 0,
    // then stores it through register 16384 after gmovr with offset 00h, and this runs before the
    // block's own code.
    auto r = Compile("x := 5;\nBegin x := x + 1; End;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    Variable* x = Global(*r.program, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->type, script::kTypeInt);
    // The initializer runs first, at the entry offset, then the block.
    EXPECT_EQ(
        MainListing(*r.program),
        (std::vector<std::string>{"movr 0, 05h", "gmovr 16384, 00h", "movrir 16384, 0", "gmovrmi 0, 00h",
                                  "movr 1, 01h", "add 0, 1", "gmovr 16384, 00h", "movrir 16384, 0", "ret"}));
}

TEST(Compile, VarBlockInitialValuesJoinTheGlobalInitializer)
{
    // ":= 7" applies to both a and b, so two stores appear. a sits at 0 and b at 4, which puts s
    // at offset 8 with its 256-byte record.
    auto r = Compile("VAR a, b : INTEGER := 7;\n  s : String;\nBEGIN END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    auto code = MainListing(*r.program);
    // a := (b := 7): both stored before the main block's own ret.
    EXPECT_EQ(code.back(), "ret");
    EXPECT_EQ(std::count(code.begin(), code.end(), "movrir 16384, 0"), 2);
    EXPECT_EQ(Global(*r.program, "s")->size, 256u);
    EXPECT_EQ(Global(*r.program, "s")->offset, 8);
}

TEST(Compile, DeclarationTypes)
{
    // UNSIGNED on its own means uint, "**" before the type gives depth 2, and "*" after it gives
    // depth 1.
    auto r = Compile("VAR x, y : UNSIGNED;\n u : UNSIGNED LONG; c : unsigned char; p : **INTEGER; q : Char*;"
                     " f : float; k : rgbcolor;\nBEGIN END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    Program& p = *r.program;
    EXPECT_EQ(Global(p, "x")->type, script::kTypeUInt);
    EXPECT_EQ(Global(p, "y")->type, script::kTypeUInt);
    EXPECT_EQ(Global(p, "u")->type, script::kTypeULong);
    EXPECT_EQ(Global(p, "c")->type, script::kTypeUChar);
    EXPECT_EQ(Global(p, "p")->type, script::kTypeInt);
    EXPECT_EQ(Global(p, "p")->pointerDepth, 2);
    EXPECT_EQ(Global(p, "q")->pointerDepth, 1);
    EXPECT_EQ(Global(p, "f")->type, script::kTypeFloat);
    EXPECT_EQ(Global(p, "k")->type, script::kTypeRgbColor);
    // Every variable takes whole 4-byte slots, in declaration order.
    EXPECT_EQ(Global(p, "y")->offset, 4);
    // x is at 0, y at 4, u at 8 and c at 12, so an unsigned long takes one 4-byte slot here.
    EXPECT_EQ(Global(p, "c")->offset, 12);
}

// One failing source with its error number; text is null when only the number is checked.
struct FailCase
{
    const char* source;
    int error;        // expected error number
    const char* text; // expected free text (for error -2), or null
};

class CompileFailure : public testing::TestWithParam<FailCase>
{};

// The free text is compared only when the case gives one, and the comparison is exact, character
// for character.
TEST_P(CompileFailure, ReportsTheExactError)
{
    const FailCase& c = GetParam();
    auto r = Compile(c.source);
    ASSERT_FALSE(r.Ok()) << c.source;
    EXPECT_EQ(r.error, c.error) << c.source << "\n" << r.errorText;
    if (c.text)
    {
        EXPECT_EQ(r.errorText, c.text) << c.source;
    }
}

// Each message is matched word for word, so any change to the wording of a compiler message must
// be made here too.
INSTANTIATE_TEST_SUITE_P(
    Declarations, CompileFailure,
    testing::Values(
        FailCase{"VAR p : *CHAR*; BEGIN END;", -2,
                 "Pointer specifiers can only be made before or after type, but not both."},
        FailCase{"VAR x INTEGER; BEGIN END;", 4120, nullptr},
        FailCase{"VAR x : Blah; BEGIN END;", 4121, nullptr},
        FailCase{"VAR x : UNSIGNED UNSIGNED; BEGIN END;", 4121, nullptr},
        FailCase{"VAR x : INTEGER 5; BEGIN END;", -2, "Expected delimiter on var declaration"},
        FailCase{"VAR @ : INTEGER; BEGIN END;", -2,
                 "Expected variable name after Reference declaration. (i.e. &<var>)."},
        FailCase{"VAR a, 5 : INTEGER; BEGIN END;", 4117, nullptr},
        FailCase{"VAR a : int; a : int; BEGIN END;", -2, "Variable already declared: a"},
        FailCase{"FUNCTION F(); BEGIN END; BEGIN END;", -2, "Found empty () in Function declaration"},
        FailCase{"FUNCTION F(a : int := 3); BEGIN END; BEGIN END;", -2,
                 "Cannot initalize this variables in function/procedure initalizers or prototypes"},
        FailCase{"VAR v : int; FUNCTION v; BEGIN END; BEGIN END;", -2, "Function Name is already var"},
        FailCase{"FUNCTION 5; BEGIN END; BEGIN END;", -2, "Expected Function Name."},
        FailCase{"OVERLOAD VAR a : int; BEGIN END;", -2,
                 "\"Overload\" can only be used in the context \"Overload Function <funcname>\"."},
        FailCase{"5; BEGIN END;", 4113, nullptr},
        FailCase{"THEN BEGIN END;", -2, "WebDriver_Error -> Not ready to handle anything else"},
        FailCase{"x 5; BEGIN END;", -2, "Unrecognized Auto-Variable assignment"},
        FailCase{"x := ; BEGIN END;", -2,
                 "Can't automatically assign variable that is not directly assigned to a value."},
        FailCase{"x := y; BEGIN END;", -2, "Can't assign two undeclared variables."},
        FailCase{"INCLUDE foo BEGIN END;", -2,
                 "include filenames need to be surrounded by quotes, e.g. \"file.inc\""}));

// These sources fail inside statements, function bodies and assignments, not in declarations.
INSTANTIATE_TEST_SUITE_P(
    Statements, CompileFailure,
    testing::Values(
        FailCase{"VAR a : int; BEGIN IF a THEN BEGIN a := 1; END; ELSE a := 2; END;", -2,
                 "End cannot end with ';' with IF expressions."},
        FailCase{"BEGIN IF THEN x := 1; END;", -2, "IF needs expression - Expected form IF <exp> then"},
        FailCase{
            "VAR a : int; BEGIN FOR a TO 3 DO a := 1; END;", -2,
            "FOR..TO must assign an int, long, short, etc. as firt parameter.  Otherwise use FOR..UNTIL."},
        FailCase{"VAR f : Float; BEGIN FOR f := 1.5 TO 3 DO f := 2.0; END;", -2,
                 "FOR..TO must assign an int, long, short variable as first parameter."},
        FailCase{"VAR p : *int; BEGIN FOR p := p TO 3 DO x := 1; END;", -2,
                 "FOR..TO must assign an int, long, short variable as first parameter."},
        FailCase{"BEGIN FOR i := 1 TO DO x := 1; END;", -2, "For loop needs start expression"},
        FailCase{"BEGIN FOR i := 1 TO 3 STEP DO x := 1; END;", -2, "Couldn't understand STEP expression"},
        FailCase{"BEGIN REPEAT x := 1; x := 2; END;", -2, "Expected \"Until\" to end Repeat/Until block."},
        FailCase{"BEGIN UNTIL x; END;", -2, "Found Until without repeat"},
        FailCase{"BEGIN VAR x : int; END;", -2, "Can't do anything but tEnd right now."},
        FailCase{"BEGIN x := 1; END", -2, "Expected ';' after End."},
        FailCase{"FUNCTION F : int; BEGIN RETURN; END; BEGIN END;", -2, "Function must return a value"},
        FailCase{"FUNCTION F; BEGIN RETURN 5; END; BEGIN END;", -2, "Function does not have a return type."},
        FailCase{"FUNCTION F; BEGIN RETURN() 5; END; BEGIN END;", -2, "Expected ';' after Return."},
        FailCase{"BEGIN x := 1;", 4125, nullptr},
        FailCase{"PROCEDURE P; VAR t : int := P; BEGIN END; BEGIN END;", -2,
                 "Function is called before its body begins."},
        FailCase{"BEGIN y := x + 1; END;", -2, "Unrecognized Variable or Function"},
        FailCase{"BEGIN x := y; END;", -2, "Can't assign two undeclared variables."},
        FailCase{"VAR a : int; BEGIN a := (x := 1); END;", -2,
                 "Can't automatically assign variable that is not directly assigned to a value."},
        FailCase{"BEGIN x := Writeln(); END;", -2, "Could not assign variable (on right)"},
        FailCase{"BEGIN 5 := 3; END;", -2, "Cannot assign to a number"},
        FailCase{"VAR a : int; BEGIN a + 1 := 3; END;", -2, "Cannot make an assignment to this type"},
        FailCase{"BEGIN \"abc\" := 3; END;", -2, "Cannot make an assignment to this type"},
        FailCase{"FUNCTION F(n : int) : int; BEGIN F := F(1, 2); END; BEGIN END;", -2,
                 "Function takes different number of parameters than given."}));

TEST(Compile, FunctionWithoutParenthesesHasNoParameters)
{
    // "F" and "F()" compile the same call. A function with no parentheses has no parameters, and
    // its area is only the 4-byte base word.
    auto r = Compile("FUNCTION F; BEGIN END;\nBEGIN F; F(); END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    const script::Function* f = r.program->Functions().find("F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->paramCount, 0);
    EXPECT_EQ(f->paramArea, 4u);
    // Exactly 4 bytes of parameter area: no addsp after the call.
    EXPECT_EQ(MainListing(*r.program),
              (std::vector<std::string>{"call 00h", "movrrs 0", "call 00h", "movrrs 0", "ret"}));
    // The range from 0 to the entry offset holds the function bodies, which come before the main
    // block. Here the prologue's "addr 32768, 04h" adds the 4-byte parameter area.
    EXPECT_EQ(cctest::Listing(*r.program, 0, r.program->Image().EntryOffset()),
              (std::vector<std::string>{"pushr 32768", "movrr 32768, 32769", "addr 32768, 04h", "popr 32768",
                                        "ret"}));
}

TEST(Compile, CallingConventionOfAFunctionWithParametersLocalsAndResult)
{
    // The parameter area is 4 + 4 + 256 = 264 (0108h), which appears in the prologue. "subr 32769,
    // 08h" reserves 8 bytes for the result and t, and the epilogue frees the same 8.
    auto r = Compile("FUNCTION Add(a : int, s : String) : int;\n"
                     "VAR t : int;\n"
                     "BEGIN t := a; Add := t; END;\n"
                     "VAR g : String;\n"
                     "BEGIN g := \"x\"; Add(2, g); END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    const script::Function* f = r.program->Functions().find("ADD");
    ASSERT_NE(f, nullptr);
    // 4 + 4 (int) + 256 (String record)
    EXPECT_EQ(f->paramArea, 264u);
    EXPECT_EQ(f->target, 0);
    auto body = cctest::Listing(*r.program, 0, r.program->Image().EntryOffset());
    std::vector<std::string> prologue(body.begin(), body.begin() + 4);
    EXPECT_EQ(prologue, (std::vector<std::string>{"pushr 32768", "movrr 32768, 32769", "addr 32768, 0108h",
                                                  "subr 32769, 08h"}));
    // a at BP+0, result and t below the return address and saved BP.
    EXPECT_EQ(body[4], "movrbpi 0, 00h");
    std::vector<std::string> epilogue(body.end() - 5, body.end());
    // The result is read at 0fffffef4h, which is -268, before BP is popped, and it is handed back
    // with movrsr.
    EXPECT_EQ(epilogue, (std::vector<std::string>{"addr 32769, 08h", "movrbpi 0, 0fffffef4h", "movrsr 0",
                                                  "popr 32768", "ret"}));
    // The call: word pushed, String copied onto the stack, arguments removed.
    auto main = MainListing(*r.program);
    std::string text = cctest::Joined(main);
    // The int is pushed, then 0100h (256) bytes are reserved below SP and QuickCopy copies the
    // String there. "addsp 0104h" removes 260 bytes, which is the parameter area minus the base
    // word.
    EXPECT_NE(text.find("movr 0, 02h\npushr 0\ngmovr 0, 00h\nmovr 1, 0100h\nsub 32769, 1\nmovrr 1, 32769\n"
                        "QuickCopy 1, 0, 0100h\ncall 00h\naddsp 0104h\nmovrrs 0\n"),
              std::string::npos)
        << text;
}

TEST(Compile, IfElseJumpsArePatched)
{
    // The loop below keeps the last jz and the last jmp it decodes; this source produces one of
    // each.
    auto r = Compile("VAR a : int;\nBEGIN IF a > 1 AND a < 5 THEN a := 1; ELSE a := 2; END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    auto code = MainListing(*r.program);
    // cond; cmpbool; jz else; then; jmp end; else: ...; end: ret
    uint32_t entry = r.program->Image().EntryOffset();
    const auto& img = r.program->Image();
    uint32_t at = entry;
    uint32_t jzTarget = 0, jmpTarget = 0, jmpAt = 0;
    while (at < img.CodeLength())
    {
        auto insn = script::DecodeInstruction(img.Code(), img.CodeLength(), at);
        ASSERT_TRUE(insn);
        if (insn->opcode == uint32_t(script::Opcode::op_jz))
        {
            jzTarget = insn->operands[0];
        }
        if (insn->opcode == uint32_t(script::Opcode::op_jmp))
        {
            jmpTarget = insn->operands[0];
            jmpAt = at;
        }
        at += insn->length;
    }
    // The jz target is 8 bytes past the jmp, so the jmp is 8 bytes long. The jmp target is 4 bytes
    // before the end, where the final 4-byte ret sits.
    EXPECT_EQ(jzTarget, jmpAt + 8);             // the ELSE statement follows the jmp
    EXPECT_EQ(jmpTarget, img.CodeLength() - 4); // the final ret
    EXPECT_NE(std::find(code.begin(), code.end(), "and 0, 1"), code.end());
}

TEST(Compile, ForLoopShapeIncrementsTheVariableInPlace)
{
    // x is at offset 0 and the auto-declared i at 04h. The loop jumps forward to its test at 08ch
    // and then jumps back to the body at 02ch while the signed test i > 3 is false. i is raised
    // with PlusEqual through its address.
    auto r = Compile("VAR x : int;\nBEGIN FOR i := 1 TO 3 DO x := x + i; END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    EXPECT_EQ(MainListing(*r.program),
              (std::vector<std::string>{"movr 0, 01h", "gmovr 16384, 04h", "movrir 16384, 0", // i := 1
                                        "jmp 08ch",                                           // to the test
                                        "gmovrmi 0, 00h", "gmovrmi 1, 04h", "add 0, 1", "gmovr 16384, 00h",
                                        "movrir 16384, 0",                                       // body
                                        "gmovr 16384, 04h", "movr 0, 01h", "PlusEqual 16384, 0", // [&i] += 1
                                        "gmovrmi 0, 04h", "movr 1, 03h", "scmpgt 0, 1", // test: i > 3, signed
                                        "jz 02ch", // back to the body while false
                                        "ret"}));
}

TEST(Compile, ForWithStepAndRepeatForms)
{
    // STEP 5 loads 5 and adds it in place. "REPEAT UNTIL;" with no condition and no body must
    // compile to a jmp whose target is its own offset.
    auto r = Compile("VAR x : int;\nBEGIN FOR x := 10 TO 20 STEP 5 DO BEGIN END\n"
                     "REPEAT UNTIL;\nREPEAT x := x - 1; UNTIL x == 0; END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    std::string text = cctest::Joined(MainListing(*r.program));
    EXPECT_NE(text.find("movr 0, 05h\nPlusEqual 16384, 0\n"), std::string::npos) << text;
    // REPEAT UNTIL; jumps to itself for ever.
    const auto& img = r.program->Image();
    bool selfJump = false;
    for (uint32_t at = img.EntryOffset(); at < img.CodeLength();)
    {
        auto insn = script::DecodeInstruction(img.Code(), img.CodeLength(), at);
        ASSERT_TRUE(insn);
        selfJump |= insn->opcode == uint32_t(script::Opcode::op_jmp) && insn->operands[0] == at;
        at += insn->length;
    }
    EXPECT_TRUE(selfJump) << text;
    // An UNTIL condition goes through cmpbool and a jz that jumps back while the condition is
    // false.
    EXPECT_NE(text.find("cmpeq 0, 1\ncmpbool 0\njz "), std::string::npos) << text;
}

TEST(Compile, ReturnSequences)
{
    // RETURN in F computes a*2, frees its 4 bytes of locals and sets the result. P reserves and
    // frees t with no result move. The main block's RETURN F(1) gives one ret and the block end
    // gives a second.
    auto r = Compile("FUNCTION F(a : int) : int; BEGIN RETURN a * 2; END;\n"
                     "PROCEDURE P; VAR t : int; BEGIN RETURN; END;\n"
                     "BEGIN RETURN F(1); END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    std::string all = cctest::Joined(cctest::Listing(*r.program, 0, r.program->Image().CodeLength()));
    EXPECT_NE(all.find("mul 0, 1\naddr 32769, 04h\nmovrsr 0\npopr 32768\nret\n"), std::string::npos) << all;
    EXPECT_NE(all.find("subr 32769, 04h\naddr 32769, 04h\npopr 32768\nret\n"), std::string::npos) << all;
    EXPECT_NE(all.find("addsp 04h\nmovrrs 0\nret\nret\n"), std::string::npos) << all;
}

TEST(Compile, ThreadFunctionsStartWithCallThr)
{
    // callThr carries the target and 08h bytes of arguments, and those 8 bytes are removed after
    // the call, as with a plain call.
    auto r = Compile("THREAD T(n : int, m : int); BEGIN END;\nBEGIN T(1, 2); END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    std::string text = cctest::Joined(MainListing(*r.program));
    EXPECT_NE(text.find("callThr 00h, 08h\naddsp 08h\nmovrrs 0\n"), std::string::npos) << text;
}

TEST(Compile, ResolutionByArgumentCountAndOverloadedUserFunctions)
{
    // Each overload of G is chosen by argument count. G(1) removes 04h and G(1, 2) removes 08h.
    // The Cls calls with 0, 1 and 2 arguments resolve to -3024, -3037 and -3038.
    auto r = Compile("FUNCTION G(a : int) : int; BEGIN G := a; END;\n"
                     "OVERLOAD FUNCTION G(a : int, b : int) : int; BEGIN G := b; END;\n"
                     "BEGIN x := G(1) + G(1, 2); Cls(); Cls(1); Cls(1, 2); END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    std::string text = cctest::Joined(MainListing(*r.program));
    const auto& fl = r.program->Functions();
    const script::Function* g1 = fl.FindByCount("G", 1);
    const script::Function* g2 = fl.FindByCount("G", 2);
    ASSERT_TRUE(g1 && g2);
    char buf[64];
    std::snprintf(buf, sizeof buf, "call 0%xh\naddsp 04h", g1->target);
    EXPECT_NE(text.find(buf), std::string::npos) << text;
    std::snprintf(buf, sizeof buf, "call 0%xh\naddsp 08h", g2->target);
    EXPECT_NE(text.find(buf), std::string::npos) << text;
    for (int n : {-3024, -3037, -3038})
    {
        // Negative numbers are written as their 32-bit unsigned hex, which is how call operands
        // appear in the listing.
        std::snprintf(buf, sizeof buf, "call 0%xh", uint32_t(n));
        EXPECT_NE(text.find(buf), std::string::npos) << n;
    }
}

// Inside a function with a result its name followed by "(" calls the
// function (itself, or the overload with that many parameters); the name alone
// stays the result variable.
TEST(Compile, AFunctionCallsItselfByItsNameWithParentheses)
{
    auto r = Compile(
        "FUNCTION G(a : int) : int; BEGIN G := a; END;\n"
        "OVERLOAD FUNCTION G(a : int, b : int) : int; BEGIN G := b; G := G + G(a) + G(a, b - 1); END;\n"
        "BEGIN x := G(1, 2); END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    const auto& fl = r.program->Functions();
    const script::Function* g1 = fl.FindByCount("G", 1);
    const script::Function* g2 = fl.FindByCount("G", 2);
    ASSERT_TRUE(g1 && g2);
    // The listing runs from the two-parameter body's start to the main entry, which assumes that
    // body is the last function placed.
    std::string body =
        cctest::Joined(cctest::Listing(*r.program, uint32_t(g2->target), r.program->Image().EntryOffset()));
    char buf[64];
    for (const script::Function* g : {g1, g2})
    {
        // Each self-call removes its parameter area minus the 4-byte base word.
        std::snprintf(buf, sizeof buf, "call 0%xh\naddsp 0%xh", uint32_t(g->target), g->paramArea - 4);
        EXPECT_NE(body.find(buf), std::string::npos) << body;
    }
    // The result variable is stored, then read back before the calls.
    std::snprintf(buf, sizeof buf, "movrbpi 0, 0%xh", uint32_t(g2->resultVar->offset));
    EXPECT_NE(body.find(buf), std::string::npos) << body;
}

TEST(Compile, LocalInitialValuesRunAfterThePrologue)
{
    // After the prologue reserves 4 bytes, the initial value 9 is stored at bp-8 (0fffffff8h)
    // before the empty body, and the epilogue then frees the slot.
    auto r = Compile("PROCEDURE P; VAR t : int := 9; BEGIN END;\nBEGIN P; END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    auto body = cctest::Listing(*r.program, 0, r.program->Image().EntryOffset());
    EXPECT_EQ(body, (std::vector<std::string>{"pushr 32768", "movrr 32768, 32769", "addr 32768, 04h",
                                              "subr 32769, 04h", "movr 0, 09h", "lea_bp 16384, 0fffffff8h",
                                              "movrir 16384, 0", "addr 32769, 04h", "popr 32768", "ret"}));
}

TEST(Compile, IncludeFileIsReadInPlace)
{
    std::string dir = testing::TempDir();
    std::string inc = dir + "/cc_include_test.inc";
    {
        std::ofstream out(inc);
        out << "VAR fromInclude : int := 3;\n";
    }
    // The include name is an absolute path inside quotes, and the file's declaration becomes a
    // global of the main source.
    auto r = Compile("INCLUDE \"" + inc + "\"\nBEGIN fromInclude := fromInclude + 1; END;");
    ASSERT_TRUE(r.Ok()) << r.errorText;
    EXPECT_NE(Global(*r.program, "fromInclude"), nullptr);
    std::remove(inc.c_str());
}

TEST(Compile, ContinueModeAddsToAnExistingProgram)
{
    script::Compiler c;
    c.SetEcho(false);
    // CompileContinue appends code: the new main entry starts at the old code length, and
    // auto-globals can be added.
    auto program = c.CompileText("VAR g : int;\nBEGIN g := 1; END;");
    ASSERT_TRUE(program);
    uint32_t saved = program->Image().CodeLength();
    ASSERT_TRUE(c.CompileContinue(*program, "i2 := 10; Begin g := i2; End;\n")) << c.LastErrorText();
    EXPECT_EQ(program->Image().EntryOffset(), saved);
    EXPECT_NE(Global(*program, "i2"), nullptr);
    // A failing continue compile leaves the code as it was.
    uint32_t before = program->Image().CodeLength();
    // A failed continue compile restores the code length, and its error text is kept.
    EXPECT_FALSE(c.CompileContinue(*program, "Begin g := ; End;"));
    EXPECT_EQ(program->Image().CodeLength(), before);
    EXPECT_EQ(c.LastErrorText(), "Expected value");
}

TEST(Compile, MissingSourceFileFails)
{
    script::Compiler c;
    c.SetEcho(false);
    EXPECT_EQ(c.CompileFile("/nonexistent/dir/script.txt"), nullptr);
    // The error text names the path that could not be opened.
    EXPECT_EQ(c.LastErrorText(), "Couldn't open /nonexistent/dir/script.txt");
}

TEST(Compile, EchoesTheSourceAndTheBanners)
{
    std::vector<std::string> lines;
    // The sink is cleared before any assertion runs, so it never outlives the local vector.
    script::SetMessageSink([&](std::string_view l) { lines.emplace_back(l); });
    script::Compiler c;
    auto p = c.CompileText("BEGIN\r\n\tEND;");
    script::SetMessageSink(nullptr);
    ASSERT_TRUE(p);
    ASSERT_GE(lines.size(), 4u);
    // Each echoed line ends with a space. The CR-LF splits the lines and the tab is echoed as a
    // space.
    EXPECT_EQ(lines[0], "BEGIN ");
    EXPECT_EQ(lines[1], " END; ");
    EXPECT_EQ(lines[2], "--------------------- COMPILING -------------------- ");
    EXPECT_EQ(lines.back(), "--------------------- NO ERRORS -------------------- ");
}

TEST(Compile, NestingLimitsEndWithAnErrorNotACrash)
{
    // 5000 open parentheses, 5000 BEGINs and a 5000-term "+ a" chain each hit a depth limit before
    // the end of the source, and each must end in an error message, not a crash. The left-to-right
    // chain counts as nesting too.
    std::string deep = "BEGIN x := ";
    for (int i = 0; i < 5000; ++i)
    {
        deep += "( ";
    }
    deep += "1";
    auto r = Compile(deep);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.errorText, "Expression is too deeply nested.");

    std::string blocks = "BEGIN ";
    for (int i = 0; i < 5000; ++i)
    {
        blocks += "BEGIN ";
    }
    r = Compile(blocks);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.errorText, "Statements are nested too deeply.");

    std::string chain = "VAR a : int; BEGIN a := 1";
    for (int i = 0; i < 5000; ++i)
    {
        chain += " + a";
    }
    r = Compile(chain + "; END;");
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.errorText, "Expression is too deeply nested.");
}

TEST(Compile, HardLimitsOfTheImageAreReported)
{
    // Global initializer: 102,400 bytes of top-level initial-value code.
    std::string init;
    // 3000 auto-global initializers together exceed the initializer area, and 20000 increment
    // statements exceed the code area. Each limit has its own message.
    for (int i = 0; i < 3000; ++i)
    {
        init += "g" + std::to_string(i) + " := " + std::to_string(i) + ";\n";
    }
    auto r = Compile(init + "BEGIN END;");
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.errorText, "Could not allocate global initializer");

    // Code area: 1 MiB.
    std::string body = "VAR a : int;\nBEGIN\n";
    for (int i = 0; i < 20000; ++i)
    {
        body += "a := a + 1;\n";
    }
    r = Compile(body + "END;");
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.errorText, "Code area is full.");
}

TEST(Compile, ListingNamesGlobalsAndLocals)
{
    std::vector<std::string> lines;
    script::SetMessageSink([&](std::string_view l) { lines.emplace_back(l); });
    script::Compiler c;
    c.SetEcho(false);
    // Listing mode annotates each operand with its variable's name: "bp0 = a" for a BP-relative
    // parameter and "00h = g" for a global offset.
    c.SetListing(true);
    auto p = c.CompileText(
        "VAR g : int;\nFUNCTION F(a : int) : int; BEGIN F := a + g; END;\nBEGIN g := F(1); END;");
    script::SetMessageSink(nullptr);
    ASSERT_TRUE(p) << c.LastErrorText();
    std::string all = cctest::Joined(lines);
    EXPECT_NE(all.find("movrbpi         0, 00h    (bp0 = a)\n"), std::string::npos) << all;
    EXPECT_NE(all.find("gmovrmi         1, 00h    (00h = g)\n"), std::string::npos) << all;
    EXPECT_NE(all.find("call            00h\n"), std::string::npos) << all;
}

TEST(Compile, FileModeFindsIncludesBesideTheScript)
{
    std::string dir = testing::TempDir();
    std::string main = dir + "/cc_main_test.tes";
    std::string inc = dir + "/cc_beside_test.inc";
    {
        std::ofstream(inc) << "FUNCTION Three : int; BEGIN Three := 3; END;\n";
        std::ofstream(main) << "INCLUDE \"cc_beside_test.inc\"\nBEGIN x := Three(); END;\n";
    }
    script::Compiler c;
    c.SetEcho(false);
    // In file mode, an include given only as a file name is found in the script's own directory.
    // The temporary files are removed even when compiling fails, because the check above them does
    // not stop the test.
    c.SetSourceFile(main);
    std::unique_ptr<Program> p(c.Compile(script::Compiler::kModeFile, nullptr));
    EXPECT_TRUE(p) << c.LastErrorText();
    std::remove(main.c_str());
    std::remove(inc.c_str());
}
