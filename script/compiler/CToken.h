#pragma once
// CToken: the script language's tokenizer, also the framework's general
// scanner (the toolkit reads font specifications and the downloader its
// parameters with it, each with replacement tables).
//
// It reads a NUL-terminated text (which the caller keeps alive while the
// tokenizer lives) and the files it includes, and answers one Token per call.
// Names are resolved through the attached TokenScope and TokenContext
// (TokenResolver.h). Every failure is raised through the error scopes
// (Error.h): GetToken answers nullptr when the error stops at its scope (the
// caller's scope is soft or there is none) and otherwise lets it travel on.
//
// The line and column counters live in this thread's TokenPosition.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/compiler/CharClass.h"
#include "script/compiler/FirstCharIndex.h"
#include "script/compiler/SourceFile.h"
#include "script/compiler/Token.h"
#include "script/compiler/TokenResolver.h"
#include "script/compiler/TokenPosition.h"
#include "script/compiler/TokenTables.h"

namespace script {

// Longest run GetString accepts (longer runs raise 3, "Input String is too large.").
constexpr int kMaxTokenText = 200;
// Longest run GetNumber accepts (longer runs raise 4103).
constexpr int kMaxNumberText = 100;
// Longest text of a float literal's integer part and dot, and of a qualified name.
constexpr int kMaxJoinedText = 99;
// A string literal must stay below this many characters (its buffer holds
// kStringBufferSize bytes, so nothing is ever stored past the end).
constexpr int kMaxStringLiteral = 10000;
constexpr int kStringBufferSize = 10240;
// Raw-string tokens keep this many characters as their text.
constexpr int kMaxRawStringText = 199;
// Include files nest at most this deep: a file that includes itself must end
// with an error, not with memory exhausted.
constexpr int kMaxIncludeDepth = 64;
// Each include file is at most kMaxSourceFileSize bytes and all open ones
// together at most kMaxOpenIncludeBytes (SourceFile.h).

// One open include file.
struct TokenInsert_t
{
    int m_iSavedLine = 0;
    int m_iSavedColumn = 0;
    std::string m_sName;                    // the file name as opened
    std::string m_sText;                    // the included text
    const char* m_pResume = nullptr;        // where the including text goes on
    std::unique_ptr<TokenInsert_t> m_pNext; // the next (outer) include
};

class CToken
{
public:
    // A tokenizer at the start of sText, with the default tables, no include
    // files, push-back off; sets this thread's column counter to 0 (the line
    // counter is left alone: ResetTokenPosition starts a compilation).
    explicit CToken(const char* sText, TokenScope* pScope = nullptr);
    ~CToken();
    CToken(const CToken&) = delete;
    CToken& operator=(const CToken&) = delete;

    // Replaces the operator table (iOpCount entries) and the keyword table
    // (ended by a null name). A null table keeps the default one. The tables
    // must outlive the tokenizer.
    void SetTables(const TokenOp* pOps, const TokenKeyword* pKeywords, int iOpCount);

    void SetScope(TokenScope* pScope) { m_pScope = pScope; }
    TokenScope* Scope() const { return m_pScope; }
    void SetContext(TokenContext* pContext) { m_pContext = pContext; }
    TokenContext* Context() const { return m_pContext; }

    // Reads the next token. bSeparate = false fills and answers the
    // tokenizer's own record (valid until the next call); bSeparate = true
    // answers a new record that the caller deletes. nullptr when an error
    // stopped at this operation's scope.
    Token* GetToken(bool bSeparate = false);
    // The next GetToken answers a copy of the last token instead of reading.
    void UngetToken() { m_bPushBack = true; }
    // The next GetToken reads a string literal as tRawString (the literal's
    // first 199 characters become the token text) instead of declaring a
    // string constant. Cleared by that call.
    void SetRawString() { m_bRawString = true; }

    // Reads two tokens: true when they are "(" and ")"; otherwise everything
    // is put back as it was (position, counters, current and last token).
    bool PeekEmptyParens();

