#pragma once
// The downloader's own operator and keyword tables for the tokenizer, used for
// file parameters and for the scheme of a URL, and the token kinds they give.

#include "script/compiler/TokenTables.h"

#include <string>

namespace web {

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
