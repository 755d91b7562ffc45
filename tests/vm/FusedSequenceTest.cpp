// The fused sequences against the plain instructions: every operator with its
// operands in globals, locals and constants gives the same output both ways,
// and the sequences that matter for speed are really chosen.
#include "RunBothWays.h"

namespace {

using vmtest::RunBothWays;

// Runs the program plain and fused: both end with the same fault, which says
// `fault`, after the same output.
void ExpectTheSameFaultBothWays(const char* source, const char* fault, std::string outputs[2])
{
    std::string status[2];
    for (int fused = 0; fused < 2; ++fused)
        status[fused] = vmtest::RunOnce(source, fused == 1, outputs[fused]);
    EXPECT_NE(status[1].find(fault), std::string::npos) << status[1];
    EXPECT_EQ(status[0], status[1]);
    EXPECT_EQ(outputs[0], outputs[1]);
}

// Each operator of the language on integer and float operands.
struct Operator
{
    const char* type; // Integer or Float
    const char* op;
};
const Operator kOperators[] = {
    {"Integer", "+"},  {"Integer", "-"}, {"Integer", "*"},  {"Integer", "AND"},
    {"Integer", "OR"}, {"Integer", "^"}, {"Integer", "=="}, {"Integer", "<>"},
    {"Integer", "||"}, {"Integer", "<"}, {"Integer", ">"},  {"Float", "+"},
    {"Float", "-"},    {"Float", "*"},   {"Float", "/"},    {"Float", ">"},
};

// One procedure per operator, with the operands as globals, locals (a
// parameter and a local variable) and constants in every pairing; the
// results are summed as text so every one shows in the output.
std::string Program()
{
    std::string text = "var gi, gj, ri : Integer;\nvar gf, gg, rf : Float;\nvar out : String;\n";
    int n = 0;
    for (const Operator& o : kOperators)
    {
        const std::string t = o.type;
        const bool isFloat = t == "Float";
        const std::string r = isFloat ? "rf" : "ri";
        const std::string g1 = isFloat ? "gf" : "gi", g2 = isFloat ? "gg" : "gj";
        const std::string k = isFloat ? "Real(3)" : "3";
        const std::string name = "P" + std::to_string(n++);
        text += "procedure " + name + "(p : " + t + ");\nvar l : " + t + ";\nbegin\n  l := p;\n  " + r +
                " := " + g2 + ";\n";
        const std::string operands[][2] = {{g1, g2}, {"p", "l"}, {g1, k},   {"p", k}, {r, g2},
                                           {r, "l"}, {r, k},     {"l", g1}, {g1, "l"}};
        for (const auto& pair : operands)
        {
            text += "  " + r + " := " + pair[0] + " " + o.op + " " + pair[1] + ";\n";
            text += "  out := out + \" \" + " + r + ";\n";
        }
        // As IF tests them: a comparison folded with its branch.
        for (const auto& pair : {operands[0], operands[2], operands[3]})
            text += "  if " + pair[0] + " " + o.op + " " + pair[1] +
                    " then out := out + \"t\"; else out := out + \"f\";\n";
        text += "  Writeln(out);\n  out := \"\";\nend;\n";
    }
    text += "Begin\n  out := \"\";\n";
    for (const char* values : {"gi := -7; gj := 5; gf := Real(-7) / Real(2); gg := Real(5);",
                               "gi := 9; gj := -2; gf := Real(9); gg := Real(-1) / Real(4);"})
    {
        text += std::string("  ") + values + "\n  ri := 2; rf := Real(2);\n";
        for (int i = 0; i < n; ++i)
            text += "  P" + std::to_string(i) + "(" +
                    (std::string(kOperators[i].type) == "Float" ? "gf" : "gi") + ");\n";
    }
    text += "End;\n";
    return text;
}

TEST(FusedSequenceTest, EveryOperatorGivesThePlainResultWithItsOperandsFolded)
{
    const std::string source = Program();
    std::string outputs[2];
    std::set<vm::Handler> used;
    ASSERT_NO_FATAL_FAILURE(RunBothWays(source, outputs, used));
    EXPECT_GT(outputs[0].size(), 1000u) << outputs[0];
    vmtest::ExpectChosen(used, {
                                   vm::kFuseGlobalGlobalSub,
                                   vm::kFuseLocalLocalSubToGlobal,
                                   vm::kFuseGlobalImmMul,
                                   vm::kFuseLocalImmScmplt,
                                   vm::kFuseGlobalFmul,
                                   vm::kFuseGlobalGlobalFcmpgtJz,
                                   vm::kFuseGlobalImmCmpeqJz,
                                   vm::kFuseGlobalImmScmpgtJz,
                                   vm::kFuseLocalFdivToGlobal,
                                   vm::kFuseImmAnd,
                                   vm::kFuseGlobalGlobalFcmpgt,
                                   vm::kFusePushGlobal,
                                   vm::kFuseEpilogue,
                                   vm::kFuseCopyGlobal,
                                   vm::kFuseGlobalImmAddToGlobal,
                                   vm::kFusePrologue4,
                                   vm::kFuseStoreGlobal,
                                   vm::kFuseRegOrl,
                                   vm::kFuseRegFsub,
                               });
}

// A function's end and the argument pushes of a recursive call, fused and
// plain, inside script threads whose slices end at every point of them.
TEST(FusedSequenceTest, CallsAndReturnsAreTheSameFusedAndPlainAcrossThreadSwitches)
{
    const char* source = R"(
var acc, a, b : Integer;
function Fib(n : Integer) : Integer;
begin
  if n < 2 then return n;
  return Fib(n - 1) + Fib(n - 2);
end;
procedure Walk(n, d : Integer);
var m : Integer;
begin
  m := n - d;
  if n < 2 then acc := acc + n; else begin Walk(m, d); Walk(m - d, d); end
end;
thread worker(k : Integer) : Integer;
var x : Integer;
begin
  x := Fib(k);
  if k == 12 then a := x; else b := x;
end;
Begin
  acc := 0;
  worker(12);
  worker(13);
  Walk(14, 1);
  repeat Yield(); until ThreadsActive() == 0;
  Writeln("" + a + " " + b + " " + acc + " " + Fib(15));
End;
)";
    std::string outputs[2];
    std::set<vm::Handler> used;
    ASSERT_NO_FATAL_FAILURE(RunBothWays(source, outputs, used));
    EXPECT_EQ(outputs[1], "144 233 377 610\n");
    vmtest::ExpectChosen(used,
                         {vm::kFuseRegAddReturn, vm::kFuseResultAddReturn, vm::kFuseLocalReturn,
                          vm::kFuseLocalImmSubPush, vm::kFuseLocalLocalSubPush, vm::kFuseLocalLocalSubToLocal,
                          vm::kFusePushLocalLocal, vm::kFuseResultToLocal, vm::kFuseJumpEpilogue,
                          vm::kFuseCallPrologue4, vm::kFuseLocalImmScmpltJz});
}

