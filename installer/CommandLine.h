#pragma once
// The setup program's command line:
//
//   quietvistas-setup [--silent [--ignore-version]] [--prefix DIR] [--log FILE] [--desktop-entries]
//   quietvistas-setup --uninstall [--silent] [--force] [--prefix DIR]
//   quietvistas-setup --list [--prefix DIR]
//   quietvistas-setup --help | --version

#include <string>
#include <vector>

namespace installer {

enum class CommandAction
{
    Windowed, // no arguments
    Silent,
    Help,
    Version,
    Uninstall,
    List,
    Bad // error says why
};

struct CommandLine
{
    CommandAction action = CommandAction::Windowed;
    std::string prefix; // "" unless --prefix
    bool ignoreVersion = false;
    bool silent = false;         // with Uninstall: no window, no question
    std::string logFile;         // "" unless --log
    bool force = false;          // --force (Uninstall)
    bool desktopEntries = false; // --desktop-entries
    std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The exit status of bad arguments.
inline constexpr int kExitBadArguments = 2;

} // namespace installer
