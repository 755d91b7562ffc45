#include "web/WebState.h"

#include "platform/NamedMutex.h"

namespace web {

std::string Clip(std::string text)
{
    if (text.size() > kMessageMax)
        text.resize(kMessageMax);
    return text;
}

CWebState& CWebState::Instance()
{
    // Never destroyed: script threads may still report while the process ends.
    static CWebState* state = new CWebState;
    return *state;
}

CWebState::CWebState()
{
    ResetLocked();
}

void CWebState::ResetLocked()
{
    m_sOperation.clear();
    m_sCurrentMessage = kNoCurrentMessage;
    m_sLastError = kNoCurrentError;
    m_iLastError = 0;
    m_sPrefix.clear();
    m_sExtension = kDefaultExtension;
    m_limits = SizeLimits{};
    m_params = FileParameterRecord{};
    m_bIgnoreErrors = false;
    m_bStatus.store(false, std::memory_order_relaxed);
    m_iFailures = 0;
    m_iDownloadStarted = 0;
    m_sink = nullptr;
    m_timings = WebTimings{};
}

void CWebState::Reset()
{
    platform::NamedMutexLock lock(kWebMutexName);
    ResetLocked();
}

void CWebState::SetOperation(const std::string& name)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_sOperation = name.substr(0, kOperationNameMax);
}

std::string CWebState::Operation()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_sOperation;
}

void CWebState::EmitLocked(const std::string& line)
{
    if (m_sink)
        m_sink(line);
}

void CWebState::ReportStatus(int thread, const std::string& message)
{
    // Most downloads run with status messages off: skip the lock entirely then.
    if (!StatusMessages())
        return;
    platform::NamedMutexLock lock(kWebMutexName);
    if (m_bStatus.load(std::memory_order_relaxed))
        EmitLocked(Clip("WebStatus[" + std::to_string(thread) + "]: " + message));
}

void CWebState::Log(const std::string& line)
{
    platform::NamedMutexLock lock(kWebMutexName);
    EmitLocked(Clip(line));
}

void CWebState::SetError(DownloadContext& ctx, int code, const std::string& message)
{
    std::string text = Clip(message);
    {
        platform::NamedMutexLock lock(kWebMutexName);
        m_iLastError = code;
        m_sLastError = text;
        m_sCurrentMessage = text;
        ctx.m_iLastError = code;
        ctx.m_sMessage = text.substr(0, kContextTextMax);
    }
    ReportStatus(ctx.m_iThread, text);
}

void CWebState::ReportError(DownloadContext& ctx, int code, const std::string& message)
{
    std::string op = Operation();
    SetError(ctx, code, "In Function() " + op + ": \n   " + message);
}

void CWebState::SetCurrentMessage(const std::string& message)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_sCurrentMessage = Clip(message);
}

std::string CWebState::CurrentMessage()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_sCurrentMessage;
}

int CWebState::LastErrorCode()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_iLastError;
}

std::string CWebState::LastErrorText()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_sLastError;
}

std::string CWebState::TakeErrorMessage()
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_iLastError = 0;
    return m_sLastError;
}

void CWebState::ClearLastError()
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_iLastError = 0;
}

void CWebState::SetPrefix(const std::string& prefix)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_sPrefix = prefix.substr(0, kContextTextMax);
}

std::string CWebState::Prefix()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_sPrefix;
}

std::string CWebState::Extension()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_sExtension;
}

void CWebState::SetSizeLimits(int32_t minimum, uint32_t maximum)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_limits.m_iMinimum = minimum;
    m_limits.m_uMaximum = maximum;
}

SizeLimits CWebState::Limits()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_limits;
}

FileParameterRecord CWebState::Parameters()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_params;
}

void CWebState::SetParameters(const FileParameterRecord& record)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_params = record;
}

void CWebState::SetIgnoreErrors(bool on)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_bIgnoreErrors = on;
}

bool CWebState::IgnoreErrors()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_bIgnoreErrors;
}

void CWebState::SetStatusMessages(int level)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_bStatus.store(level != 0, std::memory_order_relaxed);
}

void CWebState::NoteFailure()
{
    platform::NamedMutexLock lock(kWebMutexName);
    ++m_iFailures;
}

void CWebState::NoteSuccess()
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_iFailures = 0;
}

void CWebState::NoteDownloadStarted()
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_iDownloadStarted = 1;
}

int CWebState::ConsecutiveFailures()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_iFailures;
}

void CWebState::SetLogSink(WebLogSink sink)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_sink = std::move(sink);
}

void CWebState::SetTimings(const WebTimings& timings)
{
    platform::NamedMutexLock lock(kWebMutexName);
    m_timings = timings;
}

WebTimings CWebState::Timings()
{
    platform::NamedMutexLock lock(kWebMutexName);
    return m_timings;
}

} // namespace web
