#pragma once
// FirstCharIndex: the entries of a keyword or operator table grouped by first
// character, so the tokenizer tries only the entries that can match a run.
// Entries keep their table order inside a group (the first match wins).

#include <cstdint>

#include "script/compiler/TokenTables.h"

namespace script {

// Keyword and operator tables of at most this many entries are indexed;
// larger ones are scanned in order.
constexpr int kMaxIndexedEntries = 256;

struct FirstCharIndex
{
    // list[from[c]] up to list[to[c]] (exclusive) are the positions of the
    // entries that begin with c.
    uint16_t from[256];
    uint16_t to[256];
    uint16_t list[kMaxIndexedEntries];

    // Keywords by their first character after the marker (a name of the
    // marker alone under the NUL byte; an empty name nowhere). False when the
    // table is too large to index.
    bool BuildForKeywords(const TokenKeyword* pKeywords);
    // Operators by their first character (empty and null texts nowhere).
    bool BuildForOperators(const TokenOp* pOps, int iCount);

    // The indexes of the default tables, built once.
    static const FirstCharIndex& DefaultKeywords();
    static const FirstCharIndex& DefaultOperators();
};

} // namespace script
