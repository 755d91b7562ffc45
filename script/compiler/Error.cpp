#include "script/compiler/Error.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace script {

namespace detail {
constinit thread_local cError* tCurrentScope = nullptr;
} // namespace detail

namespace {

// The last free-text message of this thread.
thread_local std::string tFreeText;

// The host's message sink, shared by all threads.
std::mutex gSinkMutex;
std::shared_ptr<const MessageSink> gSink;

} // namespace

cError* cError::Current()
{
    return detail::tCurrentScope;
}

// Raise(number, force):
//   1. an override of the outer scope replaces the number;
//   2. the message is the free text (-2) or the formatted report;
//   3. the number becomes this scope's code; unless it is -2 or a scope
//      further out is soft, "Error @ [name()] message" goes to the output;
//   4. fatal errors, throwing scopes and forced raises throw the number;
//   5. otherwise the severity digit is answered and the caller goes on.
int cError::Raise(int iNumber, bool bForce)
{
    if (m_pOuter != nullptr && m_pOuter->m_iOverride != 0)
        iNumber = m_pOuter->m_iOverride;

    // The report is built even when no line is sent: it stays in this
    // thread's report buffer for whoever shows the last error.
    const char* sMessage = iNumber == ERR_FREE_TEXT ? FreeTextMessage() : ErrorText(iNumber);
    m_iCode = iNumber;
    m_iCodeCopy = iNumber;
    if (iNumber != ERR_FREE_TEXT)
    {
        bool bOuterSoft = false;
        for (const cError* p = m_pOuter; p != nullptr; p = p->m_pOuter)
        {
            if (!p->m_bThrowing)
            {
                bOuterSoft = true;
                break;
            }
        }
        if (!bOuterSoft)
        {
            std::string sLine = "Error @ [";
            sLine += m_sName;
            sLine += "()] ";
            sLine += sMessage;
            SendEngineMessage(sLine);
        }
    }

    bool bFatal = IsFatalError(iNumber);
    if (bFatal || m_bThrowing || bForce)
    {
        m_bFatal = bFatal;
        m_bRaised = true;
        throw ErrType{iNumber};
    }
    return ErrorSeverity(iNumber);
}

void cError::Check(bool bCondition, int iNumber)
{
    if (!bCondition)
        Raise(iNumber);
}

void cError::Check(bool bCondition, const char* sText)
{
    if (!bCondition)
    {
        SetFreeTextMessage(sText != nullptr ? sText : "");
        Raise(ERR_FREE_TEXT);
    }
}

void cError::CheckOverride(bool bCondition)
{
    if (!bCondition)
        Raise(m_iOverride);
}

int cError::Fail(const char* sText, bool bQuiet)
{
    if (m_bThrowing && !bQuiet)
    {
        SetFreeTextMessage(sText != nullptr ? sText : "");
        return Raise(ERR_FREE_TEXT);
    }
    return 0;
}

void cError::SetOverride(int iNumber)
{
    m_iOverride = iNumber;
    m_bOverrideOnce = false;
}

void cError::SetOverrideOnce(int iNumber)
{
    m_iOverride = iNumber;
    m_bOverrideOnce = true;
}

void cError::MakeSoft()
{
    m_bThrowing = false;
}

// Propagate, in the handler of the operation that owns this scope:
//   1. nothing was raised here: nothing happens;
//   2. raised, fatal and the code go to the outer scope;
//   3. a fatal error, or an outer scope that is throwing, throws the code
//      again (the scope unlinks itself as the exception leaves the
//      operation); otherwise the error stops here.
void cError::Propagate()
{
    if (!m_bRaised)
        return;
    if (m_pOuter != nullptr)
    {
        m_pOuter->m_bRaised = m_bRaised;
        m_pOuter->m_bFatal = m_bFatal;
        m_pOuter->m_iCode = m_iCode;
        m_pOuter->m_iCodeCopy = m_iCodeCopy;
    }
    if (m_bFatal || (m_pOuter != nullptr && m_pOuter->m_bThrowing))
        throw ErrType{m_iCode};
}

const char* FreeTextMessage()
{
    return tFreeText.c_str();
}

void SetFreeTextMessage(std::string_view sText)
{
    tFreeText.assign(sText.data(), sText.size());
}

void SetMessageSink(MessageSink sink)
{
    std::shared_ptr<const MessageSink> p;
    if (sink)
        p = std::make_shared<const MessageSink>(std::move(sink));
    std::lock_guard<std::mutex> lock(gSinkMutex);
    gSink = std::move(p);
}

void SendEngineMessage(std::string_view sText)
{
    std::shared_ptr<const MessageSink> p;
    {
        std::lock_guard<std::mutex> lock(gSinkMutex);
        p = gSink;
    }
    if (p)
        (*p)(sText);
}

} // namespace script