// Recursion until the data registers run past the bank's end: near the end,
// where the windows no longer hold every cell the code uses, the fused
// sequences hand over to the plain instructions, so both ways print the same
// depths and stop with the same fault at the same register.
TEST(FusedSequenceTest, RecursionPastTheBanksEndFaultsTheSameFusedAndPlain)
{
    const char* source = R"(
function Down(n : Integer) : Integer;
begin
  Writeln("" + n);
  return 1 + (2 + (3 + Down(n + 1)));
end;
Begin
  Writeln("" + Down(0));
End;
)";
    std::string outputs[2];
    ExpectTheSameFaultBothWays(source, "lies outside its bank", outputs);
    EXPECT_NE(outputs[1].find("\n200\n"), std::string::npos) << "the recursion stopped early";
}

// A whole FOR loop run by one handler: inside script threads, the other
// thread samples the loop's globals between slices, so the samples show that
// every slice ends at the same instruction fused and plain.
TEST(FusedSequenceTest, WholeLoopsSwitchThreadsAtTheSameInstructionsFusedAndPlain)
{
    const char* source = R"(
var i, s, j, u, k, n : Integer;
var samples : String;
thread Summer(m : Integer) : Integer;
begin
  for i := 1 to 3000 do s := s + i;
  for j := -5 to 3000 do u := u + 3;
  for k := 1 to 3000 do n := n + m;
end;
thread Sampler(m : Integer) : Integer;
var t : Integer;
begin
  for t := 1 to m do samples := samples + " " + s + "/" + u + "/" + n;
end;
Begin
  Summer(3000);
  Sampler(40);
  repeat Yield(); until ThreadsActive() == 0;
  Writeln("" + s + " " + u + " " + n + samples);
End;
)";
    std::string outputs[2];
    std::set<vm::Handler> used;
    ASSERT_NO_FATAL_FAILURE(RunBothWays(source, outputs, used));
    EXPECT_EQ(outputs[1].substr(0, 21), "4501500 9018 9000000 ");
    vmtest::ExpectChosen(
        used, {vm::kFuseLoopGlobalAddSigned, vm::kFuseLoopImmAddSigned, vm::kFuseLoopLocalAddSigned});
}

