#pragma once

// Child processes for end-to-end tests: started with their output on a pipe, read with
// a deadline, and always ended (terminated, then killed) when the handle goes away, so
// that a failing test leaves no X server or program behind.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

class Process
{
public:
    Process() = default;
    ~Process() { Stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the program with extra environment entries ("NAME=value"). When
    // `outputFd` is not -1 the child's output goes to a pipe that the child sees as
    // that descriptor (1 for its standard output).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               int outputFd);

    // Reads one line (without its newline) from the pipe; false at the deadline or end.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    // Reads until the pipe closes; false at the deadline.
    bool ReadAll(std::string& output, std::chrono::milliseconds timeout);
    // Waits for the program to end; its exit status, or -1 at the deadline.
    int Wait(std::chrono::milliseconds timeout);
    // Ends the program: SIGTERM, a short grace, then SIGKILL.
    void Stop();

    bool Running() const { return m_pid > 0; }
    // Sends a signal to the program's process group (SIGSTOP holds it, SIGCONT lets it go on).
    bool Signal(int signal) const;

private:
    pid_t m_pid = -1;
    int m_iPipe = -1;
    std::string m_sBuffered;
};

// Starts Xvfb on a display it picks itself (-displayfd) with a screen of the given size
// and waits until it is ready; `display` receives ":N". False when it did not start in time.
bool StartXServer(Process& server, int width, int height, std::string& display,
                  std::chrono::milliseconds timeout);

} // namespace e2e