    // Pushes an include file: reading goes on in it, and where this text left
    // off once it ends. Raises a free-text failure when it cannot be read.
    void InsertFile(const char* sFileName);
    // Where InsertFile reads include files (null: the disk). Must outlive the tokenizer.
    void SetSourceReader(const SourceReader* pReader) { m_pReader = pReader; }
    int IncludeDepth() const { return m_iIncludeDepth; }
    // The name of the innermost open include file, or nullptr while the main
    // text is read (error reports name the file they arise in).
    const char* IncludeName() const { return m_pInserts ? m_pInserts->m_sName.c_str() : nullptr; }
    // Bytes of include text open at once (at most kMaxOpenIncludeBytes).
    uint64_t IncludeBytes() const { return m_uIncludeBytes; }

    // Lower-level steps of GetToken, usable on their own.
    // GetString: reads the next raw run (after comments) into the token text
    // and answers its length.
    int GetString();
    // GetNumber: converts the run just read into a 32-bit value.
    uint32_t GetNumber();

    // Text of the current token as written (at most 200 characters).
    const char* Text() const { return m_sText; }
    // The working copy: upper-cased (a-z only) at the end of each GetToken.
    const char* UpperText() const { return m_sWork; }
    // The current token record and the last token returned.
    Token& Current() { return m_Token; }
    const Token& Last() const { return m_Last; }

    // The reading position in the current text (the included text while an
    // include is open) and where the current token began.
    const char* Position() const { return m_pPos; }
    const char* TokenStart() const { return m_pTokenStart; }

private:
    struct Snapshot;
    void ReadToken(Token& tok, bool bRaw);
    // Blanks: every byte below '!'. Answers whether a non-blank byte was found
    // before the end of the text. Inline: it runs before every token.
    bool SkipBlanks()
    {
        TokenPosition& pos = ThreadTokenPosition();
        while (IsBlank(*m_pPos))
            CountByte(pos, *m_pPos++);
        return *m_pPos != '\0';
    }
    void SkipComments();
    void EndInclude();
    void ReadNumber(Token& tok, const char* pRun);
    void ReadWord(Token& tok);
    void ReadOperator(Token& tok);
    void ReadStringLiteral(Token& tok, const char* pRun, bool bRaw);
    void ReadCharLiteral(Token& tok, const char* pRun);
    void ApplyFollowWords(Token& tok);
    bool MayFollow(int iKind) const { return iKind < 0 || iKind >= 64 || (m_uFollowKinds >> iKind & 1) != 0; }
    int ReadRun();
    void SetText(const char* p, int iLen);
    void SetRunText(const char* p, int iLen);
    void IndexKeywords();
    void IndexOperators();

    const char* m_pText; // the main text
    const char* m_pPos;  // current character position
    const char* m_pTokenStart = nullptr;
    Token m_Token; // the current record
    Token m_Last;  // copy of the last token returned
    bool m_bPushBack = false;
    bool m_bRawString = false;
    bool m_bFraction = false; // reading the fraction part of a float literal
    const TokenOp* m_pOps;
    int m_iOpCount;
    const TokenKeyword* m_pKeywords;
    // The keyword and operator tables grouped by first character (null: the
    // table is too large and is scanned). The default tables share one index;
    // replaced tables get their own.
    const FirstCharIndex* m_pKeywordIndex = nullptr;
    const FirstCharIndex* m_pOpIndex = nullptr;
    std::unique_ptr<FirstCharIndex> m_pOwnKeywordIndex;
    std::unique_ptr<FirstCharIndex> m_pOwnOpIndex;
    // Kinds 0..63 that a follow word may change, one bit each; larger kinds
    // are always checked against the follow-word table.
    uint64_t m_uFollowKinds = 0;
    char m_sText[kMaxTokenText + 1] = {};
    char m_sWork[kMaxTokenText + 1] = {};
    int m_iRunLength = 0; // raw length of the last run GetString read
    TokenScope* m_pScope;
    TokenContext* m_pContext = nullptr;
    std::unique_ptr<TokenInsert_t> m_pInserts;
    int m_iIncludeDepth = 0;
    uint64_t m_uIncludeBytes = 0;
    const SourceReader* m_pReader = nullptr;
    // Includes that ended while PeekEmptyParens read ahead: kept until the peek
    // knows whether it must put them back.
    std::vector<std::unique_ptr<TokenInsert_t>>* m_pPeekEnded = nullptr;
};

} // namespace script
