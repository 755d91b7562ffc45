#pragma once
// The token record that the tokenizer hands to its callers, and the token kinds.
// The kind numbers are stored in keyword and operator tables and in compiled
// structures: never renumber them.

#include <cstdint>

namespace script {

enum TokenKind : int
{
    tNone = 0,          // a word that is no keyword, variable, function or type
    tAdd = 1,           // +
    tMul = 2,           // * (also pointer in declarations and dereference)
    tSub = 3,           // -
    tDiv = 4,           // /  DIV
    tAnd = 5,           // &  AND
    tOr = 6,            // OR
    tVar = 7,           // a known variable; a string literal (its constant)
    tFunc = 8,          // a known function
    tNum = 9,           // integer literal; character literal
    tFloat = 10,        // float literal
    tAndIf = 11,        // ANDIF, AND IF  (&& reads as two tAnd)
    tOrIf = 12,         // ||  ORIF  OR IF
    tXor = 13,          // ^
    tMod = 14,          // %  MOD
    tNeg = 15,          // unary minus, set by the parser
    tLParen = 16,       // (
    tRParen = 17,       // )
    tColon = 19,        // :
    tDelimExpr = 20,    // ;
    tAssign = 21,       // :=
    tPtr = 22,          // pointer mark set by the parser
    tTakeAddr = 23,     // @
    tNot = 24,          // !  NOT
    tEqual = 25,        // ==
    tGreater = 26,      // >
    tLess = 27,         // <
    tNotEqual = 29,     // !=  <>
    tLessEqual = 30,    // <=
    tGreaterEqual = 31, // >=
    tComma = 33,        // ,
    tNamespace = 35,    // a namespace word of the built-in library (Window, ...)
    tEOF = 36,          // end of the text
    tInteger = 38,      // INTEGER, INT
    tLong = 40,         // LONG
    tChar = 41,         // CHAR
    tUnsigned = 42,     // UNSIGNED
    tVarBlock = 43,     // VAR, VARS
    tProcedure = 44,    // not produced by the default tables
    tFunction = 45,     // FUNCTION, PROCEDURE
    tOverload = 46,     // OVERLOAD
    tThread = 47,       // THREAD
    tBegin = 48,        // BEGIN  {
    tReturn = 49,       // RETURN
    tIf = 50,           // IF
    tThen = 51,         // THEN
    tElse = 52,         // ELSE
    tFor = 53,          // FOR
    tRepeat = 54,       // REPEAT
    tUntil = 55,        // UNTIL
    tTo = 56,           // TO
    tDo = 57,           // DO
    tStep = 58,         // STEP
    tStopCompile = 59,  // STOPCOMPILE
    tEnd = 60,          // END  }
    tInclude = 61,      // INCLUDE
    tBreakCompile = 62, // BREAKCOMPILE (never returned: the next token takes its place)
    tRawString = 63,    // a string literal read in raw-string mode
    tStopCalc = 64,     // STOPCALC
};

// Type codes the tokenizer gives literals: positions in the program's type list.
constexpr int kTypeCodeChar = 0;
constexpr int kTypeCodeInt = 4;
constexpr int kTypeCodeFloat = 9;
constexpr int kTypeCodeNone = -1;         // type not set
constexpr int kTypeCodeFloatNoScope = -2; // float literal read with no scope attached

struct Token
{
    int32_t m_iKind = tNone;
    // Integer value (unsigned bit pattern), or character code (sign-extended).
    uint32_t m_uValue = 0;
    uint32_t m_uValueHigh = 0; // always 0: integers are 32-bit
    float m_fValue = 0.0f;     // value of a tFloat literal
    int32_t m_iLine = 0;       // line of the token's start
    int32_t m_iCol = 0;        // column counter when the token was started
    int32_t m_iType = kTypeCodeNone;
    // Marks the parser sets; the tokenizer leaves them 0.
    int32_t m_iRefMark = 0;  // passed by reference
    int32_t m_iPtrMark = 0;  // pointer mark
    int32_t m_iPtrDepth = 0; // pointer depth
    int32_t m_iTakeAddr = 0; // address taken
    // The compiler's entry for kinds tVar (variable, string constant) and tFunc
    // (function), as answered by TokenScope / TokenContext; null otherwise.
    void* m_pRef = nullptr;
};

} // namespace script
