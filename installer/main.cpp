// quietvistas-setup: installs QuietVistas from the package carried inside
// this program. See CommandLine.h for the arguments.

#include "installer/CommandLine.h"
#include "installer/Identifier.h"
#include "installer/SilentInstall.h"
#include "installer/Texts.h"
#include "installer/WindowedInstall.h"
#include "package/EmbeddedPackage.h"
#include "platform/Drives.h"

#include <cstdio>
#include <ctime>

#ifndef QV_VERSION
#define QV_VERSION "0"
#endif

int main(int argc, char** argv)
{
    using namespace installer;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line = ParseCommandLine(arguments);
    switch (line.action)
    {
    case CommandAction::Help:
        std::fputs(Text(kHelpUsage), stdout);
        std::fputs(Text(kHelpOptions), stdout);
        std::fputs(Text(kHelpExit), stdout);
        return 0;
    case CommandAction::Version:
        std::printf(Text(kVersionLine), QV_VERSION);
        return 0;
    case CommandAction::Bad:
        std::fprintf(stderr, "%s\n", line.error.c_str());
        std::fprintf(stderr, "%s\n", Text(kTryHelp));
        return kExitBadArguments;
    case CommandAction::Windowed:
    case CommandAction::Silent:
        break;
    }

    if (!line.prefix.empty())
        platform::SetDrivePrefix(line.prefix);
    package::PackageSpan span = package::OwnEmbeddedPackage();
    InstallOptions options;
    options.package = span.start;
    options.packageLength = span.length;
    // The identifier is made on the starting thread, seeded with the time.
    options.identifier = MakeIdentifier(static_cast<uint32_t>(std::time(nullptr)));
    if (line.action == CommandAction::Windowed)
        return RunWindowedInstall(std::move(options));
    return RunSilentInstall(std::move(options), line.ignoreVersion, stderr);
}
