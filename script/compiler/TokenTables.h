#pragma once
// Keyword and operator tables. The tokenizer starts with the script language's
// tables; SetTables replaces them (the toolkit's font table, the downloader's
// parameter table).

#include "script/compiler/Token.h"

namespace script {

// One operator: its text and kind. Operator tables carry an explicit count.
struct TokenOp
{
    const char* m_sText;
    int m_iKind;
};

// One keyword: its name behind a marker character ("!VAR") and its kind.
// A keyword table ends with an entry whose name is nullptr.
struct TokenKeyword
{
    const char* m_sName;
    int m_iKind;
};

// The script language's tables, searched in order (the first match wins).
extern const TokenOp kDefaultOperators[];
extern const int kDefaultOperatorCount; // 27
extern const TokenKeyword kDefaultKeywords[];

// Follow words: a token of kind m_iKind followed by the word m_sWord becomes
// m_iNewKind (OR IF -> ORIF, AND IF -> ANDIF).
struct TokenFollowWord
{
    int m_iKind;
    const char* m_sWord;
    int m_iNewKind;
};
extern const TokenFollowWord kFollowWords[];
extern const int kFollowWordCount;

} // namespace script
