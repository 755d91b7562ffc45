/*
 * Starts other programs with posix_spawn and reaps each one on a detached thread, looks up
 * executables along $PATH, splits Windows-style command lines into arguments, and turns off
 * SIGXFSZ. The four functions share no state, and they can be called in any order. Searching the
 * path is left to FindProgramOnPath, because StartProcess needs a program path.
 */
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

int StartProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDirectory, int& error)
{
    error = 0;
    std::vector<char*> argv;
    // With no arguments, the program's own path becomes the only argument. The copy is needed
    // because argv takes non-const char* pointers, and those point into these strings until the
    // spawn returns.
    std::vector<std::string> copy = args.empty() ? std::vector<std::string>{program} : args;
    for (auto& arg : copy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    pid_t pid = -1;
    // Plain posix_spawn, not posix_spawnp, so program must be a path and $PATH is never searched
    // here.
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno, so rc is passed out
    // as it is.
    if (rc != 0)
    {
        error = rc;
        return -1;
    }
    // The reaper waits on this one pid and retries when a signal interrupts the wait, so the ended
    // child does not stay a zombie. It is detached so that StartProcess returns at once.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {}
    }).detach();
    return static_cast<int>(pid);
}

std::string FindProgramOnPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return "";
    const char* path = std::getenv("PATH");
    // This fixed list of folders is used only when PATH is not set at all.
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t at = 0;
    // The test is <= rather than < so that the entry after the last colon is visited. For example,
    // "/bin:" yields "/bin" and then "", which is skipped; at then passes the size and the loop
    // ends.
    while (at <= folders.size())
    {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(at, end - at);
        at = end + 1;
        if (folder.empty() || folder[0] != '/')
            continue; // a relative entry would depend on where we stand
        std::string candidate = folder + "/" + name;
        struct stat st;
        // A candidate must be a regular file that is executable for us, so folders and unreadable
        // entries are passed over.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

std::vector<std::string> SplitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    std::size_t at = 0;
    while (true)
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t')))
        {
            if (line[at] == '\\')
            {
                std::size_t slashes = 0;
                while (at < line.size() && line[at] == '\\')
                {
                    ++slashes;
                    ++at;
                }
                // Backslashes count as escapes only before a quote. Three backslashes and a quote
                // give one backslash and a literal quote. Two give one backslash and leave the
                // quote to toggle grouping on the next pass.
                if (at < line.size() && line[at] == '"')
                {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2)
                    {
                        arg += '"';
                        ++at;
                    }
                }
                else
                {
                    arg.append(slashes, '\\');
                }
                // An even run has not consumed the quote, so the loop comes back to it as a
                // grouping quote.
                continue;
            }
            if (line[at] == '"')
            {
                // "" inside quotes is a literal quote.
                if (quoted && at + 1 < line.size() && line[at + 1] == '"')
                {
                    arg += '"';
                    at += 2;
                    continue;
                }
                quoted = !quoted;
                ++at;
                continue;
            }
            arg += line[at++];
        }
        // An argument is pushed even when it is empty, so the line "" gives one empty argument.
        args.push_back(arg);
    }
    return args;
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
