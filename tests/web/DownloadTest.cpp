// Downloads against the scripted server: the reply faults a real peer can
// produce, and what the downloader records and writes for each.

#include "ScriptedServer.h"
#include "WebFixture.h"

#include "web/Downloader.h"
#include "web/WebCodes.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace webtest;
using web::CWebState;

namespace {

// Fetch runs a single download with a fresh context and connection. It keeps both the return value
// (1 on success, 0 on failure) and the context's last error, so the cases can check them against
// the global state.
class DownloadTest : public WebFixture
{
protected:
    int Fetch(ScriptedServer& server, const std::string& path, const std::string& file)
    {
        web::DownloadContext ctx;
        web::CWebConnection connection;
        m_iResult = web::DownloadFile(ctx, connection, server.Url(path), Path(file));
        m_iCtxError = ctx.m_iLastError;
        return m_iResult;
    }
    // Both stay at -1 until Fetch has run.
    int m_iResult = -1;
    int m_iCtxError = -1;
};

// Deterministic bytes that include zeros, which exercises binary handling. For example, i = 8
// gives (8*131 + 8/7) & 0xFF = 1049 & 0xFF = 25, and i = 0 gives a NUL byte.
std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return s;
}

} // namespace

TEST_F(DownloadTest, SavesTheBodyAndSendsTheRequest)
{
    std::string body = Pattern(100000); // several reads
    ScriptedServer server({ServerStep::Bytes(Reply(200, body, true, "Content-Type: image/jpeg\r\n"))});
    EXPECT_EQ(Fetch(server, "/pics/a.jpg", "a.jpg"), 1);
    EXPECT_EQ(ReadFile(Path("a.jpg")), body);
    EXPECT_EQ(CWebState::Instance().LastErrorCode(), 0);
    EXPECT_EQ(Files().size(), 1u);
    std::string request = server.LastRequest();
    // rfind with position 0 checks only the start of the request: the request line followed
    // straight away by the Keep-Alive header.
    EXPECT_EQ(request.rfind("GET /pics/a.jpg HTTP/1.0\r\nConnection: Keep-Alive\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/4.77 [en] (Windows NT 5.0; U)\r\n"), std::string::npos);
}

TEST_F(DownloadTest, ReplyWithoutLengthIsReadUntilThePeerCloses)
{
    std::string body = Pattern(70000);
    // The reply has no Content-Length, so only the Hangup ends the body. The 30 ms pause forces
    // the body to arrive in at least two reads.
    ScriptedServer server({ServerStep::Bytes(Reply(200, body.substr(0, 30000), false)), ServerStep::Wait(30),
                           ServerStep::Bytes(body.substr(30000)), ServerStep::Hangup()});
    EXPECT_EQ(Fetch(server, "/x", "x.bin"), 1);
    EXPECT_EQ(ReadFile(Path("x.bin")), body);
}

TEST_F(DownloadTest, HeaderSplitAcrossReadsIsFound)
{
    std::string reply = Reply(200, "hello, world", true);
    std::vector<ServerStep> steps;
    // One byte at a time, so "\r\n\r\n" arrives in pieces.
    for (char c : reply)
    {
        // A 2 ms pause after every byte keeps the bytes from being merged into one read.
        steps.push_back(ServerStep::Bytes(std::string(1, c)));
        steps.push_back(ServerStep::Wait(2));
    }
    ScriptedServer server(steps);
    EXPECT_EQ(Fetch(server, "/s", "s.txt"), 1);
    EXPECT_EQ(ReadFile(Path("s.txt")), "hello, world");
}

