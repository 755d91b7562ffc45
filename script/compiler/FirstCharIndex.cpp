/*
 * Builds FirstCharIndex tables with a counting sort. Build counts the entries for each key byte,
 * turns the counts into group starts, then writes each entry's position into its group in table
 * order. The keyword and operator builders differ only in which byte is an entry's key. The
 * default indexes are built on first use and shared.
 */
#include "script/compiler/FirstCharIndex.h"

#include <cstring>

namespace script {

namespace {

// Fills the index so that its groups hold the positions 0..count-1 by key, in
// order. Keys below 0 are left out.
template <typename KeyOf>
void Build(FirstCharIndex& index, int count, KeyOf key)
{
    std::memset(index.to, 0, sizeof index.to);
    for (int i = 0; i < count; ++i)
    {
        int c = key(i);
        if (c >= 0)
            ++index.to[c];
    }
    // These are prefix sums, and to[c] is reset to from[c] to act as a write cursor. For the keys
    // 'b', 'a', 'b', from['a'] is 0 and from['b'] is 1. After the last pass, to['a'] is 1, to['b']
    // is 3 and list holds 1, 0, 2.
    uint16_t at = 0;
    for (int c = 0; c < 256; ++c)
    {
        index.from[c] = at;
        at = static_cast<uint16_t>(at + index.to[c]);
        index.to[c] = index.from[c];
    }
    for (int i = 0; i < count; ++i)
    {
        int c = key(i);
        if (c >= 0)
            index.list[index.to[c]++] = static_cast<uint16_t>(i);
    }
}

} // namespace

bool FirstCharIndex::BuildForKeywords(const TokenKeyword* pKeywords)
{
    int n = 0;
    // Counting stops at the null name or once past kMaxIndexedEntries, so an over-long table is
    // rejected without counting it to its end.
    while (n <= kMaxIndexedEntries && pKeywords[n].m_sName != nullptr)
        ++n;
    if (n > kMaxIndexedEntries)
        return false;
    Build(*this, n, [pKeywords](int i) {
        const char* name = pKeywords[i].m_sName;
        // The key is name[1], the byte after the marker, so a name of the marker alone is keyed by
        // its terminating NUL.
        return name[0] == '\0' ? -1 : static_cast<int>(static_cast<unsigned char>(name[1]));
    });
    return true;
}

bool FirstCharIndex::BuildForOperators(const TokenOp* pOps, int iCount)
{
    if (iCount > kMaxIndexedEntries)
        return false;
    Build(*this, iCount, [pOps](int i) {
        const char* t = pOps[i].m_sText;
        return t == nullptr || t[0] == '\0' ? -1 : static_cast<int>(static_cast<unsigned char>(t[0]));
    });
    return true;
}

const FirstCharIndex& FirstCharIndex::DefaultKeywords()
{
    static const FirstCharIndex index = [] {
        FirstCharIndex i{};
        i.BuildForKeywords(kDefaultKeywords);
        return i;
    }();
    return index;
}

const FirstCharIndex& FirstCharIndex::DefaultOperators()
{
    static const FirstCharIndex index = [] {
        FirstCharIndex i{};
        i.BuildForOperators(kDefaultOperators, kDefaultOperatorCount);
        return i;
    }();
    return index;
}

} // namespace script
