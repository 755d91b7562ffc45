// quietvistas-setup: installs QuietVistas from the package carried inside
// this program, lists what it would install, or removes an install. See
// CommandLine.h for the arguments.

#include "installer/CommandLine.h"
#include "installer/DesktopEntry.h"
#include "installer/Identifier.h"
#include "installer/InstallListing.h"
#include "installer/InstallLog.h"
#include "installer/Sha256.h"
#include "installer/SilentInstall.h"
#include "installer/Texts.h"
#include "installer/Uninstall.h"
#include "installer/UninstallRecord.h"
#include "installer/WindowedInstall.h"
#include "package/CipherConstants.h"
#include "package/EmbeddedPackage.h"
#include "package/KeyDerivation.h"
#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifndef QV_VERSION
// Printed for the Version action, written by the install log and stored as the product version;
// "0" when the build gives none.
#define QV_VERSION "0"
#endif

namespace {

using namespace installer;

// The running program's own path (Windows form) and its size before the
// package it carries.
std::string OwnProgramPath()
{
    // Passing size - 1 keeps the last byte zero, so the string ends even when a long path is cut.
    char module[1000] = {};
    platform::GetModuleFileNameA(nullptr, module, sizeof module - 1);
    return module;
}

// Returns the file size minus the package and its trailer; the whole size when no package is
// carried or the file is no larger than both, and 0 when the file cannot be opened.
uint64_t OwnStubBytes(const package::PackageSpan& span)
{
    std::string self = OwnProgramPath();
    platform::HANDLE file =
        platform::CreateFileA(self.c_str(), platform::GENERIC_READ, platform::FILE_SHARE_READ, nullptr,
                              platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == platform::INVALID_HANDLE_VALUE)
        return 0;
    platform::DWORD high = 0;
    uint64_t size = platform::GetFileSize(file, &high);
    // The high half comes back through high and is joined above bit 31.
    size |= uint64_t(high) << 32;
    platform::CloseHandle(file);
    uint64_t carried = span.length + sizeof(package::EmbeddedTrailer);
    return span.length > 0 && size > carried ? size - carried : size;
}

// An uninstall program started from inside a prefix's drive C: (the copy an
// install placed in its product folder) works on that prefix and that
// product folder when nothing names another.
void FindOwnInstall(UninstallOptions& options)
{
    std::string host;
    platform::DWORD error = 0;
    std::string self = OwnProgramPath();
    if (!platform::MapWindowsPath(self.c_str(), platform::PathUse::Read, host, error))
        return;
    // Example: /p/drive_c/Apps/Q/uninstall.exe gives the prefix /p and the folder
    // /p/drive_c/Apps/Q, kept only if it maps back to a path on C:.
    size_t drive = host.rfind("/drive_c/");
    size_t slash = host.rfind('/');
    if (drive == std::string::npos || slash == std::string::npos || slash <= drive)
        return;
    platform::SetDrivePrefix(host.substr(0, drive));
    std::string folder;
    if (platform::HostToWindowsPath(host.substr(0, slash), folder) && folder.rfind("C:", 0) == 0)
        options.productFolder = folder;
    else
        platform::SetDrivePrefix("");
}

int List()
{
    package::MakeNoiseTable(package::kNoiseSeed);
    package::PackageSpan span = package::OwnEmbeddedPackage();
    std::unique_ptr<package::CReadVOZ> reader;
    PackagePlan plan;
    std::string reason;
    // Stays kVozCannotOpen when no package is carried, so the check below fails before *reader,
    // still null, is touched.
    int result = package::kVozCannotOpen;
    if (span.length > 0)
    {
        reader = package::CReadVOZ::OverMemory(span.start, span.length);
        result = reader->ReadFile();
    }
    if (result != package::kVozOk || !ReadPackagePlan(*reader, plan, reason))
    {
        std::fprintf(stderr, "%s%s\n%s\n", Text(kSilentPrefix), Text(kPackageError), reason.c_str());
        return int(InstallOutcome::DamagedPackage);
    }
    std::string listing = InstallListing(*reader, plan, OwnStubBytes(span));
    std::fputs(listing.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Skips argv[0], the program's own name.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine line = ParseCommandLine(arguments);
    switch (line.action)
    {
    case CommandAction::Help:
        std::fputs(Text(kHelpUsage), stdout);
        std::fputs(Text(kHelpOptions), stdout);
        std::fputs(Text(kHelpExtras), stdout);
        std::fputs(Text(kHelpUninstall), stdout);
        std::fputs(Text(kHelpExit), stdout);
        return 0;
    case CommandAction::Version:
        std::printf(Text(kVersionLine), QV_VERSION);
        return 0;
    case CommandAction::Bad:
        std::fprintf(stderr, "%s\n", line.error.c_str());
        std::fprintf(stderr, "%s\n", Text(kTryHelp));
        return kExitBadArguments;
    // These four go on to the shared set-up below; the others have already returned.
    case CommandAction::Windowed:
    case CommandAction::Silent:
    case CommandAction::Uninstall:
    case CommandAction::List:
        break;
    }

    // A full disk shows as a write that fails, never as a killed program.
    platform::IgnoreFileSizeLimitSignal();
    // True only when neither the command line nor QV_PREFIX names a prefix; then an uninstall
    // looks for its own install and an install adds desktop entries.
    bool defaultPrefix = line.prefix.empty() && !std::getenv("QV_PREFIX");
    if (!line.prefix.empty())
        platform::SetDrivePrefix(line.prefix);
    if (line.action == CommandAction::List)
        return List();

    UninstallOptions uninstallOptions;
    uninstallOptions.force = line.force;
    // Runs before the lock name is made, since it may change the drive prefix the name comes from.
    if (line.action == CommandAction::Uninstall && defaultPrefix)
        FindOwnInstall(uninstallOptions);

    // One setup at a time on a prefix: a second one waits for the first.
    std::string prefix = platform::DrivePrefix();
    // The first 24 hex digits of the prefix's SHA-256: one name per prefix, so setups on different
    // prefixes do not wait for each other.
    std::string lockName =
        FormatText(Text(kSetupLockName), Sha256Hex(prefix.data(), prefix.size()).substr(0, 24).c_str());
    platform::NamedMutexWait wait;
    // The waiting notice goes to standard error after 500 ms of waiting.
    wait.m_iNoticeAfterMs = 500;
    wait.m_notice = [](const std::string&) { std::fprintf(stderr, "%s\n", Text(kWaitingForOther)); };
    // Held until main returns, across the whole uninstall or install.
    platform::NamedMutexLock lock(lockName.c_str(), wait);

    if (line.action == CommandAction::Uninstall)
        return line.silent ? RunSilentUninstall(uninstallOptions, stderr)
                           : RunWindowedUninstall(uninstallOptions);

    package::PackageSpan span = package::OwnEmbeddedPackage();
    InstallOptions options;
    options.package = span.start;
    options.packageLength = span.length;
    // The identifier is made on the starting thread, seeded with the time.
    options.identifier = MakeIdentifier(static_cast<uint32_t>(std::time(nullptr)));
    options.productVersion = QV_VERSION;
    if (line.desktopEntries || defaultPrefix)
        options.desktopEntriesFolder = DefaultDesktopEntriesFolder();

    InstallLog log(QV_VERSION);
    UninstallRecorder recorder;
    if (!line.logFile.empty())
    {
        // A log file that cannot be opened stops the program before anything is installed.
        if (!log.OpenFile(line.logFile))
        {
            std::fprintf(stderr, "%s%s\n", Text(kLogCannotOpen), line.logFile.c_str());
            return kExitBadArguments;
        }
    }
    else
    {
        // Without a log file, the recorder is asked to keep its log in the product folder.
        recorder.LogInProductFolder();
    }
    // Both journals are handed to the install.
    options.journals = {&log, &recorder};
    // Only the silent install is given ignoreVersion.
    if (line.action == CommandAction::Windowed)
        return RunWindowedInstall(std::move(options));
    return RunSilentInstall(std::move(options), line.ignoreVersion, stderr);
}
