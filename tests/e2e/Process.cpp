#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGrace = std::chrono::milliseconds(2000);

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for output on the pipe until the deadline and appends what came. At
// the end of the output closes the pipe and sets it to -1. False when nothing
// came in time (or poll failed).
bool ReadMore(int& pipe, std::string& into, Clock::time_point deadline)
{
    for (;;)
    {
        pollfd p{pipe, POLLIN, 0};
        const int ready = poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        break;
    }
    char chunk[65536];
    const ssize_t n = read(pipe, chunk, sizeof chunk);
    if (n <= 0)
    {
        close(pipe);
        pipe = -1;
        return true;
    }
    into.append(chunk, static_cast<std::size_t>(n));
    return true;
}

} // namespace

bool Process::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                    int outputFd)
{
    if (argv.empty())
        return false;
    int fds[2] = {-1, -1};
    if (outputFd >= 0 && pipe2(fds, O_CLOEXEC) != 0)
        return false;

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const std::string& extra : environment)
    {
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(extra);
    }
    std::vector<char*> envp, args;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        setpgid(0, 0);
        if (outputFd >= 0)
        {
            dup2(fds[1], outputFd); // dup2 clears close-on-exec on the copy
        }
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);
    m_pid = pid;
    if (outputFd >= 0)
    {
        close(fds[1]);
        m_iPipe = fds[0];
    }
    return true;
}

bool Process::ReadLine(std::string& line, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;)
    {
        const std::size_t newline = m_sBuffered.find('\n');
        if (newline != std::string::npos)
        {
            line = m_sBuffered.substr(0, newline);
            m_sBuffered.erase(0, newline + 1);
            return true;
        }
        if (m_iPipe < 0 || !ReadMore(m_iPipe, m_sBuffered, deadline))
            return false;
    }
}

bool Process::ReadAll(std::string& output, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    output = std::move(m_sBuffered);
    m_sBuffered.clear();
    while (m_iPipe >= 0)
        if (!ReadMore(m_iPipe, output, deadline))
            return false;
    return true;
}

int Process::Wait(std::chrono::milliseconds timeout)
{
    if (m_pid <= 0)
        return -1;
    const auto deadline = Clock::now() + timeout;
    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
        {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= deadline)
            return -1;
        usleep(10'000);
    }
}

bool Process::Signal(int signal) const
{
    return m_pid > 0 && kill(-m_pid, signal) == 0;
}

void Process::Stop()
{
    if (m_pid > 0)
    {
        kill(-m_pid, SIGTERM);
        if (Wait(kGrace) == -1 && m_pid > 0)
        {
            kill(-m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    if (m_iPipe >= 0)
    {
        close(m_iPipe);
        m_iPipe = -1;
    }
}

namespace {

// The screen size that the server on the display answers with, or "" when no
// client could connect.
std::string DisplayGeometry(const std::string& display)
{
    Process probe;
    std::string answer;
    if (!probe.Start({"xdotool", "getdisplaygeometry"}, {"DISPLAY=" + display}, 1))
        return "";
    const bool read = probe.ReadAll(answer, std::chrono::seconds(5));
    if (!read || probe.Wait(std::chrono::seconds(5)) != 0)
        return "";
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

bool TryStartXServer(Process& server, const std::string& screen, const std::string& geometry,
                     std::string& display, Clock::time_point deadline)
{
    constexpr int kDisplayFd = 3;
    // -noreset: by default the server resets whenever its last client leaves,
    // and a client connecting during a reset is refused. The screenshots and
    // probes of a test come and go while the program under test starts, so
    // without it a slow-starting program fails to open the display now and then.
    if (!server.Start({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-screen", "0", screen, "-br",
                       "-noreset", "-nolisten", "tcp"},
                      {}, kDisplayFd))
        return false;
    std::string number;
    if (!server.ReadLine(number,
                         std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())))
        return false;
    display = ":" + number;
    // A server that has named its display may still not serve it (one that finds
    // the display taken after all gives up, and the server of a test running
    // beside this one may then hold that number). Ready means: a client connects,
    // the screen is of our size, and our own server still runs.
    while (Clock::now() < deadline)
    {
        const bool ours = DisplayGeometry(display) == geometry;
        if (server.Wait(std::chrono::milliseconds(0)) != -1)
            return false; // our server is gone
        if (ours)
            return true;
        usleep(50'000);
    }
    return false;
}

} // namespace

bool StartXServer(Process& server, int width, int height, std::string& display,
                  std::chrono::milliseconds timeout)
{
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string geometry = std::to_string(width) + " " + std::to_string(height);
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline)
    {
        if (TryStartXServer(server, screen, geometry, display, deadline))
            return true;
        server.Stop();
    }
    return false;
}

} // namespace e2e
