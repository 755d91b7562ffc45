// Downloads the way scripts make them: scripts run by the tessera host against
// nginx and the scripted server, with and without script threads.

#include "NginxServer.h"
#include "ScriptedServer.h"
#include "WebFixture.h"

#include "platform/NamedMutex.h"
#include "web/WebState.h"

#include <array>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace webtest;

namespace {

// QV_BINARY_DIR in the environment overrides the built-in macro. An empty answer means the host
// binary is absent or not executable.
std::string TesseraPath()
{
    const char* dir = std::getenv("QV_BINARY_DIR");
    std::string path = std::string(dir ? dir : QV_BINARY_DIR) + "/tools/tessera/tessera";
    return ::access(path.c_str(), X_OK) == 0 ? path : "";
}

class ScriptDownloadTest : public WebFixture
{
protected:
    // The base SetUp runs first. A missing host skips every test of this fixture instead of
    // failing it.
    void SetUp() override
    {
        WebFixture::SetUp();
        m_sTessera = TesseraPath();
        if (m_sTessera.empty())
            GTEST_SKIP() << "the tessera host is not built";
    }

    // Runs the script with `tessera --messages run`; standard output and error
    // (merged) go to m_sOut; answers the exit status. `timeout` bounds the run.
    int RunScript(const std::string& text, int timeoutSeconds = 60)
    {
        // The script is rewritten to the same script.tes on each run, which is why later file
        // counts include one script file.
        std::string script = Path("script.tes");
        std::ofstream(script) << text;
        std::string command = "timeout " + std::to_string(timeoutSeconds) + " " + m_sTessera +
                              " --messages run " + script + " 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        if (!p)
            return -1;
        m_sOut.clear();
        std::array<char, 4096> buf;
        size_t n;
        // Reads until the host and the timeout wrapper close their output, so m_sOut holds the
        // whole run.
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            m_sOut.append(buf.data(), n);
        int status = ::pclose(p);
        // A failed popen or a run ended by a signal answers -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A plain substring search over all of the output, so one expectation may span several lines.
    bool Printed(const std::string& text) const { return m_sOut.find(text) != std::string::npos; }

    std::string m_sTessera;
    std::string m_sOut;
};

} // namespace

// Fetches a 200000-byte file and then a missing one from nginx. The script prints LastResult after
// each download and the error text after the 404.
TEST_F(ScriptDownloadTest, ScriptDownloadsFromNginx)
{
    NginxServer nginx;
    ASSERT_TRUE(nginx.Started()) << nginx.Why();
    std::string picture(200000, 'p');
    nginx.Put("pic.jpg", picture);
    // SetPrefix supplies scheme, host and port, so DownloadFile is given only the path.
    std::string script = "Begin\n"
                         "  Web.WriteStatusMessages(1);\n"
                         "  Web.SetPrefix(\"HTTP://127.0.0.1:" +
                         std::to_string(nginx.Port()) +
                         "\");\n"
                         "  Web.DownloadFile(\"/pic.jpg\", \"" +
                         Path("pic.jpg") +
                         "\");\n"
                         "  Writeln(\"result \" + Web.LastResult());\n"
                         "  Web.DownloadFile(\"/missing.jpg\", \"" +
                         Path("missing.jpg") +
                         "\");\n"
                         "  Writeln(\"result \" + Web.LastResult());\n"
                         "  Writeln(Web.GetErrorMsg());\n"
                         "End;\n";
    ASSERT_EQ(RunScript(script), 0) << m_sOut;
    EXPECT_TRUE(
        Printed("result 0\nresult 15\nIn Function() Web.DownloadFile: \n   Bad Return Code in Header.  "
                "Code = 404.\n"))
        << m_sOut;
    EXPECT_EQ(ReadFile(Path("pic.jpg")), picture);
    EXPECT_TRUE(Printed("WebStatus[0]: Downloading File /pic.jpg from 127.0.0.1.")) << m_sOut;
    EXPECT_TRUE(Printed("WebStatus[0]: Received 200000 bytes of 200000 of file /pic.jpg (100%)")) << m_sOut;
    std::vector<std::string> files = Files();
    EXPECT_EQ(files.size(), 2u); // the picture and the script: nothing for the 404
}

// Two script threads download at once while the main script yields until both have raised the
// shared counter to 2. Both files must then arrive whole.
TEST_F(ScriptDownloadTest, ScriptThreadsDownloadSideBySide)
{
    NginxServer nginx;
    ASSERT_TRUE(nginx.Started()) << nginx.Why();
    nginx.Put("a.jpg", std::string(300000, 'a'));
    nginx.Put("b.gif", std::string(400000, 'b'));
    std::string base = "HTTP://127.0.0.1:" + std::to_string(nginx.Port());
    std::string script = "var done : Integer;\n"
                         "thread fetch(u : String, f : String);\n"
                         "begin\n"
                         "  Web.DownloadFile(u, f);\n"
                         "  done := done + 1;\n"
                         "end;\n"
                         "Begin\n"
                         "  done := 0;\n"
                         "  fetch(\"" +
                         base + "/a.jpg\", \"" + Path("a.jpg") +
                         "\");\n"
                         "  fetch(\"" +
                         base + "/b.gif\", \"" + Path("b.gif") +
                         "\");\n"
                         "  repeat Yield(); until done == 2;\n"
                         "  Writeln(\"both done\");\n"
                         "End;\n";
    ASSERT_EQ(RunScript(script), 0) << m_sOut;
    EXPECT_TRUE(Printed("both done")) << m_sOut;
    EXPECT_EQ(ReadFile(Path("a.jpg")), std::string(300000, 'a'));
    EXPECT_EQ(ReadFile(Path("b.gif")), std::string(400000, 'b'));
}

// The server promises 1000 bytes, sends 3 and then holds the connection silent, so the thread's
// download stalls. After 300 ms the main script calls KillSubProcesses, and the thread must report
// result 18 and leave no partial file.
TEST_F(ScriptDownloadTest, KillSubProcessesStopsADownload)
{
    ScriptedServer server(
        {ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\nabc"), ServerStep::Silence()});
    std::string script = "var done : Integer;\n"
                         "thread fetch;\n"
                         "begin\n"
                         "  Web.DownloadFile(\"" +
                         server.Url("/slow.jpg") + "\", \"" + Path("slow.jpg") +
                         "\");\n"
                         "  Writeln(\"thread result \" + Web.LastResult());\n"
                         "  done := 1;\n"
                         "end;\n"
                         "Begin\n"
                         "  done := 0;\n"
                         "  Web.WriteStatusMessages(1);\n"
                         "  fetch();\n"
                         "  xSleep(300);\n"
                         "  KillSubProcesses();\n"
                         "  repeat Yield(); until done == 1;\n"
                         "  Writeln(\"main ends\");\n"
                         "End;\n";
    ASSERT_EQ(RunScript(script), 0) << m_sOut;
    EXPECT_TRUE(Printed("thread result 18\nmain ends\n")) << m_sOut;
    EXPECT_TRUE(Printed("WebStatus[1]: Stopping current action due to user kill-request.")) << m_sOut;
    EXPECT_TRUE(Files().size() == 1u); // only the script
}

// "Filesize <= 4k" sets a maximum of 4096, so the 5000-byte reply is refused with result 19 and
// the size message. The later text that fails applies nothing, and LastResult then shows its code,
// 6.
TEST_F(ScriptDownloadTest, ParametersFromAScript)
{
    ScriptedServer server({ServerStep::Bytes(Reply(200, std::string(5000, 'x')))});
    std::string script = "Begin\n"
                         "  Web.WriteStatusMessages(1);\n"
                         "  Writeln(\"applied \" + Web.SetFileParameters(\"Filesize <= 4k\"));\n"
                         "  Web.DownloadFile(\"" +
                         server.Url("/big.jpg") + "\", \"" + Path("big.jpg") +
                         "\");\n"
                         "  Writeln(\"result \" + Web.LastResult());\n"
                         "  Writeln(\"applied \" + Web.SetFileParameters(\"Filesize = 10\"));\n"
                         "  Writeln(\"result \" + Web.LastResult());\n"
                         "End;\n";
    ASSERT_EQ(RunScript(script), 0) << m_sOut;
    EXPECT_TRUE(Printed("applied 1\nresult 19\napplied 0\nresult 6\n")) << m_sOut;
    EXPECT_TRUE(
        Printed("--> File size is too large at 5000 bytes\n    User-set Parameters specify files must be "
                "less than 4096."))
        << m_sOut;
    // The refused download leaves no file, so only the script remains.
    EXPECT_EQ(Files().size(), 1u);
}

namespace {

// Another process of this user holding the downloader's lock until release is
// closed (the lock of the same name, in the same private folder).
struct WebLockHolder
{
    // The child takes the named lock and tells the parent over the ready pipe whether it holds the
    // file lock. It then blocks reading the release pipe until the parent closes the write end.
    // O_CLOEXEC keeps these pipe ends out of the tessera processes started later, which could
    // otherwise keep the release pipe open.
    WebLockHolder()
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(m_release, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0)
        {
            ::close(m_release[1]);
            // In the child, _exit below skips atexit handlers and the stdio buffers inherited from
            // the test process.
            platform::NamedMutexLock lock(web::kWebMutexName);
            (void)!::write(ready[1], lock.HoldsFileLock() ? "y" : "n", 1);
            char c;
            (void)!::read(m_release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        // c starts as 0, so if the child dies before writing, the read sees end of file and
        // m_bHolds stays false. The parent has closed its own copy of ready[1], so that read
        // cannot hang.
        char c = 0;
        m_bHolds = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~WebLockHolder() { Release(); }
    // Closing the write end gives the child end of file, and waitpid reaps it before returning.
    // Setting m_child to -1 makes a second call, such as the destructor's after an explicit
    // Release, do nothing.
    void Release()
    {
        if (m_child <= 0)
            return;
        ::close(m_release[1]);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
    // -1 marks pipe ends that were never created.
    int m_release[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_bHolds = false;
};

} // namespace

// While another process holds the downloader's lock, a script that does not
// download runs as ever; one that downloads waits, says so, and goes on once the
// lock is free.
TEST_F(ScriptDownloadTest, AnotherProcessHoldingTheLockDelaysOnlyDownloads)
{
    WebLockHolder holder;
    ASSERT_TRUE(holder.m_bHolds);
    // A script that does not download must finish within the 15-second bound even while the lock
    // is held.
    ASSERT_EQ(RunScript("Begin\n  Writeln(\"no download\");\nEnd;\n", 15), 0) << m_sOut;
    EXPECT_TRUE(Printed("no download")) << m_sOut;

    ScriptedServer server({ServerStep::Bytes(Reply(200, "picture"))});
    // The lock is freed 4.5 s into the download script's run, so the script has to wait, and it
    // still stays within RunScript's default 60 s bound.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        holder.Release();
    });
    std::string script = "Begin\n  Web.DownloadFile(\"" + server.Url("/p.jpg") + "\", \"" + Path("p.jpg") +
                         "\");\n  Writeln(\"result \" + Web.LastResult());\nEnd;\n";
    int status = RunScript(script);
    // Joined before the assertions: an ASSERT that returned early would destroy a joinable
    // std::thread and end the program.
    release.join();
    ASSERT_EQ(status, 0) << m_sOut;
    // The wait message names the lock file path that LockFilePath gives for the downloader's lock
    // name.
    EXPECT_TRUE(Printed("Waiting for the downloader's lock " +
                        platform::NamedMutexLock::LockFilePath(web::kWebMutexName) +
                        ", held by another process"))
        << m_sOut;
    EXPECT_TRUE(Printed("result 0")) << m_sOut;
    EXPECT_EQ(ReadFile(Path("p.jpg")), "picture");
}

// A download's temporary file goes when the program is ended by SIGINT, SIGTERM
// or SIGHUP, and the signal still ends the program.
TEST_F(ScriptDownloadTest, SignalsRemoveTheDownloadsTemporaryFile)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(sig);
        // The header promises 100000 bytes but only 3 arrive before silence, so the download stays
        // in progress with its temporary file present.
        ScriptedServer server({ServerStep::Bytes("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\nabc"),
                               ServerStep::Silence()});
        std::string script = Path("script.tes");
        std::ofstream(script) << "Begin\n  Web.DownloadFile(\"" + server.Url("/sig.jpg") + "\", \"" +
                                     Path("sig.jpg") + "\");\nEnd;\n";
        // fork and execl are used instead of RunScript so the test holds the host's own pid, which
        // it signals and also finds in the temporary file's name.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // As started from a terminal: the signals have their default action.
            for (int s : {SIGINT, SIGTERM, SIGHUP})
                ::signal(s, SIG_DFL);
            // Output is sent to /dev/null so nothing interleaves with the test's output.
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(m_sTessera.c_str(), m_sTessera.c_str(), "run", script.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Answers the first file whose name contains ".qvtmp-", or an empty string when there is
        // none.
        auto temporary = [&] {
            for (const std::string& f : Files())
                if (f.find(".qvtmp-") != std::string::npos)
                    return f;
            return std::string();
        };
        // Polls for up to 1000 × 20 ms, that is 20 s, for the temporary file to appear.
        for (int i = 0; i < 1000 && temporary().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The name must start with the target name, ".qvtmp-", the host's pid and a dash; execl
        // keeps the forked pid, so that pid is child.
        EXPECT_EQ(temporary().rfind("sig.jpg.qvtmp-" + std::to_string(child) + "-", 0), 0u) << temporary();
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The host must end by that very signal, not by an ordinary exit after cleaning up.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(temporary(), "");
        // After each signal only the script is left: neither the temporary file nor a partial
        // sig.jpg.
        EXPECT_EQ(Files(), std::vector<std::string>{"script.tes"});
    }
}
