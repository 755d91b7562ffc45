#include "script/compiler/TokenTables.h"

namespace script {

// First match wins: "-" before "-" (unary minus is the parser's business), and
// "&" before "&&", "<" before "<=", ">" before ">=", so those two-character
// entries are never reached by a run that begins with the shorter one.
const TokenOp kDefaultOperators[] = {
    {"-", tSub},       {"+", tAdd},       {"*", tMul},     {"/", tDiv},        {"&", tAnd},
    {"&&", tAndIf},    {"||", tOrIf},     {"^", tXor},     {"%", tMod},        {"(", tLParen},
    {")", tRParen},    {"-", tNeg},       {"{", tBegin},   {"}", tEnd},        {":=", tAssign},
    {":", tColon},     {";", tDelimExpr}, {"==", tEqual},  {"!=", tNotEqual},  {"!", tNot},
    {"<>", tNotEqual}, {"<", tLess},      {">", tGreater}, {"<=", tLessEqual}, {">=", tGreaterEqual},
    {"@", tTakeAddr},  {",", tComma},
};
const int kDefaultOperatorCount = static_cast<int>(sizeof kDefaultOperators / sizeof kDefaultOperators[0]);

// Each name carries the marker '!' in front. BEGIN and END stand twice; the
// first entry wins.
const TokenKeyword kDefaultKeywords[] = {
    {"!VAR", tVarBlock},
    {"!VARS", tVarBlock},
    {"!PROCEDURE", tFunction},
    {"!OVERLOAD", tOverload},
    {"!THREAD", tThread},
    {"!FUNCTION", tFunction},
    {"!STOPCOMPILE", tStopCompile},
    {"!BREAKCOMPILE", tBreakCompile},
    {"!BEGIN", tBegin},
    {"!RETURN", tReturn},
    {"!DIV", tDiv},
    {"!FOR", tFor},
    {"!REPEAT", tRepeat},
    {"!UNTIL", tUntil},
    {"!TO", tTo},
    {"!DO", tDo},
    {"!IF", tIf},
    {"!THEN", tThen},
    {"!ELSE", tElse},
    {"!STEP", tStep},
    {"!END", tEnd},
    {"!STOPCALC", tStopCalc},
    {"!INTEGER", tInteger},
    {"!INT", tInteger},
    {"!LONG", tLong},
    {"!UNSIGNED", tUnsigned},
    {"!CHAR", tChar},
    {"!BEGIN", tBegin},
    {"!MOD", tMod},
    {"!NOT", tNot},
    {"!END", tEnd},
    {"!INCLUDE", tInclude},
    {"!OR", tOr},
    {"!AND", tAnd},
    {"!ORIF", tOrIf},
    {"!ANDIF", tAndIf},
    {nullptr, 0},
};

const TokenFollowWord kFollowWords[] = {
    {tOr, "IF", tOrIf},
    {tAnd, "IF", tAndIf},
};
const int kFollowWordCount = static_cast<int>(sizeof kFollowWords / sizeof kFollowWords[0]);

} // namespace script
