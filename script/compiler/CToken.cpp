#include "script/compiler/CToken.h"

#include <cstring>
#include <new>

#include "script/compiler/CharClass.h"
#include "script/compiler/Error.h"
#include "script/compiler/NameHash.h"
#include "script/compiler/TokenPosition.h"

namespace script {

CToken::CToken(const char* sText, TokenScope* pScope)
    : m_pText(sText != nullptr ? sText : ""), m_pPos(m_pText), m_pOps(kDefaultOperators),
      m_iOpCount(kDefaultOperatorCount), m_pKeywords(kDefaultKeywords), m_pScope(pScope)
{
    m_pTokenStart = m_pPos;
    ThreadTokenPosition().m_iColumn = 0;
    IndexKeywords();
    IndexOperators();
    for (int i = 0; i < kFollowWordCount; ++i)
    {
        int k = kFollowWords[i].m_iKind;
        m_uFollowKinds |= (k >= 0 && k < 64) ? uint64_t(1) << k : 0;
    }
}

void CToken::IndexKeywords()
{
    if (m_pKeywords == kDefaultKeywords)
    {
        m_pKeywordIndex = &FirstCharIndex::DefaultKeywords();
        return;
    }
    if (!m_pOwnKeywordIndex)
        m_pOwnKeywordIndex = std::make_unique<FirstCharIndex>();
    m_pKeywordIndex = m_pOwnKeywordIndex->BuildForKeywords(m_pKeywords) ? m_pOwnKeywordIndex.get() : nullptr;
}

void CToken::IndexOperators()
{
    if (m_pOps == kDefaultOperators && m_iOpCount == kDefaultOperatorCount)
    {
        m_pOpIndex = &FirstCharIndex::DefaultOperators();
        return;
    }
    if (!m_pOwnOpIndex)
        m_pOwnOpIndex = std::make_unique<FirstCharIndex>();
    m_pOpIndex = m_pOwnOpIndex->BuildForOperators(m_pOps, m_iOpCount) ? m_pOwnOpIndex.get() : nullptr;
}

CToken::~CToken()
{
    // Release the include stack one record at a time (no deep recursion).
    while (m_pInserts)
        m_pInserts = std::move(m_pInserts->m_pNext);
}

void CToken::SetTables(const TokenOp* pOps, const TokenKeyword* pKeywords, int iOpCount)
{
    m_pOps = pOps != nullptr ? pOps : kDefaultOperators;
    m_iOpCount = pOps != nullptr ? (iOpCount > 0 ? iOpCount : 0) : kDefaultOperatorCount;
    m_pKeywords = pKeywords != nullptr ? pKeywords : kDefaultKeywords;
    IndexKeywords();
    IndexOperators();
}

void CToken::SetText(const char* p, int iLen)
{
    if (iLen > kMaxTokenText)
        iLen = kMaxTokenText;
    if (iLen < 0)
        iLen = 0;
    std::memmove(m_sText, p, static_cast<size_t>(iLen));
    m_sText[iLen] = '\0';
    std::memcpy(m_sWork, m_sText, static_cast<size_t>(iLen) + 1);
}

// The run just read, into both texts: most runs are a few bytes, which a plain
// loop copies faster than a call (p never points into the texts here).
void CToken::SetRunText(const char* p, int iLen)
{
    for (int i = 0; i < iLen; ++i)
    {
        m_sText[i] = p[i];
        m_sWork[i] = p[i];
    }
    m_sText[iLen] = '\0';
    m_sWork[iLen] = '\0';
}

// GetString as GetToken uses it, without a scope of its own: it reads what
// GetString would and stops nowhere else. Where GetString would raise an error
// (an open comment, an unknown character, a run too long), nothing has been
// moved yet and GetString reads from the same place, so the error is raised
// by GetString's own scope exactly as before. The scope that GetString opens
// and closes changes nothing here: its outer scope is GetToken's, which
// carries no override.
int CToken::ReadRun()
{
    TokenPosition& pos = ThreadTokenPosition();
    const char* p = m_pPos;
    int iLine = pos.m_iLine;
    int iColumn = pos.m_iColumn;
    auto count = [&](char c) {
        if (c == '\n')
        {
            ++iLine;
            iColumn = 0;
        }
        ++iColumn;
    };
    // Comments (as SkipComments, which leaves blanks after each comment behind).
    for (;;)
    {
        if (p[0] == '/' && p[1] == '*')
        {
            iColumn += 2;
            p += 2;
            while (!(p[0] == '*' && p[1] == '/'))
            {
                if (*p == '\0')
                    return GetString();
                count(*p++);
            }
            iColumn += 2;
            p += 2;
        }
        else if (p[0] == '/' && p[1] == '/')
        {
            for (;;)
            {
                char c = *p;
                if (c == '\0')
                    return GetString();
                count(c);
                ++p;
                if (c == '\n')
                    break;
            }
        }
        else
            break;
        while (IsBlank(*p))
            count(*p++);
    }
    char c = *p;
    int iLen = 0;
    if (c == '\0')
    {
        // Only comments were left: GetString answers 0 with the counters moved.
        m_pPos = p;
        pos.m_iLine = iLine;
        pos.m_iColumn = iColumn;
        return 0;
    }
    if (IsNameChar(c))
    {
        while (IsNameChar(p[iLen]))
            ++iLen;
    }
    else if (c != '\'' && IsOperatorChar(c))
    {
        while (IsOperatorChar(p[iLen]))
            ++iLen;
    }
    else if (c == '\'')
        iLen = 1;
    if (iLen == 0 || iLen > kMaxTokenText)
        return GetString();
    pos.m_iLine = iLine;
    pos.m_iColumn = iColumn + iLen;
    SetRunText(p, iLen);
    m_iRunLength = iLen;
    m_pPos = p + iLen;
    return iLen;
}

// GetToken(separate): one token, in the tokenizer's own record or in a new one
// the caller owns. The raw-string flag holds for this one call.
Token* CToken::GetToken(bool bSeparate)
{
    if (m_bPushBack && !bSeparate)
    {
        // The last token again: nothing is read, so nothing can fail. What
        // the full path does besides is done here too: the token start is
        // marked, the raw-string flag is spent, and the caller's "once"
        // override is cleared as the ending GetToken scope would clear it.
        TokenPosition& pos = ThreadTokenPosition();
        pos.m_iTokenColumn = pos.m_iColumn;
        m_pTokenStart = m_pPos;
        m_bRawString = false;
        m_bPushBack = false;
        m_Token = m_Last;
        if (cError* pCaller = cError::Current(); pCaller != nullptr && pCaller->OverrideOnce())
            pCaller->SetOverride(0);
        return &m_Token;
    }
    cError err("GetToken");
    bool bRaw = m_bRawString;
    m_bRawString = false;
    std::unique_ptr<Token> pOwn;
    try
    {
        Token* pTok = &m_Token;
        if (bSeparate)
        {
            pOwn.reset(new (std::nothrow) Token);
            err.Check(pOwn != nullptr, ERR_TOKEN_COULDNT_ALLOCATE);
            pTok = pOwn.get();
        }
        ReadToken(*pTok, bRaw);
        return bSeparate ? pOwn.release() : pTok;
    }
    catch (const ErrType&)
    {
        err.Propagate();
        return nullptr;
    }
}

// Token := push-back | EOF | char-literal | number | word | string-literal | operator
//   1. start: kind 0, line, column, type -1, marks 0; remember the start;
//   2. a pushed-back token is returned again as it was;
//   3. blanks; at the end of the text an open include ends (reading goes on
//      where the including text left off), else tEOF;
//   4. one run (GetString), classified by its first byte;
//  11. follow words (OR IF, AND IF);
//  12. BREAKCOMPILE is replaced by the next token;
//  13. remember the token for push-back; STOPCOMPILE is announced; the
//      working text is upper-cased.
void CToken::ReadToken(Token& tok, bool bRaw)
{
    TokenPosition& pos = ThreadTokenPosition();
    for (;;)
    {
        pos.m_iTokenColumn = pos.m_iColumn;
        tok = Token{};
        tok.m_iLine = pos.m_iLine;
        tok.m_iCol = pos.m_iColumn;
        m_pTokenStart = m_pPos;

        if (m_bPushBack)
        {
            m_bPushBack = false;
            tok = m_Last;
            return;
        }

        // Blanks and comments; the end of an include file goes on in the
        // including text, the end of the main text is tEOF.
        int iLen = 0;
        for (;;)
        {
            if (SkipBlanks())
            {
                iLen = ReadRun();
                if (iLen > 0)
                    break;
                // Only comments were left before the end of this text.
            }
            if (!m_pInserts)
                break;
            EndInclude();
        }
        tok.m_iLine = pos.m_iLine;
        if (iLen == 0)
        {
            tok.m_iKind = tEOF;
            SetText("", 0);
            m_Last = tok;
            return;
        }

        const char* pRun = m_pPos - m_iRunLength;
        char c = m_sText[0];
        if (c == '\'')
            ReadCharLiteral(tok, pRun);
        else if (IsNameChar(c))
        {
            if (StartsNumber(c))
                ReadNumber(tok, pRun);
            else
                ReadWord(tok);
        }
        else if (c == '"')
            ReadStringLiteral(tok, pRun, bRaw);
        else
            ReadOperator(tok);

        if (MayFollow(tok.m_iKind))
            ApplyFollowWords(tok);

        if (tok.m_iKind == tBreakCompile)
        {
            SendEngineMessage("BreakCompile\n");
            continue;
        }
        break;
    }

    m_Last = tok;
    if (tok.m_iKind == tStopCompile)
        SendEngineMessage("HardExit: Compile Stopped");
    for (char* p = m_sWork; *p != '\0'; ++p)
        *p = static_cast<char>(detail::kUpper.upper[static_cast<unsigned char>(*p)]);
}

namespace {

// A keyword matches when, after its marker, every character equals the word's
// character with case and high bit cleared, and the word ends with it.
bool KeywordMatches(const char* sName, const char* sWord)
{
    if (sName == nullptr || sName[0] == '\0')
        return false;
    const char* k = sName + 1;
    size_t i = 0;
    for (; k[i] != '\0'; ++i)
    {
        if (sWord[i] == '\0' || FoldForCompare(sWord[i]) != k[i])
            return false;
    }
    return sWord[i] == '\0';
}

} // namespace

// Word := keyword | variable | function | namespace [ "." name ] | tNone
void CToken::ReadWord(Token& tok)
{
    // A keyword's first character after its marker must equal the word's
    // folded first character: only the entries that begin with it are tried.
    const char cFirst = FoldForCompare(m_sText[0]);
    const unsigned char uFirst = static_cast<unsigned char>(cFirst);
    if (const FirstCharIndex* pIndex = m_pKeywordIndex)
    {
        for (int i = pIndex->from[uFirst]; i < pIndex->to[uFirst]; ++i)
        {
            const TokenKeyword& k = m_pKeywords[pIndex->list[i]];
            if (KeywordMatches(k.m_sName, m_sText))
            {
                tok.m_iKind = k.m_iKind;
                return;
            }
        }
    }
    else
    {
        for (const TokenKeyword* k = m_pKeywords; k->m_sName != nullptr; ++k)
        {
            if (KeywordMatches(k->m_sName, m_sText))
            {
                tok.m_iKind = k->m_iKind;
                return;
            }
        }
    }
    // One hash serves the variable, function and namespace lookups.
    const std::string_view word(m_sText);
    const TokenName name{m_sText, word.size(), NameHash{}(word)};
    if (m_pScope != nullptr)
    {
        if (void* pVar = m_pScope->FindVariableHashed(name))
        {
            tok.m_iKind = tVar;
            tok.m_pRef = pVar;
            return;
        }
    }
    if (m_pContext == nullptr)
        return;
    if (m_pContext->HasFunctions())
    {
        if (void* pFunc = m_pContext->FindFunctionHashed(name))
        {
            tok.m_iKind = tFunc;
            tok.m_pRef = pFunc;
            return;
        }
    }
    if (!m_pContext->HasNamespaces() || !m_pContext->IsNamespaceHashed(name))
        return;
    tok.m_iKind = tNamespace;

    // A qualified name: the namespace word, a dot and a name, looked up joined.
    if (m_pPos[0] != '.' || !IsNameChar(m_pPos[1]))
        return;
    TokenPosition& pos = ThreadTokenPosition();
    const char* pDot = m_pPos;
    int iDotColumn = pos.m_iColumn;
    char sWord[kMaxTokenText + 1];
    std::memcpy(sWord, m_sText, sizeof sWord);
    int iWordLen = static_cast<int>(std::strlen(sWord));

    ++m_pPos;
    ++pos.m_iColumn;
    int iNameLen = GetString();
    int iJoinedLen = iWordLen + 1 + iNameLen;
    if (iJoinedLen > kMaxJoinedText)
    {
        m_pPos = pDot;
        pos.m_iColumn = iDotColumn;
        SetText(sWord, iWordLen);
        tok.m_iKind = tNone;
        return;
    }
    char sJoined[kMaxJoinedText + 1];
    std::memcpy(sJoined, sWord, static_cast<size_t>(iWordLen));
    sJoined[iWordLen] = '.';
    std::memcpy(sJoined + iWordLen + 1, m_sText, static_cast<size_t>(iNameLen));
    sJoined[iJoinedLen] = '\0';

    void* pVar = m_pScope != nullptr ? m_pScope->FindVariable(sJoined) : nullptr;
    if (pVar != nullptr)
    {
        tok.m_iKind = tVar;
        tok.m_pRef = pVar;
        SetText(sJoined, iJoinedLen);
        return;
    }
    if (void* pFunc = m_pContext->FindFunction(sJoined))
    {
        tok.m_iKind = tFunc;
        tok.m_pRef = pFunc;
        SetText(sJoined, iJoinedLen);
        return;
    }
    m_pPos = pDot;
    pos.m_iColumn = iDotColumn;
    SetText(sWord, iWordLen);
}

// Operator: the first table entry that is a prefix of the run; the rest of the
// run is read again as the next token.
void CToken::ReadOperator(Token& tok)
{
    int iRun = m_iRunLength;
    const unsigned char u = static_cast<unsigned char>(m_sText[0]);
    const FirstCharIndex* pIndex = m_pOpIndex;
    const int iFrom = pIndex != nullptr ? pIndex->from[u] : 0;
    const int iTo = pIndex != nullptr ? pIndex->to[u] : m_iOpCount;
    for (int j = iFrom; j < iTo; ++j)
    {
        const int i = pIndex != nullptr ? pIndex->list[j] : j;
        const char* t = m_pOps[i].m_sText;
        if (t == nullptr || t[0] != m_sText[0] || t[0] == '\0')
            continue;
        // A prefix of the run: the run text ends with a NUL, so a longer
        // entry stops at a mismatch there.
        int n = 0;
        while (t[n] != '\0' && t[n] == m_sText[n])
            ++n;
        if (t[n] != '\0')
            continue;
        tok.m_iKind = m_pOps[i].m_iKind;
        if (n < iRun)
        {
            m_pPos -= iRun - n;
            ThreadTokenPosition().m_iColumn -= iRun - n;
            m_sText[n] = '\0';
            m_sWork[n] = '\0';
        }
        return;
    }
    cError::Current()->Raise(ERR_TOKEN_BAD_TOKEN);
}

// Follow words: only the start of the following word is compared, so OR IFX
// reads as ORIF followed by X.
void CToken::ApplyFollowWords(Token& tok)
{
    for (int i = 0; i < kFollowWordCount; ++i)
    {
        const TokenFollowWord& fw = kFollowWords[i];
        if (tok.m_iKind != fw.m_iKind)
            continue;
        TokenPosition& pos = ThreadTokenPosition();
        TokenPosition saved = pos;
        const char* pSaved = m_pPos;
        SkipBlanks();
        size_t n = std::strlen(fw.m_sWord);
        size_t j = 0;
        while (j < n && FoldForCompare(m_pPos[j]) == fw.m_sWord[j])
            ++j;
        if (j == n)
        {
            m_pPos += n;
            pos.m_iColumn += static_cast<int>(n);
            tok.m_iKind = fw.m_iNewKind;
        }
        else
        {
            m_pPos = pSaved;
            pos = saved;
        }
        return;
    }
}

// What PeekEmptyParens puts back when the two tokens are not "(" ")".
struct CToken::Snapshot
{
    const char* m_pPos;
    const char* m_pTokenStart;
    TokenPosition m_Counters;
    Token m_Token;
    Token m_Last;
    bool m_bPushBack;
    int m_iRunLength;
    char m_sText[kMaxTokenText + 1];
    char m_sWork[kMaxTokenText + 1];
};

bool CToken::PeekEmptyParens()
{
    auto pSnap = std::make_unique<Snapshot>();
    pSnap->m_pPos = m_pPos;
    pSnap->m_pTokenStart = m_pTokenStart;
    pSnap->m_Counters = ThreadTokenPosition();
    pSnap->m_Token = m_Token;
    pSnap->m_Last = m_Last;
    pSnap->m_bPushBack = m_bPushBack;
    pSnap->m_iRunLength = m_iRunLength;
    std::memcpy(pSnap->m_sText, m_sText, sizeof m_sText);
    std::memcpy(pSnap->m_sWork, m_sWork, sizeof m_sWork);

    std::vector<std::unique_ptr<TokenInsert_t>> ended;
    m_pPeekEnded = &ended;
    auto restore = [&] {
        m_pPeekEnded = nullptr;
        // Includes that ended while reading ahead are opened again, outermost first.
        for (auto it = ended.rbegin(); it != ended.rend(); ++it)
        {
            (*it)->m_pNext = std::move(m_pInserts);
            m_pInserts = std::move(*it);
            ++m_iIncludeDepth;
            m_uIncludeBytes += m_pInserts->m_sText.size();
        }
        ended.clear();
        m_pPos = pSnap->m_pPos;
        m_pTokenStart = pSnap->m_pTokenStart;
        ThreadTokenPosition() = pSnap->m_Counters;
        m_Token = pSnap->m_Token;
        m_Last = pSnap->m_Last;
        m_bPushBack = pSnap->m_bPushBack;
        m_iRunLength = pSnap->m_iRunLength;
        std::memcpy(m_sText, pSnap->m_sText, sizeof m_sText);
        std::memcpy(m_sWork, pSnap->m_sWork, sizeof m_sWork);
    };

    bool bEmpty = false;
    try
    {
        Token* pFirst = GetToken();
        if (pFirst != nullptr && pFirst->m_iKind == tLParen)
        {
            Token* pSecond = GetToken();
            bEmpty = pSecond != nullptr && pSecond->m_iKind == tRParen;
        }
    }
    catch (...)
    {
        restore();
        throw;
    }
    if (bEmpty)
        m_pPeekEnded = nullptr;
    else
        restore();
    return bEmpty;
}

} // namespace script
