/*
 * Implements the install journal as a time-stamped text log. Each event method formats one line
 * and passes it through Line. Line prefixes the UTC time of day, then writes straight to the open
 * file, or keeps the line in m_pending while no file is open and the product folder is still the
 * destination. OpenFile (the --log path) and ProductFolderReady each open the file and write the
 * held lines. OpenFile also turns product-folder logging off, so ProductFolderReady then does
 * nothing. The constructor's start line runs before any file is open, so it is held until one of
 * them runs.
 */
#include "installer/InstallLog.h"

#include "installer/InstallSession.h"
#include "installer/Texts.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <chrono>

namespace installer {

namespace {

// Milliseconds since UTC midnight are split into fields: 45296789 gives 12, 34, 56 and 789.
std::string TimeOfDay()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    auto day = floor<days>(now);
    auto ms = duration_cast<milliseconds>(now - day).count();
    return FormatText(Text(kLogTime), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                      int(ms % 1000));
}

} // namespace

std::string OutcomeText(InstallOutcome outcome)
{
    switch (outcome)
    {
    case InstallOutcome::Installed:
        return Text(kOutcomeInstalled);
    case InstallOutcome::VersionRefused:
        return Text(kOutcomeRefused);
    case InstallOutcome::DamagedPackage:
        return Text(kOutcomeDamaged);
    case InstallOutcome::NoSpace:
        return Text(kOutcomeNoSpace);
    case InstallOutcome::FileError:
        return Text(kOutcomeFileError);
    case InstallOutcome::RegistryError:
        return Text(kOutcomeRegistryError);
    case InstallOutcome::Cancelled:
        return Text(kOutcomeCancelled);
    }
    return "";
}

InstallLog::InstallLog(std::string programVersion)
{
    using namespace std::chrono;
    // The date comes from system_clock cut to whole days, so it is the UTC date.
    year_month_day date{floor<days>(system_clock::now())};
    Line(FormatText(Text(kLogStarted), programVersion.c_str(), int(date.year()), unsigned(date.month()),
                    unsigned(date.day())));
}

std::string InstallLog::ProductLogPath(const std::string& productFolder)
{
    return FormatText(Text(kJoin2), productFolder.c_str(), Text(kLogFileName));
}

bool InstallLog::OpenFile(const std::string& hostPath)
{
    // Cleared before Create, so a later ProductFolderReady cannot open a second log in the product
    // folder.
    m_toProductFolder = false;
    if (!m_file.Create(hostPath))
        return false;
    for (const std::string& line : m_pending)
        m_file.Write(line.data(), line.size());
    m_pending.clear();
    return true;
}

void InstallLog::Line(const std::string& text)
{
    std::string line = TimeOfDay() + text + "\n";
    if (m_file.IsOpen())
        m_file.Write(line.data(), line.size());
    else if (m_toProductFolder)
        m_pending.push_back(std::move(line));
}

void InstallLog::VersionChecked(platform::DWORD version, bool asked, bool goOn)
{
    // The low byte is read as major and the next byte as minor: 0x0105 logs 5 and 1.
    unsigned major = version & 0xFF;
    unsigned minor = (version >> 8) & 0xFF;
    Line(FormatText(asked ? Text(kLogVersionAsked) : Text(kLogVersionPlain), major, minor));
}

void InstallLog::PackageChecked(const PackagePlan* plan)
{
    // A null plan is how the session reports a damaged package.
    if (!plan)
    {
        Line(Text(kLogPackageDamaged));
        return;
    }
    Line(FormatText(Text(kLogPackageSound), unsigned(plan->files.size()), unsigned(plan->groups.size()),
                    static_cast<unsigned long long>(plan->totalBytes)));
}

void InstallLog::FolderReady(const std::string& path, bool made)
{
    Line(FormatText(made ? Text(kLogFolderMade) : Text(kLogFolderFound), path.c_str()));
}

void InstallLog::ProductFolderReady(const std::string& productFolder)
{
    // Returns at once when --log is in use or the file is already open, so repeated calls open it
    // once.
    if (!m_toProductFolder || m_file.IsOpen())
        return;
    std::string host;
    platform::DWORD error = 0;
    std::string path = ProductLogPath(productFolder);
    // The Windows path is mapped to a host path for writing before the file is made.
    if (platform::MapWindowsPath(path.c_str(), platform::PathUse::Write, host, error) && m_file.Create(host))
    {
        for (const std::string& line : m_pending)
            m_file.Write(line.data(), line.size());
    }
    // Held lines are released whether or not the file could be made.
    m_pending.clear();
}

void InstallLog::FileWritten(const std::string& path, uint64_t bytes, const std::string& sha256)
{
    Line(FormatText(Text(kLogFileWritten), path.c_str(), static_cast<unsigned long long>(bytes),
                    sha256.c_str()));
}

void InstallLog::ShortcutMade(const std::string& linkPath, const std::string& target, bool saved)
{
    Line(FormatText(saved ? Text(kLogShortcut) : Text(kLogShortcutFailed), linkPath.c_str(), target.c_str()));
}

void InstallLog::DesktopEntryMade(const std::string& hostPath, bool made)
{
    Line(FormatText(made ? Text(kLogDesktopEntry) : Text(kLogDesktopEntryFailed), hostPath.c_str()));
}

void InstallLog::RegistryKeyMade(const std::string& key)
{
    Line(FormatText(Text(kLogKeyMade), key.c_str()));
}

void InstallLog::RegistryValue(const std::string& key, const std::string& name, RegistryWrite what)
{
    // Any value other than Created or Replaced is logged as kept.
    const char* format = what == RegistryWrite::Created    ? Text(kLogValueCreated)
                         : what == RegistryWrite::Replaced ? Text(kLogValueReplaced)
                                                           : Text(kLogValueKept);
    std::string copy = format;
    Line(FormatText(copy.c_str(), key.c_str(), name.c_str()));
}

void InstallLog::MessageShown(const std::string& text, unsigned flags, const std::string& answer)
{
    // A shown message takes two lines: its flags and text, then the answer.
    Line(FormatText(Text(kLogMessage), flags, text.c_str()));
    Line(FormatText(Text(kLogAnswer), answer.c_str()));
}

void InstallLog::Ended(InstallOutcome outcome)
{
    // Cancelled logs status 0; every other outcome logs its enum number, so NoSpace logs 4.
    int status = outcome == InstallOutcome::Cancelled ? 0 : int(outcome);
    Line(FormatText(Text(kLogEnd), status, OutcomeText(outcome).c_str()));
}

} // namespace installer
