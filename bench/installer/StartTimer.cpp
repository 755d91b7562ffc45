// Time from a program's start to a line it writes on standard error: here,
// the setup program's welcome screen (it writes the text of QV_WELCOME_MARK
// once the screen is up). Each run forks and executes the program with that
// variable set, reads its standard error through a pipe until the line
// comes, then kills it. The clock starts just before the fork.
//
//   bench_setup_start RUNS PROGRAM [ARGUMENTS...]
//
// Prints every run's time and the median in milliseconds. A run that does
// not show the line within 20 seconds fails the whole measurement.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMark = "bench-installer-welcome-shown";
constexpr int kTimeoutMs = 20000;

// One run: milliseconds until the mark, or a negative number on failure
// (the program's other output goes to errors).
double OneRun(char** command, std::string& errors)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    Clock::time_point start = Clock::now();
    pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("QV_WELCOME_MARK", kMark, 1);
        ::execvp(command[0], command);
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string output;
    double ms = -1;
    for (;;)
    {
        pollfd p{fds[0], POLLIN, 0};
        int left = kTimeoutMs - int(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            break;
        char buffer[4096];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break; // the program ended without the mark
        output.append(buffer, size_t(n));
        if (output.find(std::string(kMark) + "\n") != std::string::npos)
        {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    if (ms < 0)
        errors = output;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: bench_setup_start RUNS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        std::string errors;
        double ms = OneRun(argv + 2, errors);
        if (ms < 0)
        {
            std::fprintf(stderr, "bench_setup_start: no welcome screen from %s; it wrote:\n%s\n", argv[2],
                         errors.c_str());
            return 1;
        }
        std::printf("run %d: %.1f ms\n", i + 1, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    double median = times.size() % 2 ? times[times.size() / 2]
                                     : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("median %.1f ms, best %.1f ms, worst %.1f ms over %d runs\n", median, times.front(),
                times.back(), runs);
    return 0;
}
