#pragma once
// The downloader's own operator and keyword tables for the tokenizer, used for
// file parameters and for the scheme of a URL, and the token kinds they give.

#include "script/compiler/TokenTables.h"

#include <string>

namespace web {

// Kinds the tokenizer gives meanings of its own (see script/compiler/Token.h:
// tNum, tEOF, tStopCompile, tInclude, tBreakCompile ...) are kept clear of by the
// kinds added here.
enum WebToken : int
{
    wNumber = 9, // the tokenizer's integer literal
    wHttp = 10,
    wFtp = 11,
    wSchemeSep = 12, // "://"
    wFileSize = 14,
    wRedirs = 15,
    wOverwrite = 16,
    wImageSize = 18,
    wFileTypes = 19,
    wOn = 20,
    wOff = 21,
    wGreater = 22,
    wGreaterEqual = 23,
    wLess = 24,
    wLessEqual = 25,
    wEquals = 26,
    wColon = 27,
    wDash = 28,
    wTimes = 29, // "x"
    wImageWidth = 30,
    wImageHeight = 31,
    wFileDate = 32,
    wEnd = 36, // the tokenizer's end of text
    wComma = 37,
    wSemicolon = 38,
    wJpeg = 39,
    wGif = 40,
    wAny = 41,
    wTif = 42,
    wNot = 44, // "!" and NOT
    wNull = 45,
    wExplicit = 46,
    wTimeLimit = 80, // TIMEOUT: seconds a transfer may take
    wMinRate = 81,   // MINRATE: bytes a second a transfer must keep up
    wRateTime = 82,  // RATETIME: seconds the rate is averaged over
};

extern const script::TokenOp kWebOperators[];
extern const int kWebOperatorCount;
extern const script::TokenKeyword kWebKeywords[];

// The exclamation mark is not an operator character of the tokenizer, so a
// text is handed to it with each "!" replaced by this stand-in, which the
// operator table maps to the same kind as NOT.
constexpr char kNotStandIn = '~';
std::string WithNotStandIn(std::string text);

} // namespace web
