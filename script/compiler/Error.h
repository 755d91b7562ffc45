#pragma once
// Error scopes.
//
// Every operation of the compiler, the virtual machine, the downloader and the
// toolkit's parsers opens a cError named after itself on entry; the scope
// object lives on the stack, so it is unlinked on every exit, normal or
// through an exception. A failure raised in a scope becomes a numbered
// catalogue error (ErrorCatalogue.h) or a free-text one (-2), sends one line
// to the engine's message output, and travels outward as an ErrType carrying
// only the number until a scope that does not want it stops it.
//
// The usual shape of an operation:
//
//     Token* CToken::GetToken(bool bSeparate)
//     {
//         cError err("GetToken");
//         try
//         {
//             ...  err.Check(ok, ERR_TOKEN_BAD_TOKEN); ...
//         }
//         catch (const ErrType&)
//         {
//             err.Propagate();   // throws again when the caller wants it
//             return nullptr;    // otherwise the error stops here
//         }
//     }
//
// The current scope and the free-text message are per thread: two threads
// that parse at the same time never see each other's scopes.

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "script/compiler/ErrorCatalogue.h"

namespace script {

// The exception an error travels as: only the number.
struct ErrType
{
    int m_iErr;
};

// Longest operation name kept by a scope (longer names are cut).
constexpr int kMaxScopeName = 99;

class cError
{
public:
    // Links the new scope in front of this thread's current scope and makes it
    // current: throwing, no override, nothing raised.
    explicit cError(const char* sName);
    // Makes the outer scope current again; when the outer scope's override was
    // set "once", that override is cleared.
    ~cError();
    cError(const cError&) = delete;
    cError& operator=(const cError&) = delete;

    // Raises iNumber in this scope (see Error.cpp for the rules). Throws
    // ErrType when the error is fatal, the scope is throwing, or bForce is
    // set; otherwise answers the error's severity digit and the caller goes on.
    int Raise(int iNumber, bool bForce = false);

    // Raise iNumber when bCondition is false.
    void Check(bool bCondition, int iNumber);
    // Store sText as the free-text message and raise -2 when bCondition is false.
    void Check(bool bCondition, const char* sText);
    // Raise this scope's own override number when bCondition is false.
    void CheckOverride(bool bCondition);
    // When throwing and not quiet: store sText as the free-text message and
    // raise -2 (which throws). Otherwise nothing happens and 0 is answered.
    int Fail(const char* sText, bool bQuiet = false);

    // Every error raised directly in a nested scope is reported as iNumber.
    void SetOverride(int iNumber);
    // As SetOverride, but cleared as soon as the next directly nested scope ends.
    void SetOverrideOnce(int iNumber);
    // A soft scope keeps non-fatal errors raised directly in it, and stops
    // non-fatal errors that nested operations propagate to it.
    void MakeSoft();

    // Called in the handler of the operation that owns this scope after it
    // caught an ErrType: hands the error to the outer scope and throws it again
    // when it is fatal or the outer scope is throwing; otherwise returns and
    // the operation answers its failure result.
    void Propagate();

    bool Raised() const { return m_bRaised; }
    bool Throwing() const { return m_bThrowing; }
    bool Fatal() const { return m_bFatal; }
    int Code() const { return m_iCode; }
    int CodeCopy() const { return m_iCodeCopy; }
    int Override() const { return m_iOverride; }
    bool OverrideOnce() const { return m_bOverrideOnce; }
    const char* Name() const { return m_sName; }
    cError* Outer() const { return m_pOuter; }

    // This thread's innermost live scope, or nullptr.
    static cError* Current();

private:
    bool m_bRaised = false;
    bool m_bThrowing = true;
    bool m_bFatal = false;
    int m_iCode = 0;
    int m_iCodeCopy = 0;
    cError* m_pOuter = nullptr;
    int m_iOverride = 0;
    bool m_bOverrideOnce = false;
    char m_sName[kMaxScopeName + 1];
};

namespace detail {
// This thread's innermost live scope (see cError::Current).
extern constinit thread_local cError* tCurrentScope;
} // namespace detail

// Inline so that a scope named by a literal copies its name with a fixed-size
// move (every operation opens a scope, the tokenizer several per token).
// The length is taken with strlen, which the compiler works out at compile
// time for a literal once the constructor is inlined.
[[gnu::always_inline]] inline cError::cError(const char* sName) : m_pOuter(detail::tCurrentScope)
{
    size_t n = sName != nullptr ? std::strlen(sName) : 0;
    if (n > static_cast<size_t>(kMaxScopeName))
        n = kMaxScopeName;
    if (n != 0)
        std::memcpy(m_sName, sName, n);
    m_sName[n] = '\0';
    detail::tCurrentScope = this;
}

inline cError::~cError()
{
    detail::tCurrentScope = m_pOuter;
    if (m_pOuter != nullptr && m_pOuter->m_bOverrideOnce)
    {
        m_pOuter->m_iOverride = 0;
        m_pOuter->m_bOverrideOnce = false;
    }
}

// The free-text message of this thread's last free-text failure ("" if none).
const char* FreeTextMessage();
void SetFreeTextMessage(std::string_view sText);

// The engine's message output: a sink the host chooses, shared by every thread
// of the process. With no sink set (the default) messages are discarded. The
// sink may be called from several threads at once.
using MessageSink = std::function<void(std::string_view)>;
void SetMessageSink(MessageSink sink);
void SendEngineMessage(std::string_view sText);

} // namespace script
