/*
 * Implements the process-wide CWebState: every getter and setter takes m_lock, so script threads
 * read and write whole values. Error texts are clipped to kMessageMax, stored both here and in the
 * caller's DownloadContext, and then passed on as a status line. Log and status lines go to the
 * sink when one is set and are dropped otherwise. DownloadLock sets up the wait on the
 * cross-process named mutex, with its notice and its kill polling.
 */
#include "web/WebState.h"

#include "platform/NamedMutex.h"

#include <cstdio>

namespace web {

std::string Clip(std::string text)
{
    // A 1500-character text comes back as its first 1199 characters; shorter ones are returned
    // unchanged.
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
    // No lock is taken: the constructor is private and only Instance creates the object, so it is
    // not yet reachable from another thread.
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
    m_transfer = TransferLimits{};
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
    std::lock_guard<std::mutex> lock(m_lock);
    ResetLocked();
}

void CWebState::SetOperation(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sOperation = name.substr(0, kOperationNameMax);
}

std::string CWebState::Operation()
{
    std::lock_guard<std::mutex> lock(m_lock);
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
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked again under the lock, since SetStatusMessages may have switched messages off after
    // the unlocked check.
    if (m_bStatus.load(std::memory_order_relaxed))
        EmitLocked(Clip("WebStatus[" + std::to_string(thread) + "]: " + message));
}

void CWebState::Log(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    EmitLocked(Clip(line));
}

void CWebState::SetError(DownloadContext& ctx, int code, const std::string& message)
{
    // The text is clipped before the lock is taken, which keeps the string work outside it.
    std::string text = Clip(message);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_iLastError = code;
        m_sLastError = text;
        m_sCurrentMessage = text;
        ctx.m_iLastError = code;
        // The context's copy is cut further, to kContextTextMax characters.
        ctx.m_sMessage = text.substr(0, kContextTextMax);
    }
    // Called after the lock is released: ReportStatus takes m_lock itself, and one thread cannot
    // take a std::mutex twice.
    ReportStatus(ctx.m_iThread, text);
}

void CWebState::ReportError(DownloadContext& ctx, int code, const std::string& message)
{
    // With operation "DownloadFile" and message "Bad Number", the recorded text becomes "In
    // Function() DownloadFile: \n   Bad Number".
    std::string op = Operation();
    SetError(ctx, code, "In Function() " + op + ": \n   " + message);
}

void CWebState::SetCurrentMessage(const std::string& message)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sCurrentMessage = Clip(message);
}

std::string CWebState::CurrentMessage()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sCurrentMessage;
}

int CWebState::LastErrorCode()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_iLastError;
}

std::string CWebState::LastErrorText()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sLastError;
}

std::string CWebState::TakeErrorMessage()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the code is cleared; LastErrorText still returns the same text afterwards.
    m_iLastError = 0;
    return m_sLastError;
}

void CWebState::ClearLastError()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_iLastError = 0;
}

void CWebState::SetPrefix(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sPrefix = prefix.substr(0, kContextTextMax);
}

std::string CWebState::Prefix()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sPrefix;
}

std::string CWebState::Extension()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sExtension;
}

void CWebState::SetSizeLimits(int32_t minimum, uint32_t maximum)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_limits.m_iMinimum = minimum;
    m_limits.m_uMaximum = maximum;
}

SizeLimits CWebState::Limits()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_limits;
}

void CWebState::SetTransferLimits(const TransferLimits& limits)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_transfer = limits;
}

TransferLimits CWebState::Transfer()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_transfer;
}

FileParameterRecord CWebState::Parameters()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_params;
}

void CWebState::SetParameters(const FileParameterRecord& record)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_params = record;
}

void CWebState::SetIgnoreErrors(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_bIgnoreErrors = on;
}

bool CWebState::IgnoreErrors()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bIgnoreErrors;
}

void CWebState::SetStatusMessages(int level)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Any nonzero level turns messages on.
    m_bStatus.store(level != 0, std::memory_order_relaxed);
}

void CWebState::NoteFailure()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Counts failures in a row; NoteSuccess sets the count back to 0.
    ++m_iFailures;
}

void CWebState::NoteSuccess()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_iFailures = 0;
}

void CWebState::NoteDownloadStarted()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_iDownloadStarted = 1;
}

int CWebState::ConsecutiveFailures()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_iFailures;
}

void CWebState::SetLogSink(WebLogSink sink)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sink = std::move(sink);
}

void CWebState::SetTimings(const WebTimings& timings)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_timings = timings;
}

WebTimings CWebState::Timings()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timings;
}

DownloadLock::DownloadLock(int thread, const std::function<bool()>& killed)
    : m_lock(kWebMutexName, [&] {
          platform::NamedMutexWait wait;
          // The timings are read under the state's lock, which is released again before the named
          // mutex is waited for.
          wait.m_iNoticeAfterMs = CWebState::Instance().Timings().m_iLockNoticeMs;
          wait.m_stop = killed;
          // The notice may be called after this lambda has returned, so it keeps its own copy of
          // thread. It writes to standard error as well as to the log, so a wait is seen even when
          // no sink is set.
          wait.m_notice = [thread](const std::string& what) {
              std::string line = "Waiting for the downloader's lock " + what + ", held by another process...";
              std::fprintf(stderr, "WebStatus[%d]: %s\n", thread, line.c_str());
              CWebState::Instance().Log("WebStatus[" + std::to_string(thread) + "]: " + line);
          };
          return wait;
      }())
{}

} // namespace web
