#pragma once
// The uninstall: finds the product's uninstall record (through the
// InstallLocation value of the current user's Uninstall key, or in the
// folder the uninstall program runs from), asks, and removes exactly what the
// record lists: desktop entries, shortcuts, files, the install log and the
// registry values the install created, then the record itself and the folders
// the install made, deepest first. A folder that still holds other files
// stays; so does a file whose size or SHA-256 differs from what the install
// wrote (the user changed it), unless forced: while such files stay, the
// record stays too, listing them, the folders that hold them and the
// product's registration, so that a forced uninstall later (or an install
// over them) still knows them. Items already gone count as removed, so that
// running it again is harmless.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace installer {

class UninstallFrontEnd
{
public:
    virtual ~UninstallFrontEnd() = default;
    // The question whether to go on: true to remove.
    virtual bool Confirm(const char* question, const char* title) = 0;
    virtual void BeginProgress() {}
    // After every item: done of total.
    virtual void Progress(unsigned done, unsigned total) = 0;
    // One line about an item (removed, kept ...).
    virtual void Note(const std::string& line) {}
    virtual void EndProgress() {}
    virtual void ShowMessage(const char* text, const char* title, unsigned flags) = 0;
};

struct UninstallOptions
{
    bool force = false; // remove files changed since the install too
    // A product folder to look in when the registry names none (the folder
    // of the uninstall program itself); "" for none.
    std::string productFolder;
};

// Exit status of the uninstall.
inline constexpr int kUninstallDone = 0;
inline constexpr int kUninstallNothing = 1;
inline constexpr int kUninstallRecordError = 5;

struct UninstallResult
{
    int status = kUninstallDone;
    std::vector<std::string> removed;
    std::vector<std::string> kept; // changed files left in place
    bool cancelled = false;
};

UninstallResult RunUninstall(UninstallFrontEnd& frontEnd, const UninstallOptions& options);

// The silent uninstall: never asks; every line to out.
int RunSilentUninstall(const UninstallOptions& options, std::FILE* out);

// The windowed uninstall (WindowedUninstall.cpp): the question in a message
// box, a progress window, the end in a message box.
int RunWindowedUninstall(const UninstallOptions& options);

} // namespace installer
