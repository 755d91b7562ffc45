#pragma once
// The side of the install that meets the user. The install sequence runs the
// same steps for every front end; the silent install answers from its
// command line and writes to standard error, the screens show windows.

#include <cstdint>

namespace installer {

class InstallSession;

// The flags of the messages, as the host's message box takes them.
inline constexpr unsigned kMessageError = 16;       // error icon, OK
inline constexpr unsigned kMessageWarning = 48;     // exclamation icon, OK
inline constexpr unsigned kMessageInformation = 64; // information icon, OK
inline constexpr unsigned kMessageQuestion = 68;    // information icon, Yes and No

class InstallFrontEnd
{
public:
    virtual ~InstallFrontEnd() = default;

    // The version question (kMessageQuestion): true to go on.
    virtual bool AskToContinue(const char* question, const char* title) = 0;
    // One message; the install ends after an error or a warning.
    virtual void ShowMessage(const char* text, const char* title, unsigned flags) = 0;
    // The package is read and checked: true to install, false to cancel.
    virtual bool Welcome(InstallSession& session) { return true; }
    // Around the file and registry steps.
    virtual void BeginProgress(InstallSession& session) {}
    // After every chunk written: done of total bytes (total may be 0).
    virtual void Progress(uint64_t done, uint64_t total) = 0;
    virtual void EndProgress(InstallSession& session) {}
    // Everything is installed.
    virtual void Finish(InstallSession& session) {}
};

// Percent of done in total, with 64-bit intermediates (100 for a total of 0).
inline int ProgressPercent(uint64_t done, uint64_t total)
{
    return total == 0 ? 100 : static_cast<int>(done * 100 / total);
}

} // namespace installer