TEST_F(DownloadTest, FailedRepliesWriteNoFileAndRecordTheirCode)
{
    struct Case
    {
        const char* name;
        std::vector<ServerStep> steps;
        bool ignoreErrors;
        int result;
        int code;
    };
    // The ignored 404 and 403 cases return 1 but still record kWebBadReply and write no file,
    // while a 500 fails even with ignoring on. "short body" sends 400 of 1000 declared bytes and
    // then closes. 9223372036854775808 is 2^63, one past the largest signed 64-bit value. "endless
    // header" sends 40000 bytes with no blank line.
    std::vector<Case> cases = {
        {"404", {ServerStep::Bytes(Reply(404, "missing"))}, false, 0, web::kWebBadReply},
        {"403", {ServerStep::Bytes(Reply(403, "forbidden"))}, false, 0, web::kWebBadReply},
        {"404 ignored", {ServerStep::Bytes(Reply(404, "missing"))}, true, 1, web::kWebBadReply},
        {"403 ignored", {ServerStep::Bytes(Reply(403, "forbidden"))}, true, 1, web::kWebBadReply},
        {"500 not ignored", {ServerStep::Bytes(Reply(500, "oops"))}, true, 0, web::kWebBadReply},
        {"short body",
         {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(400, 'a')),
          ServerStep::Hangup()},
         false,
         0,
         web::kWebReceiveFailed},
        {"closed before reply", {ServerStep::Hangup()}, false, 0, web::kWebReceiveFailed},
        {"closed inside header",
         {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Le"), ServerStep::Hangup()},
         false,
         0,
         web::kWebReceiveFailed},
        {"not HTTP",
         {ServerStep::Bytes("SSH-2.0-OpenSSH\r\n\r\n"), ServerStep::Hangup()},
         false,
         0,
         web::kWebBadReply},
        {"length without digits",
         {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nabc")},
         false,
         0,
         web::kWebBadReply},
        {"length beyond 2^63",
         {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\nabc")},
         false,
         0,
         web::kWebBadReply},
        {"endless header",
         {ServerStep::Bytes("HTTP/1.0 200 OK\r\n" + std::string(40000, 'h'))},
         false,
         0,
         web::kWebBadReply},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // CWebState is a single shared instance, so each case must set the flag itself rather than
        // inherit it from the case before.
        CWebState::Instance().SetIgnoreErrors(c.ignoreErrors);
        // A new server is created for each case, so every case starts from the first step of its
        // own script.
        ScriptedServer server(c.steps);
        EXPECT_EQ(Fetch(server, "/f.jpg", "f.jpg"), c.result);
        EXPECT_EQ(CWebState::Instance().LastErrorCode(), c.code);
        EXPECT_EQ(m_iCtxError, c.code);
        // No destination file and no leftover temporary file may remain in the test directory.
        EXPECT_TRUE(Files().empty()) << "left " << Files().front();
    }
}

TEST_F(DownloadTest, FailedDownloadKeepsTheOldFile)
{
    {
        // The inner scope closes the stream, which flushes "old picture" to disk before the
        // download starts.
        std::ofstream old(Path("keep.jpg"));
        old << "old picture";
    }
    // Only 3 of the 50 declared bytes arrive before the hangup, so the download fails partway
    // through the body.
    ScriptedServer server(
        {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nnew"), ServerStep::Hangup()});
    EXPECT_EQ(Fetch(server, "/keep.jpg", "keep.jpg"), 0);
    EXPECT_EQ(ReadFile(Path("keep.jpg")), "old picture");
    // A count of exactly one shows that the failed attempt left no second file behind.
    EXPECT_EQ(Files().size(), 1u);
}

TEST_F(DownloadTest, ErrorTextNamesTheOperation)
{
    ScriptedServer server({ServerStep::Bytes(Reply(404, "missing"))});
    Fetch(server, "/gone.jpg", "gone.jpg");
    EXPECT_EQ(CWebState::Instance().LastErrorText(),
              "In Function() Web.DownloadFile: \n   Bad Return Code in Header.  Code = 404.");
    // TakeErrorMessage returns the same text. Afterwards the code reads 0, whereas other tests see
    // kWebBadReply for the same 404 reply.
    EXPECT_EQ(CWebState::Instance().TakeErrorMessage(), CWebState::Instance().LastErrorText());
    EXPECT_EQ(CWebState::Instance().LastErrorCode(), 0);
}

TEST_F(DownloadTest, SilentServerFailsAfterTenReads)
{
    ScriptedServer server({ServerStep::Silence()});
    CWebState& state = CWebState::Instance();
    web::WebTimings t = state.Timings();
    // With 20 ms per read, the ten attempts finish in about 200 ms rather than waiting for the
    // usual timeout.
    t.m_iReceiveTimeoutMs = 20;
    state.SetTimings(t);
    state.SetStatusMessages(1);
    EXPECT_EQ(Fetch(server, "/never", "never.jpg"), 0);
    EXPECT_EQ(state.LastErrorCode(), web::kWebReceiveFailed);
    // The expected text is matched exactly, including "10out" with no space between the words.
    EXPECT_TRUE(Logged("Receive Error on File 127.0.0.1/never.. Attempt # 10out of 10."));
    // There must be no eleventh attempt.
    EXPECT_FALSE(Logged("Attempt # 11"));
    EXPECT_TRUE(Files().empty());
}

TEST_F(DownloadTest, KillRequestStopsAWaitingDownload)
{
    ScriptedServer server(
        {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc"), ServerStep::Silence()});
    CWebState& state = CWebState::Instance();
    web::WebTimings t = state.Timings();
    t.m_iReceiveTimeoutMs = 60000; // only the kill can end it in time
    state.SetTimings(t);
    state.SetStatusMessages(1);
    web::DownloadContext ctx;
    // The thread number appears in the status prefix as "WebStatus[3]".
    ctx.m_iThread = 3;
    web::CWebConnection connection;
    // The kill comes from another thread after 200 ms, while DownloadFile is blocked waiting for
    // the 97 bytes still missing.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        connection.RequestKill();
    });
    auto start = std::chrono::steady_clock::now();
    int result = web::DownloadFile(ctx, connection, server.Url("/slow.jpg"), Path("slow.jpg"));
    killer.join();
    // Twenty seconds is far below the 60 s receive timeout, so passing within it shows the kill
    // ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(state.LastErrorCode(), web::kWebKilled);
    EXPECT_EQ(ctx.m_iLastError, web::kWebKilled);
    EXPECT_TRUE(Logged("WebStatus[3]: Stopping current action due to user kill-request."));
    EXPECT_TRUE(Logged("Killed by User request."));
    EXPECT_TRUE(Files().empty());
}

TEST_F(DownloadTest, StatusMessagesWhenSwitchedOn)
{
    ScriptedServer server(
        {ServerStep::Bytes(Reply(200, std::string(1000, 'z'), true, "Content-Type: image/gif\r\n"))});
    CWebState::Instance().SetStatusMessages(1);
    ASSERT_EQ(Fetch(server, "/a.gif", "a.gif"), 1);
    std::string where = "127.0.0.1/a.gif";
    // The log must contain exactly these four lines in this order: the attempt, the request, the
    // header summary and the completion with its percentage.
    std::vector<std::string> expected = {
        "WebStatus[0]: Attempting to Download: " + server.Url("/a.gif"),
        "WebStatus[0]: Downloading File /a.gif from 127.0.0.1.",
        "WebStatus[0]: File " + where + ": Length = 1000;  Content-Type = image/gif.",
        "WebStatus[0]: Received 1000 bytes of 1000 of file /a.gif (100%)",
    };
    EXPECT_EQ(Log(), expected);
}

TEST_F(DownloadTest, StatusMessagesOffLogNothing)
{
    ScriptedServer server({ServerStep::Bytes(Reply(200, "abc"))});
    ASSERT_EQ(Fetch(server, "/a.gif", "a.gif"), 1);
    EXPECT_TRUE(Log().empty());
}

TEST_F(DownloadTest, LongContentTypeIsUnknown)
{
    // The type is 6 + 120 = 126 characters long. It is reported as Unknown, but the body is still
    // saved.
    std::string longType = "image/" + std::string(120, 'j');
    ScriptedServer server({ServerStep::Bytes(Reply(200, "abc", true, "Content-Type: " + longType + "\r\n"))});
    CWebState::Instance().SetStatusMessages(1);
    ASSERT_EQ(Fetch(server, "/t", "t"), 1);
    EXPECT_TRUE(Logged(": Length = 3;  Content-Type = Unknown."));
    EXPECT_EQ(ReadFile(Path("t")), "abc");
}

TEST_F(DownloadTest, FilesOutsideTheSizeLimitsAreNotWritten)
{
    CWebState& state = CWebState::Instance();
    state.SetStatusMessages(1);
    struct Case
    {
        const char* name;
        int32_t minimum;
        uint32_t maximum;
        bool withLength;
        const char* logged;
    };
    // The 100-byte body exceeds a maximum of 99 and falls short of a minimum of 101. Without a
    // declared length, the too-large message can only say "more than 99", while the too-small
    // message can give 100 because the whole body was read.
    Case cases[] = {
        {"too large, declared", 0, 99, true,
         "--> File size is too large at 100 bytes\n    User-set Parameters specify files must be less than "
         "99."},
        {"too large, undeclared", 0, 99, false, "--> File size is too large at more than 99 bytes"},
        {"too small, declared", 101, 0xFFFFFFFFu, true, "--> File size is too small at 100 bytes"},
        {"too small, undeclared", 101, 0xFFFFFFFFu, false, "--> File size is too small at 100 bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case sets both limits, because the shared state keeps whatever the case before it
        // left.
        state.SetSizeLimits(c.minimum, c.maximum);
        // The Hangup step gives the undeclared-length replies an end.
        ScriptedServer server(
            {ServerStep::Bytes(Reply(200, std::string(100, 'q'), c.withLength)), ServerStep::Hangup()});
        // Not written, and a failure the script can tell from success.
        EXPECT_EQ(Fetch(server, "/big", "big"), 0);
        EXPECT_EQ(state.LastErrorCode(), web::kWebSizeLimit);
        EXPECT_EQ(m_iCtxError, web::kWebSizeLimit);
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_TRUE(Files().empty());
    }
    // Exactly at the limits is accepted.
    state.SetSizeLimits(100, 100);
    ScriptedServer server({ServerStep::Bytes(Reply(200, std::string(100, 'q')))});
    EXPECT_EQ(Fetch(server, "/big", "big"), 1);
    EXPECT_EQ(state.LastErrorCode(), 0);
    EXPECT_EQ(ReadFile(Path("big")).size(), 100u);
}

// Replies that never end or only trickle: each ends with a code of its own, no
// file and no temporary file, whether or not the reply declared its length.
TEST_F(DownloadTest, EndlessAndTricklingRepliesAreBounded)
{
    CWebState& state = CWebState::Instance();
    const std::string noLength = "HTTP/1.0 200 OK\r\n\r\n";
    // The declared 100000000 bytes never all arrive, so the transfer limits must stop the download
    // before the body is complete.
    const std::string withLength = "HTTP/1.0 200 OK\r\nContent-Length: 100000000\r\n\r\n";
    struct Case
    {
        const char* name;
        std::string header;
        ServerStep body;
        uint32_t maximum;
        web::TransferLimits transfer;
        int code;
        const char* said;
    };
    // Endless(chunk, ms) repeats the chunk. In the first case, 32768-byte chunks pass the
    // 1000000-byte maximum on the 31st chunk (31 × 32768 = 1015808). Endless("t", 100) delivers
    // about 10 bytes a second, below the 100 required. The first transfer value is 700 only in the
    // cases expected to end on the time limit, and 600000 in the others.
    const Case cases[] = {
        {"endless, past the maximum size",
         noLength,
         ServerStep::Endless(std::string(32768, 'e'), 0),
         1000000,
         {600000, 0, 0},
         web::kWebSizeLimit,
         "is larger than the maximum file size of 1000000 bytes"},
        {"endless, past the time limit",
         noLength,
         ServerStep::Endless(std::string(1000, 'e'), 10),
         0xFFFFFFFFu,
         {700, 0, 0},
         web::kWebTimedOut,
         "took longer than the time limit"},
        {"declared, past the time limit",
         withLength,
         ServerStep::Endless(std::string(1000, 'e'), 10),
         0xFFFFFFFFu,
         {700, 0, 0},
         web::kWebTimedOut,
         "took longer than the time limit"},
        {"trickling, below the minimum rate",
         noLength,
         ServerStep::Endless("t", 100),
         0xFFFFFFFFu,
         {600000, 100, 500},
         web::kWebTooSlow,
         "below the minimum rate of 100 bytes a second"},
        {"declared, trickling",
         withLength,
         ServerStep::Endless("t", 100),
         0xFFFFFFFFu,
         {600000, 100, 500},
         web::kWebTooSlow,
         "below the minimum rate"},
        {"silent after the header",
         withLength,
         ServerStep::Silence(),
         0xFFFFFFFFu,
         {600000, 100, 500},
         web::kWebTooSlow,
         "too slow"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state.SetSizeLimits(0, c.maximum);
        // The transfer limits are set again for each case, because the shared state would
        // otherwise carry the previous case's values.
        state.SetTransferLimits(c.transfer);
        web::WebTimings t = state.Timings();
        t.m_iReceiveTimeoutMs = 60000; // only the transfer limits end these in time
        state.SetTimings(t);
        // Every case sends its header first, then its own body step.
        ScriptedServer server({ServerStep::Bytes(c.header), c.body});
        EXPECT_EQ(Fetch(server, "/endless.jpg", "endless.jpg"), 0);
        EXPECT_EQ(state.LastErrorCode(), c.code);
        EXPECT_EQ(m_iCtxError, c.code);
        EXPECT_NE(state.LastErrorText().find(c.said), std::string::npos) << state.LastErrorText();
        EXPECT_TRUE(Files().empty()) << Files().front();
    }
}

TEST_F(DownloadTest, ASteadyTransferPassesTheRateCheck)
{
    CWebState& state = CWebState::Instance();
    // The steps deliver 400 bytes every 50 ms, about 8000 bytes a second, which is far above the
    // 100 required. The 20 × 400 = 8000 bytes match the declared length exactly.
    state.SetTransferLimits({600000, 100, 200});
    std::vector<ServerStep> steps = {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: 8000\r\n\r\n")};
    for (int i = 0; i < 20; ++i)
    {
        steps.push_back(ServerStep::Bytes(std::string(400, 'r')));
        steps.push_back(ServerStep::Wait(50));
    }
    ScriptedServer server(steps);
    EXPECT_EQ(Fetch(server, "/steady", "steady"), 1) << state.LastErrorText();
    EXPECT_EQ(ReadFile(Path("steady")), std::string(8000, 'r'));
}

TEST_F(DownloadTest, RefusedPortIsCode11)
{
    web::DownloadContext ctx;
    web::CWebConnection connection;
    // No server listens on the port from FreePort, so the connection is refused rather than timing
    // out.
    std::string url = "HTTP://127.0.0.1:" + std::to_string(FreePort()) + "/a.jpg";
    EXPECT_EQ(web::DownloadFile(ctx, connection, url, Path("a.jpg")), 0);
    EXPECT_EQ(ctx.m_iLastError, web::kWebNoConnection);
    EXPECT_NE(CWebState::Instance().LastErrorText().find(
                  "Found Web Access, but can't connect to requested host, 127.0.0.1"),
              std::string::npos);
    // One refused connection counts as one consecutive failure.
    EXPECT_EQ(CWebState::Instance().ConsecutiveFailures(), 1);
}

TEST_F(DownloadTest, UnwritableDestinationIsCode17)
{
    ScriptedServer server({ServerStep::Bytes(Reply(200, "abc"))});
    web::DownloadContext ctx;
    web::CWebConnection connection;
    // The parent directories do not exist, so the destination cannot be opened for writing.
    std::string file = Path("no/such/dir/a.jpg");
    EXPECT_EQ(web::DownloadFile(ctx, connection, server.Url("/a"), file), 0);
    EXPECT_EQ(ctx.m_iLastError, web::kWebFileFailed);
    // The expected text has no space between the file name and "for".
    EXPECT_NE(CWebState::Instance().LastErrorText().find("Couldn't open file " + file + "for writing."),
              std::string::npos);
}

TEST_F(DownloadTest, PrefixIsPutBeforeTheUrl)
{
    ScriptedServer server({ServerStep::Bytes(Reply(200, "pre"))});
    // The prefix supplies the scheme, host and port, so the URL passed to DownloadFile is only a
    // path.
    CWebState::Instance().SetPrefix("HTTP://127.0.0.1:" + std::to_string(server.Port()));
    web::DownloadContext ctx;
    web::CWebConnection connection;
    EXPECT_EQ(web::DownloadFile(ctx, connection, "/dir/p.jpg", Path("p.jpg")), 1);
    EXPECT_EQ(ReadFile(Path("p.jpg")), "pre");
    // Only the path, not the prefix, appears in the request line.
    EXPECT_EQ(server.LastRequest().rfind("GET /dir/p.jpg HTTP/1.0", 0), 0u);
}

TEST_F(DownloadTest, ConnectionIsReusableAfterADownload)
{
    ScriptedServer server({ServerStep::Bytes(Reply(200, "one"))});
    web::DownloadContext ctx;
    web::CWebConnection connection;
    EXPECT_EQ(web::DownloadFile(ctx, connection, server.Url("/1"), Path("1")), 1);
    EXPECT_EQ(web::DownloadFile(ctx, connection, server.Url("/2"), Path("2")), 1);
    // The same CWebConnection makes both downloads, and the server counts them as two connections.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_TRUE(Log().empty()); // no "ERROR!!!" and no "NO CLIENT"
}

// "a..b" cannot be resolved, and the resolver refuses it without asking any
// name server, so these tests stay on this machine.
TEST_F(DownloadTest, UnresolvableHostIsTriedTwentyFiveTimes)
{
    CWebState& state = CWebState::Instance();
    state.SetStatusMessages(1);
    web::DownloadContext ctx;
    web::CWebConnection connection;
    EXPECT_EQ(web::DownloadFile(ctx, connection, "HTTP://a..b/x.jpg", Path("x.jpg")), 0);
    EXPECT_EQ(ctx.m_iLastError, web::kWebNoConnection);
    EXPECT_NE(state.LastErrorText().find(
                  "Cant establish initial HTTP connection.  No Internet Access Portal found."),
              std::string::npos);
    // Only every fifth attempt is logged: 1, 6, 11, 16 and 21. Attempts 2 and 25 never appear.
    for (int n : {1, 6, 11, 16, 21})
        EXPECT_TRUE(Logged("Couldn't Connect... Attempt #" + std::to_string(n) + " of 25...")) << n;
    EXPECT_FALSE(Logged("Attempt #2 of 25"));
    EXPECT_FALSE(Logged("Attempt #25 of 25"));
}

TEST_F(DownloadTest, KillRequestEndsConnectionAttempts)
{
    CWebState& state = CWebState::Instance();
    web::WebTimings t = state.Timings();
    // A 100 ms sleep between retries means the kill at 250 ms lands while the retries are still
    // going.
    t.m_iRetrySleepMs = 100;
    state.SetTimings(t);
    web::DownloadContext ctx;
    web::CWebConnection connection;
    std::atomic<int> scriptKill{0};
    // The connection also watches this external flag. Setting it from another thread ends the
    // attempts just as RequestKill does.
    connection.WatchKillFlags(&scriptKill);
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        scriptKill.store(1);
    });
    EXPECT_EQ(web::DownloadFile(ctx, connection, "HTTP://a..b/x.jpg", Path("x.jpg")), 0);
    killer.join();
    EXPECT_EQ(ctx.m_iLastError, web::kWebKilled);
}
