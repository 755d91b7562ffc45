/*
 * Receives an HTTP reply from a ReplySource and writes its body to a BodySink, enforcing the size
 * and transfer limits held in CWebState. ReceiveReply runs one Receiver. Run reads into one buffer
 * and collects header bytes until FindHeaderEnd succeeds; OnHeader then checks the header and
 * opens the sink, and every later read goes through OnBody. CheckClocks runs before each read and
 * also bounds how long that read may wait. Faults go through Fail, which aborts an open sink,
 * records the error and counts a failure; Finish checks for a complete body and then commits the
 * sink.
 */
#include "web/ReplyReceiver.h"

#include "web/ReplyHeader.h"
#include "web/WebCodes.h"
#include "web/WebState.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

namespace web {

namespace {

class Receiver
{
public:
    Receiver(ReplySource& source, DownloadContext& ctx, BodySink& sink)
        : m_source(source), m_ctx(ctx), m_sink(sink), m_state(CWebState::Instance())
    {}

    int Run();

private:
    // More keeps reading, Done ends the body and leads to Finish, and Stop returns m_iResult as
    // set by the step that stopped.
    enum class Step
    {
        More,
        Done,
        Stop
    };

    int Fail(int code, const std::string& message);
    int Killed();
    int TooLarge(const std::string& size);
    int TooSmall(uint64_t size);
    // 0 while the transfer is within its time limit and minimum rate, else the
    // code it failed with (recorded). Also limits the next wait so that the
    // next look comes in time.
    int CheckClocks();
    Step OnHeader(std::size_t headerEnd);
    Step OnBody(const char* data, std::size_t size);
    int Finish();
    std::string Where() const { return m_ctx.m_sHost + m_ctx.m_sPath; }
    // The sink's reason for a file fault, as " (reason)", or "".
    std::string Why() const
    {
        std::string reason = m_sink.Error();
        return reason.empty() ? reason : " (" + reason + ")";
    }

