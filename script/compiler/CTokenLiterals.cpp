// Blanks, comments, raw runs and literals of the tokenizer.

#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "script/compiler/CToken.h"
#include "script/compiler/CharClass.h"
#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"

namespace script {

// Comments := ( "/*" ... "*/" | "//" ... LF ) blanks
// Block comments do not nest; reaching the end of the text inside either kind
// is error 4098 (so a line comment on the last line needs its line feed).
void CToken::SkipComments()
{
    TokenPosition& pos = ThreadTokenPosition();
    for (;;)
    {
        if (m_pPos[0] == '/' && m_pPos[1] == '*')
        {
            pos.m_iColumn += 2;
            m_pPos += 2;
            while (!(m_pPos[0] == '*' && m_pPos[1] == '/'))
            {
                if (*m_pPos == '\0')
                    cError::Current()->Raise(ERR_TOKEN_EOL_INT);
                CountByte(pos, *m_pPos++);
            }
            pos.m_iColumn += 2;
            m_pPos += 2;
        }
        else if (m_pPos[0] == '/' && m_pPos[1] == '/')
        {
            for (;;)
            {
                char c = *m_pPos;
                if (c == '\0')
                    cError::Current()->Raise(ERR_TOKEN_EOL_INT);
                CountByte(pos, c);
                ++m_pPos;
                if (c == '\n')
                    break;
            }
        }
        else
            return;
        SkipBlanks();
    }
}

// GetString := comments ( name-run | operator-run | "'" )
// The longest run of one class, at most 200 bytes, into the token text.
// Answers its length; 0 when only comments were left before the end.
int CToken::GetString()
{
    cError err("GetString");
    try
    {
        SkipComments();
        char c = *m_pPos;
        if (c == '\0')
            return 0;
        int iLen = 0;
        if (IsNameChar(c))
        {
            while (IsNameChar(m_pPos[iLen]))
                ++iLen;
        }
        else if (c != '\'' && IsOperatorChar(c))
        {
            while (IsOperatorChar(m_pPos[iLen]))
                ++iLen;
        }
        else if (c == '\'')
            iLen = 1;
        else
            err.Raise(ERR_TOKEN_UNKNOWN_CHAR);

        ThreadTokenPosition().m_iColumn += iLen;
        err.Check(iLen <= kMaxTokenText, ERR_TOKEN_TOO_LARGE);
        SetText(m_pPos, iLen);
        m_iRunLength = iLen;
        m_pPos += iLen;
        return iLen;
    }
    catch (const ErrType&)
    {
        err.Propagate();
        return 0;
    }
}

// GetNumber := [ "0x" ] digits [ "b" ] [ "U" ] [ "k" ] [ "L" ]
// Decimal, hexadecimal (0x, lower-case x) or binary (b suffix, also after 0x);
// k multiplies by 1024; U and L are accepted and change nothing.
uint32_t CToken::GetNumber()
{
    cError err("GetNumber");
    try
    {
        const char* s = m_sText;
        int n = static_cast<int>(std::strlen(s));
        err.Check(n <= kMaxNumberText, ERR_TOKEN_NOT_NUMBER);

        enum class Mode
        {
            Decimal,
            Hex,
            Binary
        } mode = Mode::Decimal;
        int b = 0;
        int e = n;
        if (n > 1 && s[0] == '0' && s[1] == 'x')
        {
            mode = Mode::Hex;
            b = 2;
        }
        bool bKilo = false;
        if (e > b && s[e - 1] == 'L')
            --e;
        if (e > b && s[e - 1] == 'k')
        {
            bKilo = true;
            --e;
        }
        if (e > b && s[e - 1] == 'U')
            --e;
        if (e > b && s[e - 1] == 'b')
        {
            mode = Mode::Binary;
            --e;
        }

        uint64_t v = 0;
        switch (mode)
        {
        case Mode::Decimal:
            for (int i = b; i < e; ++i)
            {
                char c = s[i];
                err.Check(c >= '0' && c <= '9', ERR_TOKEN_NOT_NUMBER);
                v = v * 10 + static_cast<uint64_t>(c - '0');
                err.Check(v <= 0xFFFFFFFFu, ERR_TOKEN_NUMBER_TOO_LARGE);
            }
            break;
        case Mode::Hex:
            for (int i = b; i < e; ++i)
            {
                char c = s[i];
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
                int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
                err.Check(d >= 0, ERR_TOKEN_NOT_HEX_NUMBER);
                err.Check(i - b < 8, ERR_TOKEN_NUMBER_TOO_LARGE);
                v = v * 16 + static_cast<uint64_t>(d);
            }
            break;
        case Mode::Binary: {
            int iDigits = 0;
            for (int i = b; i < e; ++i)
            {
                char c = s[i];
                err.Check(c == '0' || c == '1', ERR_TOKEN_NOT_BINARY_NUMBER);
                if (iDigits > 0 || c == '1')
                    ++iDigits;
                err.Check(iDigits <= 32, ERR_TOKEN_NUMBER_TOO_LARGE);
                v = v * 2 + static_cast<uint64_t>(c - '0');
            }
            break;
        }
        }
        uint32_t r = static_cast<uint32_t>(v);
        if (bKilo)
            r <<= 10;
        return r;
    }
    catch (const ErrType&)
    {
        err.Propagate();
        return 0;
    }
}

// Number := integer [ "." integer ]
// A dot after the integer makes a float: the fraction is read as the next
// token, which must be an integer literal, and the text of both converted.
// There is no exponent. The integer part stays in the value field.
void CToken::ReadNumber(Token& tok, const char* pRun)
{
    tok.m_uValue = GetNumber();
    if (*m_pPos != '.')
    {
        tok.m_iKind = tNum;
        if (m_pScope != nullptr)
            tok.m_iType = kTypeCodeInt;
        return;
    }

    cError& err = *cError::Current();
    // A fraction is a plain integer: "1.2.3" does not nest float inside float.
    if (m_bFraction)
        err.Fail("Couldn't convert number to float");
    int iIntLen = static_cast<int>(m_pPos - pRun) + 1;
    if (iIntLen > kMaxJoinedText)
        err.Fail("Programmer Fault -- Found number > 99 chars.  Report to Orrery Works.");
    std::string sNumber(pRun, static_cast<size_t>(iIntLen));
    const char* pStart = m_pTokenStart;
    int iDepth = m_iIncludeDepth;
    ++m_pPos;
    ++ThreadTokenPosition().m_iColumn;

    std::unique_ptr<Token> pFraction;
    m_bFraction = true;
    try
    {
        pFraction.reset(GetToken(true));
    }
    catch (...)
    {
        m_bFraction = false;
        throw;
    }
    m_bFraction = false;
    if (pFraction == nullptr || pFraction->m_iKind != tNum || pFraction->m_iType == kTypeCodeChar)
        err.Fail("Couldn't convert number to float");
    sNumber += m_sText;

    double d = 0.0;
    std::from_chars(sNumber.data(), sNumber.data() + sNumber.size(), d);
    tok.m_fValue = static_cast<float>(d);
    tok.m_iKind = tFloat;
    tok.m_iType = m_pScope != nullptr ? kTypeCodeFloat : kTypeCodeFloatNoScope;
    if (m_iIncludeDepth == iDepth) // else the number's text has been released
        m_pTokenStart = pStart;
    SetText(sNumber.data(), static_cast<int>(sNumber.size()));
}

// String := '"' chars '"' { blanks '"' chars '"' }
// Adjacent quoted parts are joined; no escapes; a literal may not span a line.
void CToken::ReadStringLiteral(Token& tok, const char* pRun, bool bRaw)
{
    cError& err = *cError::Current();
    std::unique_ptr<char[]> pBuf(new (std::nothrow) char[kStringBufferSize]);
    if (pBuf == nullptr)
        err.Fail("Couldn't allocate array for string consumption.");

    TokenPosition& pos = ThreadTokenPosition();
    pos.m_iColumn -= static_cast<int>(m_pPos - pRun) - 1;
    m_pPos = pRun + 1;
    int iLen = 0;
    for (;;)
    {
        char c = *m_pPos;
        if (c == '\0')
            err.Fail("Found EOF while looking for string.");
        if (c == '\r' || c == '\n')
            err.Fail("Found CR or LF while looking for string");
        ++m_pPos;
        ++pos.m_iColumn;
        if (c == '"')
        {
            SkipBlanks();
            if (*m_pPos != '"')
                break;
            ++m_pPos;
            ++pos.m_iColumn;
            continue;
        }
        // The buffer keeps room for the NUL: nothing is stored past the limit.
        if (iLen + 1 >= kMaxStringLiteral)
            err.Fail("Exceeded static char array bounds");
        pBuf[iLen++] = c;
    }
    pBuf[iLen] = '\0';

    SetText(pBuf.get(), iLen < kMaxRawStringText ? iLen : kMaxRawStringText);
    if (bRaw)
    {
        tok.m_iKind = tRawString;
        return;
    }
    tok.m_iKind = tVar;
    tok.m_pRef = m_pContext != nullptr ? m_pContext->DeclareGlobalString(pBuf.get(), iLen) : nullptr;
}

// Char := "''" | "'" byte "'"   (no escapes; '' is the character 0)
void CToken::ReadCharLiteral(Token& tok, const char* pRun)
{
    TokenPosition& pos = ThreadTokenPosition();
    const char* p = pRun + 1;
    tok.m_iKind = tNum;
    tok.m_iType = kTypeCodeChar;
    if (*p == '\'')
    {
        tok.m_uValue = 0;
        m_pPos = p + 1;
        pos.m_iColumn += 1;
    }
    else
    {
        if (*p == '\0' || p[1] != '\'')
            cError::Current()->Fail("Invalid character.");
        tok.m_uValue = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        m_pPos = p + 2;
        pos.m_iColumn += 2;
    }
    SetText(pRun, static_cast<int>(m_pPos - pRun));
}

} // namespace script
