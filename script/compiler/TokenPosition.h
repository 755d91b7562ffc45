#pragma once
// The line and column counters that error reports print. They belong to the
// thread that tokenizes: one compilation (or one option string) at a time per
// thread, while other threads keep counters of their own.

namespace script {

struct TokenPosition
{
    int m_iLine = 1;        // line counter: starts at 1
    int m_iColumn = 0;      // column counter: starts at 0
    int m_iTokenColumn = 0; // column at which the current token began (printed by reports)
};

// This thread's counters. Inline: the tokenizer reaches them for every byte it
// counts. (One object per thread for the whole program: an inline function's
// static has a single definition.)
inline TokenPosition& ThreadTokenPosition()
{
    static constinit thread_local TokenPosition tPosition;
    return tPosition;
}

// One byte consumed: a line feed starts a new line; every byte, the line feed
// included, advances the column.
inline void CountByte(TokenPosition& pos, char c)
{
    if (c == '\n')
    {
        ++pos.m_iLine;
        pos.m_iColumn = 0;
    }
    ++pos.m_iColumn;
}

// Line 1, columns 0: the start of a compilation.
void ResetTokenPosition();

} // namespace script
