#pragma once
// Starting other programs: posix_spawn of a program named by its path, with
// its own arguments (never through a shell) and a working folder. The
// program runs on by itself; a thread of ours reaps it when it ends.

#include <string>
#include <vector>

namespace platform {

// Starts program with args (args[0] is the name it sees) in workingDirectory
// ("" keeps ours). Answers the process id, or -1 with the errno value in error.
int StartProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDirectory, int& error);

// Writes beyond the file-size limit (RLIMIT_FSIZE) fail with EFBIG instead of
// ending the process with SIGXFSZ, so that a program can report them.
void IgnoreFileSizeLimitSignal();

// The first executable file called name in the folders of $PATH, or "".
std::string FindProgramOnPath(const std::string& name);

// Splits a Windows command line into arguments by the host's rules: blanks
// separate, "..." groups, 2n backslashes before a quote give n and the quote
// groups, 2n+1 give n and a literal quote; other backslashes are themselves.
std::vector<std::string> SplitCommandLine(const std::string& line);

} // namespace platform
