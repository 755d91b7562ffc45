/*
 * Downloads one URL to a file in two steps. PrepareDownload resets the context, puts the state's
 * prefix in front of the URL, checks lengths, splits the URL into host, port and path, and marks
 * the context prepared. Download consumes that mark, connects with retries, sends the GET request
 * built by BuildRequest, and hands the connection and an AtomicFileSink to ReceiveReply. Faults go
 * to the shared CWebState and the context through ReportError. The connection's kill request is
 * checked between connection retries and is also given to the download lock and the sink.
 */
#include "web/Downloader.h"

#include "web/BodySink.h"
#include "web/ReplyReceiver.h"
#include "web/UrlParser.h"
#include "web/WebCodes.h"
#include "web/WebState.h"

#include <chrono>
#include <exception>
#include <thread>

namespace web {

namespace {

constexpr const char* kOperation = "Web.DownloadFile";

// Connection attempts that are reported: the first and every fifth after it.
bool ReportedAttempt(int attempt)
{
    return attempt % 5 == 1;
}

// Records a user kill as the last error and as a failure. It answers 0 so that callers can return
// its result directly.
int Killed(CWebState& state, DownloadContext& ctx)
{
    state.ReportStatus(ctx.m_iThread, "Stopping current action due to user kill-request.");
    state.ReportError(ctx, kWebKilled, "Killed by User request.");
    state.NoteFailure();
    return 0;
}

int Connect(CWebState& state, DownloadContext& ctx, CWebConnection& connection, const WebTimings& timings)
{
    // Only socket creation and host resolution are retried, up to kConnectAttempts times. Status
    // lines appear on attempts 1, 6, 11, 16 and 21. The connect below is tried once.
    for (int attempt = 1;; ++attempt)
    {
        if (connection.CreateAndResolve(ctx.m_sHost, ctx.m_iPort))
            break;
        if (ReportedAttempt(attempt))
            state.ReportStatus(ctx.m_iThread, "Couldn't Connect... Attempt #" + std::to_string(attempt) +
                                                  " of " + std::to_string(kConnectAttempts) + "...");
        if (attempt >= kConnectAttempts)
        {
            state.ReportError(ctx, kWebNoConnection,
                              "Cant establish initial HTTP connection.  No Internet Access Portal found.");
            state.NoteFailure();
            return 0;
        }
        // The pause comes after the give-up test, so the last attempt fails without sleeping. A
        // kill is noticed only after a pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(timings.m_iRetrySleepMs));
        if (connection.KillRequested())
            return Killed(state, ctx);
    }
    // A Killed result means the kill request interrupted the connect, and it is reported as a
    // kill, not as a connection fault.
    platform::CSocket::ConnectResult result = connection.Connect(timings.m_iConnectTimeoutMs);
    if (result == platform::CSocket::ConnectResult::Killed)
        return Killed(state, ctx);
    if (result != platform::CSocket::ConnectResult::Ok)
    {
        state.ReportError(ctx, kWebNoConnection,
                          "Found Web Access, but can't connect to requested host, " + ctx.m_sHost);
        state.NoteFailure();
        return 0;
    }
    return 1;
}

void CloseConnection(CWebState& state, CWebConnection& connection)
{
    // A failed close is only logged; the download's result stands.
    if (!connection.Close())
        state.Log("######################### NO CLIENT ########################\n");
}

} // namespace

std::string BuildRequest(const std::string& path, const std::string& host, int port)
{
    // The port goes into the Host field only when it differs from kDefaultHttpPort: host h on port
    // 8080 gives "h:8080".
    std::string hostField = port == kDefaultHttpPort ? host : host + ":" + std::to_string(port);
    // The request ends with an empty line, which marks the end of the header.
    return "GET " + path +
           " HTTP/1.0\r\n"
           "Connection: Keep-Alive\r\n"
           "User-Agent: Mozilla/4.77 [en] (Windows NT 5.0; U)\r\n"
           "Host: " +
           hostField +
           "\r\n"
           "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, image/png, */*\r\n"
           "Accept-Encoding: gzip\r\n"
           "Accept-Language: en\r\n"
           "Accept-Charset: iso-8859-1,*,utf-8\r\n"
           "\r\n";
}

int PrepareDownload(DownloadContext& ctx, const std::string& url, const std::string& file)
{
    CWebState& state = CWebState::Instance();
    // Every field is reset before any check, so a failed prepare leaves the context unprepared and
    // holding no host from an earlier URL. Faults here are recorded but, unlike those in Download,
    // are not counted with NoteFailure.
    ctx.m_bPrepared = false;
    state.SetOperation(kOperation);
    state.ClearLastError();
    // The prefix is joined on before the length check, so the limit applies to the combined text.
    std::string effective = state.Prefix() + url;
    ctx.m_sUrl = effective;
    ctx.m_sFile = file;
    ctx.m_sHost.clear();
    ctx.m_sPath = "/";
    ctx.m_iPort = kDefaultHttpPort;
    state.ReportStatus(ctx.m_iThread, "Attempting to Download: " + effective);
    if (effective.size() > kContextTextMax)
    {
        state.ReportError(ctx, kWebBadFormat,
                          "URL is longer than " + std::to_string(kContextTextMax) + " characters.");
        return 0;
    }
    if (file.empty() || file.size() > kContextTextMax)
    {
        state.ReportError(ctx, kWebFileFailed, "Couldn't open file " + file + "for writing.");
        return 0;
    }
    ParsedUrl parsed = ParseUrl(effective);
    // A nonzero code from ParseUrl is recorded as given, with the parser's own message.
    if (parsed.m_iCode != 0)
    {
        state.ReportError(ctx, parsed.m_iCode, parsed.m_sMessage);
        return 0;
    }
    ctx.m_sHost = parsed.m_sHost;
    ctx.m_iPort = parsed.m_iPort;
    ctx.m_sPath = parsed.m_sPath;
    ctx.m_bPrepared = true;
    return 1;
}

int Download(DownloadContext& ctx, CWebConnection& connection)
{
    CWebState& state = CWebState::Instance();
    if (!ctx.m_bPrepared)
        return 0;
    // The mark is cleared before anything can fail. Each prepare therefore serves at most one
    // Download, and a second call without a new prepare answers 0.
    ctx.m_bPrepared = false;
    try
    {
        state.SetOperation(kOperation);
        {
            // The lock is held only for this block, around the start count. If it is not held, the
            // call is reported as a kill.
            DownloadLock lock(ctx.m_iThread, [&connection] { return connection.KillRequested(); });
            if (!lock.Held())
                return Killed(state, ctx);
            state.NoteDownloadStarted();
        }
        // An already open connection is refused with only a log line; nothing is recorded in the
        // context.
        if (connection.IsConnected())
        {
            state.Log("[" + std::to_string(ctx.m_iThread) + "] ERROR!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
            return 0;
        }
        // The timings are copied once, so a change during this download does not apply to it.
        WebTimings timings = state.Timings();
        connection.SetReceiveTimeout(timings.m_iReceiveTimeoutMs);
        if (!Connect(state, ctx, connection, timings))
            return 0;
        if (!connection.Send(BuildRequest(ctx.m_sPath, ctx.m_sHost, ctx.m_iPort)))
        {
            // Closed here because the CloseConnection call after the reply is never reached on
            // this path.
            connection.Close();
            state.ReportError(ctx, kWebSendFailed, "Couldn't send header to Host '" + ctx.m_sHost + "'.");
            state.NoteFailure();
            return 0;
        }
        state.ReportStatus(ctx.m_iThread, "Downloading File " + ctx.m_sPath + " from " + ctx.m_sHost + ".");
        AtomicFileSink sink(ctx.m_sFile, ctx.m_iThread, [&connection] { return connection.KillRequested(); });
        int result = ReceiveReply(connection, ctx, sink);
        // The connection is closed whatever ReceiveReply answered.
        CloseConnection(state, connection);
        return result;
    }
    catch (const std::exception&)
    {
        // Any standard exception ends the download with the connection closed and a log line. No
        // error is recorded in the context on this path.
        connection.Close();
        state.Log("************************** EXCEPTION **********************\n");
        return 0;
    }
}

int DownloadFile(DownloadContext& ctx, CWebConnection& connection, const std::string& url,
                 const std::string& file)
{
    // Download runs only after a successful prepare; otherwise the prepare's recorded fault
    // stands.
    if (!PrepareDownload(ctx, url, file))
        return 0;
    return Download(ctx, connection);
}

} // namespace web
