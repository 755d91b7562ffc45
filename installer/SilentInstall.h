#pragma once
// The silent install: the whole install sequence without windows. It never
// asks: the version question is answered by --ignore-version, and progress
// and every message go to standard error.

#include "installer/FrontEnd.h"
#include "installer/InstallSession.h"

#include <cstdio>

namespace installer {

class SilentFrontEnd : public InstallFrontEnd
{
public:
    SilentFrontEnd(bool ignoreVersion, std::FILE* out) : m_ignoreVersion(ignoreVersion), m_out(out) {}

    bool AskToContinue(const char* question, const char* title) override;
    void ShowMessage(const char* text, const char* title, unsigned flags) override;
    void Progress(uint64_t done, uint64_t total) override;
    void Finish(InstallSession& session) override;

private:
    bool m_ignoreVersion;
    std::FILE* m_out;
    int m_lastPercent = -1;
};

// Runs the sequence with options and answers the program's exit status:
// 0 installed, 1 refused on this Windows version, 3 damaged package, 4 too
// little space, 5 file or folder error, 6 registry error.
int RunSilentInstall(InstallOptions options, bool ignoreVersion, std::FILE* out);

} // namespace installer
