#pragma once
// The downloader's process-wide state: the current operation, the current and
// last error messages, the URL prefix, the file size limits, the switches, the
// failure counter and where log lines go. Shared by every script thread; every
// change and every report is made under the state's own lock. The state is the
// process's alone, so that lock excludes the threads of this process only.
//
// The named mutex "OrreryWorks_WEB", which excludes other processes of the same
// user too (platform/NamedMutex.h), is taken only by downloads (DownloadLock):
// when one starts and while its file replaces the destination. A script that
// never downloads never waits for another process.

#include "web/DownloadContext.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/NamedMutex.h"

namespace web {

constexpr const char* kWebMutexName = "OrreryWorks_WEB";
// The current operation name is kept to this many characters.
constexpr std::size_t kOperationNameMax = 100;
// A composed message never grows past the 1,200-character message builder.
constexpr std::size_t kMessageMax = 1199;

constexpr const char* kNoCurrentMessage = "<no current message>";
constexpr const char* kNoCurrentError = "<no current error>";
constexpr const char* kDefaultExtension = ".jpg";

// Waits of the downloader. The defaults are the product's; tests shorten them.
struct WebTimings
{
    int m_iRetrySleepMs = 500;       // after a failed connection attempt or read
    int m_iConnectTimeoutMs = 15000; // one TCP connection attempt
    // A read that delivers nothing for this long counts as one failed read; ten
    // failed reads end the download, so a silent peer cannot hold it for ever.
    int m_iReceiveTimeoutMs = 10000;
    // A download that waits this long for the downloader's lock says so.
    int m_iLockNoticeMs = 3000;
};

// Bounds of one transfer, from the request sent to the last byte. Scripts set
// them with the file parameters Timeout, MinRate and RateTime; 0 switches one off.
struct TransferLimits
{
    // The whole transfer ends after this long (10 minutes: far beyond what a
    // picture takes on the slowest link, far below a download left running for hours).
    int64_t m_iDeadlineMs = 600000;
    // Fewer bytes a second than this, averaged over m_iRateWindowMs, end the
    // transfer (as curl's --speed-limit and --speed-time): a peer that trickles
    // a byte now and then cannot hold a download.
    int64_t m_iMinRate = 100;
    int64_t m_iRateWindowMs = 60000;
};

struct SizeLimits
{
    int32_t m_iMinimum = 0;
    uint32_t m_uMaximum = 0xFFFFFFFFu; // all ones: no limit
};

// The file-parameter record: the last range read, the last on/off value and the
// accepted file types (each -1 excluded, 0 not mentioned, 1 included), plus what
// each parameter set last.
struct FileTypeSwitches
{
    int m_iJpeg = 0;
    int m_iGif = 0;
    int m_iTif = 0;
    int m_iPng = 0;   // no keyword sets it
    int m_iAny = 0;   // any/other
    int m_iNoExt = 0; // NULL: names without an extension
    int m_iExplicit = 0;
};

struct FileParameterRecord
{
    int32_t m_iRangeLow = 0;
    int32_t m_iRangeHigh = -1;
    bool m_bFlag = false;
    FileTypeSwitches m_types;
    bool m_bRedirs = false;
    bool m_bOverwrite = true;
    int32_t m_iWidthLow = 0;
    int32_t m_iWidthHigh = -1;
    int32_t m_iHeightLow = 0;
    int32_t m_iHeightHigh = -1;
};

using WebLogSink = std::function<void(const std::string&)>;

class CWebState
{
public:
    static CWebState& Instance();

    // Back to the values of a fresh process (log sink and timings included).
    void Reset();

    // Operation names and reports.
    void SetOperation(const std::string& name);
    std::string Operation();
    // "WebStatus[" thread "]: " message, when status messages are on.
    void ReportStatus(int thread, const std::string& message);
    // A log line written whatever the status switch says.
    void Log(const std::string& line);
    // Records code and text here, in the context and in its last-error code.
    void SetError(DownloadContext& ctx, int code, const std::string& message);
    // "In Function() <operation>: \n   <message>", then SetError.
    void ReportError(DownloadContext& ctx, int code, const std::string& message);
    void SetCurrentMessage(const std::string& message);
    std::string CurrentMessage();

    int LastErrorCode();
    std::string LastErrorText();
    // Gives the last error text and clears the error code.
    std::string TakeErrorMessage();
    // The last result of an operation starts at 0 (none) each time one begins.
    void ClearLastError();

    // Settings.
    void SetPrefix(const std::string& prefix);
    std::string Prefix();
    std::string Extension();
    void SetSizeLimits(int32_t minimum, uint32_t maximum);
    SizeLimits Limits();
    void SetTransferLimits(const TransferLimits& limits);
    TransferLimits Transfer();
    void SetIgnoreErrors(bool on);
    bool IgnoreErrors();
    void SetStatusMessages(int level);
    bool StatusMessages() const { return m_bStatus.load(std::memory_order_relaxed); }

    FileParameterRecord Parameters();
    void SetParameters(const FileParameterRecord& record);

    // Failure counting.
    void NoteFailure();
    void NoteSuccess();
    void NoteDownloadStarted();
    int ConsecutiveFailures();

    void SetLogSink(WebLogSink sink);
    void SetTimings(const WebTimings& timings);
    WebTimings Timings();

private:
    CWebState();
    void ResetLocked();
    void EmitLocked(const std::string& line);

    std::mutex m_lock;
    std::string m_sOperation;
    std::string m_sCurrentMessage;
    std::string m_sLastError;
    int m_iLastError = 0;
    std::string m_sPrefix;
    std::string m_sExtension;
    SizeLimits m_limits;
    TransferLimits m_transfer;
    FileParameterRecord m_params;
    bool m_bIgnoreErrors = false;
    std::atomic<bool> m_bStatus{false};
    int m_iFailures = 0;
    int m_iDownloadStarted = 0;
    WebLogSink m_sink;
    WebTimings m_timings;
};

// The downloader's cross-process lock, held for one step of a download. A wait
// that lasts m_iLockNoticeMs says so on standard error and in the log ("Waiting
// for the downloader's lock ..."); killed (polled while waiting) gives it up.
class DownloadLock
{
public:
    DownloadLock(int thread, const std::function<bool()>& killed);
    bool Held() const { return m_lock.Held(); }

private:
    platform::NamedMutexLock m_lock;
};

// Cuts a composed message to the message builder's size.
std::string Clip(std::string text);

} // namespace web