// Calls that run out of stack: the fused call stores the return address and
// BP with one look at the stack, and the fault when they do not fit is the
// plain one, at the same depth.
TEST(FusedSequenceTest, CallsPastTheStacksEndFaultTheSameFusedAndPlain)
{
    const char* source = R"(
var deepest : Integer;
procedure Deep(n : Integer);
var pad : String;
begin
  deepest := n;
  pad := "x";
  Deep(n + 1);
end;
thread Runner(k : Integer) : Integer;
begin
  Deep(k);
end;
Begin
  Runner(0);
  repeat Yield(); until ThreadsActive() == 0;
  Writeln("" + deepest);
End;
)";
    std::string outputs[2];
    ExpectTheSameFaultBothWays(source, "Stack overflow", outputs);
}

// Two products added or subtracted, and conditions joined by AND, || and OR,
// each run as one handler: the same results as the plain instructions.
TEST(FusedSequenceTest, ProductsAndJoinedConditionsGiveThePlainResults)
{
    const char* source = R"(
var a, b, c, d, r : Integer;
var fa, fb, fc, fd, fr : Float;
var out : String;
Begin
  a := 7; b := -3; c := 5; d := 2;
  fa := Real(7) / Real(2); fb := Real(-3); fc := Real(5); fd := Real(1) / Real(4);
  r := a * b + c * d; out := out + " " + r;
  r := a * b - c * d; out := out + " " + r;
  r := a * a - a * a; out := out + " " + r;
  fr := fa * fb + fc * fd; out := out + " " + fr;
  fr := fa * fb - fc * fd; out := out + " " + fr;
  if (a == 7) AND (b == -3) then out := out + " t"; else out := out + " f";
  if (a == 7) AND (b == 3) then out := out + " t"; else out := out + " f";
  if (a == 1) || (b == -3) then out := out + " t"; else out := out + " f";
  if (a == 1) || (b == 3) then out := out + " t"; else out := out + " f";
  if (a == 1) OR (b == -3) then out := out + " t"; else out := out + " f";
  Writeln(out);
End;
)";
    std::string outputs[2];
    std::set<vm::Handler> used;
    ASSERT_NO_FATAL_FAILURE(RunBothWays(source, outputs, used));
    EXPECT_EQ(outputs[1].substr(0, 10), " -11 -31 0");
    EXPECT_NE(outputs[1].find(" t f t f t\n"), std::string::npos) << outputs[1];
    vmtest::ExpectChosen(used,
                         {vm::kFuseProductsAdd, vm::kFuseProductsSub, vm::kFuseProductsFadd,
                          vm::kFuseProductsFsub, vm::kFuseRegAndJz, vm::kFuseRegOrlJz, vm::kFuseRegOrJz});
}

} // namespace
