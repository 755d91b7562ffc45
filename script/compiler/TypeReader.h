#pragma once
// GetTypeString: reads a type from the token stream.
//
//   type := { "*" } ( INTEGER | INT | LONG | CHAR
//                   | UNSIGNED [ INTEGER | INT | LONG | CHAR ]
//                   | type-name ) { "*" }
//
// Marks may stand before or after the type, not on both sides; their number is
// the pointer depth. UNSIGNED alone (followed by ";" or ":=") is "uint".

#include "script/compiler/CToken.h"
#include "script/compiler/TypeList.h"

namespace script {

struct TypeSpec
{
    int type = kTypeNone;
    int pointerDepth = 0;
    int marksBefore = 0;
    int marksAfter = 0;
};

// Reads one type; the token after it is left for the caller. Failures are
// raised in the scope "GetTypeString". `unknownTypeText` is the message for a
// type name that is not in the list.
// With `checkSides` false, marks on both sides are left for the caller to judge.
TypeSpec GetTypeString(CToken& tok, const TypeList& types, const char* unknownTypeText = "Couldn't find type",
                       bool checkSides = true);

constexpr const char* kBothSidesText =
    "Pointer specifiers can only be made before or after type, but not both.";

// Reads the next token; a tokenizer error that stopped without throwing
// becomes "Premature EOF." so callers never see a null token.
Token& NextToken(CToken& tok);

} // namespace script
