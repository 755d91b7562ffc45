#pragma once
// The setup program's command line:
//
//   quietvistas-setup [--silent [--prefix DIR] [--ignore-version]] | --help | --version

#include <string>
#include <vector>

namespace installer {

enum class CommandAction
{
    Windowed, // no arguments
    Silent,
    Help,
    Version,
    Bad // error says why
};

struct CommandLine
{
    CommandAction action = CommandAction::Windowed;
    std::string prefix; // "" unless --prefix
    bool ignoreVersion = false;
    std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The exit status of bad arguments.
inline constexpr int kExitBadArguments = 2;

} // namespace installer