    ReplySource& m_source;
    DownloadContext& m_ctx;
    BodySink& m_sink;
    CWebState& m_state;
    std::vector<char> m_buffer;
    std::size_t m_used = 0; // header bytes in the buffer
    bool m_bHeaderSeen = false;
    bool m_bSinkOpen = false;
    int64_t m_iLength = kLengthAbsent; // declared length, or absent
    uint64_t m_uExpected = 0;          // the length the reports divide by
    uint64_t m_uReceived = 0;          // body bytes taken
    SizeLimits m_limits;
    TransferLimits m_transfer;
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start;
    Clock::time_point m_windowStart; // the rate is measured from here
    uint64_t m_uWindowBytes = 0;     // m_uTotal at m_windowStart
    uint64_t m_uTotal = 0;           // every byte received, header included
    int m_iResult = 1;               // result when the transfer stops early
};

// The size is text so that an undeclared length can be reported as "more than N".
int Receiver::TooLarge(const std::string& size)
{
    std::string text = "--> File size is too large at " + size +
                       " bytes\n    User-set Parameters specify files must be less than " +
                       std::to_string(m_limits.m_uMaximum) + ".";
    m_state.ReportStatus(m_ctx.m_iThread, text);
    return Fail(kWebSizeLimit, "File " + Where() + " is larger than the maximum file size of " +
                                   std::to_string(m_limits.m_uMaximum) + " bytes; not written.");
}

int Receiver::TooSmall(uint64_t size)
{
    m_state.ReportStatus(m_ctx.m_iThread,
                         "--> File size is too small at " + std::to_string(size) +
                             " bytes\n    User-set Parameters specify files must be at least " +
                             std::to_string(m_limits.m_iMinimum) + ".");
    return Fail(kWebSizeLimit, "File " + Where() + " is smaller than the minimum file size of " +
                                   std::to_string(m_limits.m_iMinimum) + " bytes; not written.");
}

int Receiver::CheckClocks()
{
    Clock::time_point now = Clock::now();
    auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    int64_t elapsed = ms(now - m_start);
    // The deadline counts from the start of Run, header included; a limit of 0 or less is off.
    if (m_transfer.m_iDeadlineMs > 0 && elapsed >= m_transfer.m_iDeadlineMs)
    {
        Fail(kWebTimedOut, "Download of " + Where() + " took longer than the time limit of " +
                               std::to_string(m_transfer.m_iDeadlineMs / 1000) + " seconds (" +
                               std::to_string(m_transfer.m_iDeadlineMs) + " ms); " +
                               std::to_string(m_uTotal) + " bytes received.");
        return kWebTimedOut;
    }
    int64_t windowed = ms(now - m_windowStart);
    bool rated = m_transfer.m_iMinRate > 0 && m_transfer.m_iRateWindowMs > 0;
    if (rated && windowed >= m_transfer.m_iRateWindowMs)
    {
        // Example: MinRate 100 over a 60000 ms window with 5000 bytes gives 5000000 < 6000000, so
        // the transfer is too slow. The window counts header bytes too and restarts each time it
        // passes.
        uint64_t bytes = m_uTotal - m_uWindowBytes;
        // bytes / seconds < rate, without division
        if (bytes * 1000 < static_cast<uint64_t>(m_transfer.m_iMinRate) * static_cast<uint64_t>(windowed))
        {
            Fail(kWebTooSlow, "Download of " + Where() + " too slow: " + std::to_string(bytes) +
                                  " bytes in " + std::to_string(windowed) +
                                  " ms, below the minimum rate of " + std::to_string(m_transfer.m_iMinRate) +
                                  " bytes a second.");
            return kWebTooSlow;
        }
        m_windowStart = now;
        m_uWindowBytes = m_uTotal;
        windowed = 0;
    }
    // The next wait is cut to whichever comes sooner, the deadline or the end of the window, and
    // is never below 1 ms. With neither limit on, it stays INT32_MAX.
    int64_t wait = INT32_MAX;
    if (m_transfer.m_iDeadlineMs > 0)
        wait = std::min<int64_t>(wait, m_transfer.m_iDeadlineMs - elapsed);
    if (rated)
        wait = std::min<int64_t>(wait, m_transfer.m_iRateWindowMs - windowed);
    m_source.LimitNextWait(static_cast<int>(std::max<int64_t>(wait, 1)));
    return 0;
}

int Receiver::Fail(int code, const std::string& message)
{
    // Aborted only while open, and then marked closed, so a later Fail cannot abort it twice.
    if (m_bSinkOpen)
        m_sink.Abort();
    m_bSinkOpen = false;
    m_state.ReportError(m_ctx, code, message);
    m_state.NoteFailure();
    return 0;
}

int Receiver::Killed()
{
    m_state.ReportStatus(m_ctx.m_iThread, "Stopping current action due to user kill-request.");
    return Fail(kWebKilled, "Killed by User request.");
}

int Receiver::Run()
{
    try
    {
        // An allocation failure is recorded like any other fault instead of escaping to the
        // caller.
        m_buffer.resize(kReceiveBufferSize);
    }
    catch (const std::bad_alloc&)
    {
        return Fail(kWebNoMemory, "Couldn't allocate memory to download file " + m_ctx.m_sPath + " from " +
                                      m_ctx.m_sHost + ".");
    }
    // The limits are copied once, so a parameter change during the transfer does not apply to it.
    m_limits = m_state.Limits();
    m_transfer = m_state.Transfer();
    m_start = m_windowStart = Clock::now();
    int sleepMs = m_state.Timings().m_iRetrySleepMs;
    int failures = 0;
    for (;;)
    {
        if (CheckClocks() != 0)
            return 0;
        char* at = m_buffer.data();
        std::size_t want = kReadSize;
        // While the header is incomplete, reads append after the bytes already held and may fill
        // only up to kHeaderMax. A full buffer with no blank line is a bad reply.
        if (!m_bHeaderSeen)
        {
            if (m_used >= kHeaderMax)
                return Fail(kWebBadReply, "Reply header from Host '" + m_ctx.m_sHost + "' is longer than " +
                                              std::to_string(kHeaderMax) + " bytes.");
            at += m_used;
            want = kHeaderMax - m_used;
        }
        long n = m_source.Receive(at, want);
        // This test comes before the general negative case, so a wait that ended without data
        // never counts as a receive failure; the loop returns to CheckClocks.
        if (n == ReplySource::kWaitEnded)
        {
            if (m_source.KillRequested())
                return Killed();
            continue; // the clocks are looked at again
        }
        if (n < 0)
        {
            // Only consecutive failures count, since any successful read resets the count below.
            ++failures;
            m_state.ReportStatus(m_ctx.m_iThread, "Receive Error on File " + Where() + ".. Attempt # " +
                                                      std::to_string(failures) + "out of " +
                                                      std::to_string(kReceiveAttempts) + ".");
            if (failures >= kReceiveAttempts)
                return Fail(kWebReceiveFailed, "Receive Error while downloading file " + Where() + ".");
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
            if (m_source.KillRequested())
                return Killed();
            continue;
        }
        failures = 0;
        if (m_source.KillRequested())
            return Killed();
        // 0 means the peer closed the connection, and Finish decides whether what arrived is
        // complete.
        if (n == 0)
            break;
        // The count is clamped to what was asked for, in case the source reports more.
        std::size_t got = static_cast<std::size_t>(std::min<long>(n, static_cast<long>(want)));
        m_uTotal += got;
        Step step;
        if (!m_bHeaderSeen)
        {
            // The search restarts three bytes back, so a blank line split across reads is found:
            // with 100 bytes held ending in "\r\n\r", it starts at 97.
            std::size_t from = m_used >= 3 ? m_used - 3 : 0;
            m_used += got;
            std::size_t end = FindHeaderEnd(std::string_view(m_buffer.data(), m_used), from);
            if (end == std::string_view::npos)
                continue;
            step = OnHeader(end);
        }
        else
        {
            // After the header, every read lands at the start of the buffer and is passed on
            // whole.
            step = OnBody(m_buffer.data(), got);
        }
        if (step == Step::Stop)
            return m_iResult;
        if (step == Step::Done)
            break;
    }
    return Finish();
}

Receiver::Step Receiver::OnHeader(std::size_t headerEnd)
{
    // Set first, so Finish never reports a missing header once one was found, whatever this step
    // decides.
    m_bHeaderSeen = true;
    ReplyHeader header;
    if (!ParseReplyHeader(std::string_view(m_buffer.data(), headerEnd), header))
    {
        m_iResult = Fail(kWebBadReply, "No HTTP reply header from Host '" + m_ctx.m_sHost + "'.");
        return Step::Stop;
    }
    if (header.m_iStatus != 200)
    {
        // A 403 or 404 with IgnoreErrors set still records the error through Fail but answers 1.
        // No file is opened for any status but 200.
        bool ignored = m_state.IgnoreErrors() && (header.m_iStatus == 404 || header.m_iStatus == 403);
        std::string text = "Bad Return Code in Header.  Code = " + std::to_string(header.m_iStatus) + ".";
        m_iResult = Fail(kWebBadReply, text);
        if (ignored)
        {
            // The script asked to carry on past missing pages: no file, no failure.
            m_state.ReportStatus(m_ctx.m_iThread,
                                 "Ignoring Return Code " + std::to_string(header.m_iStatus) + ".");
            m_iResult = 1;
        }
        return Step::Stop;
    }
    if (header.m_bBadLength)
    {
        m_iResult = Fail(kWebBadReply, "Bad Content-Length in Header from Host '" + m_ctx.m_sHost + "'.");
        return Step::Stop;
    }
    m_iLength = header.m_iLength;
    m_state.ReportStatus(m_ctx.m_iThread, "File " + Where() + ": Length = " + std::to_string(m_iLength) +
                                              ";  Content-Type = " + header.m_sType + ".");

    // Without a declared length the body runs until the peer closes; the limit
    // then applies to what arrives.
    m_uExpected =
        m_iLength >= 0 ? static_cast<uint64_t>(m_iLength) : static_cast<uint64_t>(m_limits.m_uMaximum) - 1;
    // Declared lengths are checked before the sink is opened, so a reply outside the limits never
    // creates a file. For an absent length, m_uMaximum - 1 above serves only as the divisor for
    // progress reports.
    if (m_iLength >= 0 && static_cast<uint64_t>(m_limits.m_uMaximum) < static_cast<uint64_t>(m_iLength))
    {
        m_iResult = TooLarge(std::to_string(m_iLength));
        return Step::Stop;
    }
    if (m_iLength >= 0 && m_iLength < m_limits.m_iMinimum)
    {
        m_iResult = TooSmall(static_cast<uint64_t>(m_iLength));
        return Step::Stop;
    }
    if (!m_sink.Open())
    {
        m_iResult = Fail(kWebFileFailed, "Couldn't open file " + m_ctx.m_sFile + "for writing." + Why());
        return Step::Stop;
    }
    m_bSinkOpen = true;
    // A declared length of 0 finishes at once, and Finish commits an empty file.
    if (m_iLength == 0)
        return Step::Done;
    // Body bytes that arrived in the same read as the end of the header are passed on from the
    // buffer.
    std::size_t bodyBytes = m_used - headerEnd;
    if (bodyBytes == 0)
        return Step::More;
    return OnBody(m_buffer.data() + headerEnd, bodyBytes);
}

Receiver::Step Receiver::OnBody(const char* data, std::size_t size)
{
    // With a declared length, bytes past it are dropped: for a length of 1000 with 900 received, a
    // read of 200 writes 100.
    if (m_iLength >= 0)
        size = static_cast<std::size_t>(
            std::min<uint64_t>(size, static_cast<uint64_t>(m_iLength) - m_uReceived));
    else if (m_uReceived + size > m_limits.m_uMaximum)
    {
        // Found while receiving: the transfer stops at once, and what arrived goes.
        m_iResult = TooLarge("more than " + std::to_string(m_limits.m_uMaximum));
        return Step::Stop;
    }
    if (!m_sink.Write(data, size))
    {
        m_iResult = Fail(kWebFileFailed, "Couldn't write file " + m_ctx.m_sFile + "." + Why());
        return Step::Stop;
    }
    m_uReceived += size;
    if (m_state.StatusMessages())
    {
        // Guards against a zero divisor, which an undeclared length with a maximum of 1 produces.
        uint64_t percent = m_uExpected ? m_uReceived * 100 / m_uExpected : 100;
        m_state.ReportStatus(m_ctx.m_iThread, "Received " + std::to_string(m_uReceived) + " bytes of " +
                                                  std::to_string(m_uExpected) + " of file " + m_ctx.m_sPath +
                                                  " (" + std::to_string(percent) + "%)");
    }
    // Only a declared length can end the body here; otherwise it ends when the peer closes.
    if (m_iLength >= 0 && m_uReceived >= static_cast<uint64_t>(m_iLength))
        return Step::Done;
    return Step::More;
}

int Receiver::Finish()
{
    // The checks run in order: missing header, a body shorter than its declared length, then an
    // undeclared length below the minimum. Each one aborts the open sink through Fail.
    if (!m_bHeaderSeen)
        return Fail(kWebReceiveFailed, "Receive Error while downloading file " + Where() +
                                           ". The connection closed before the reply header was complete.");
    if (m_iLength >= 0 && m_uReceived < static_cast<uint64_t>(m_iLength))
        return Fail(kWebReceiveFailed, "Receive Error while downloading file " + Where() +
                                           ". The connection closed after " + std::to_string(m_uReceived) +
                                           " of " + std::to_string(m_iLength) + " bytes.");
    if (m_iLength < 0 && static_cast<int64_t>(m_uReceived) < m_limits.m_iMinimum)
        return TooSmall(m_uReceived);
    // Marked closed before Commit, so the Fail after a failed commit does not also abort the sink.
    m_bSinkOpen = false;
    if (!m_sink.Commit())
    {
        // A failed commit while a kill is pending is reported as a kill.
        if (m_source.KillRequested())
            return Killed();
        return Fail(kWebFileFailed, "Couldn't open file " + m_ctx.m_sFile + "for writing." + Why());
    }
    m_state.NoteSuccess();
    return 1;
}

} // namespace

int ReceiveReply(ReplySource& source, DownloadContext& ctx, BodySink& sink)
{
    // A fresh Receiver per call, so no buffer or counter carries over between replies.
    Receiver receiver(source, ctx, sink);
    return receiver.Run();
}

} // namespace web
