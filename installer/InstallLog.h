#pragma once
// The install log: a plain-text line for every step of an install, written
// to its file as it happens (each line straight through to the file, so that
// a crash or a kill keeps everything logged up to then). Every line starts
// with the time of day (UTC, milliseconds).
//
// The log goes to the file named with --log, or else to "Setup Log.txt" in
// the product folder: lines logged before that folder exists are kept and
// written as soon as it does.

#include "installer/InstallJournal.h"
#include "platform/AppendFile.h"

#include <string>
#include <vector>

namespace installer {

class InstallLog : public InstallJournal
{
public:
    explicit InstallLog(std::string programVersion);

    // Logs to hostPath from now on (it is made or emptied); false when it
    // cannot be written.
    bool OpenFile(const std::string& hostPath);
    // The Windows path of the log in a product folder.
    static std::string ProductLogPath(const std::string& productFolder);

    // One line of the log.
    void Line(const std::string& text);

    void VersionChecked(platform::DWORD version, bool asked, bool goOn) override;
    void PackageChecked(const PackagePlan* plan) override;
    void FolderReady(const std::string& path, bool made) override;
    void ProductFolderReady(const std::string& productFolder) override;
    void FileWritten(const std::string& path, uint64_t bytes, const std::string& sha256) override;
    void ShortcutMade(const std::string& linkPath, const std::string& target, bool saved) override;
    void DesktopEntryMade(const std::string& hostPath, bool made) override;
    void RegistryKeyMade(const std::string& key) override;
    void RegistryValue(const std::string& key, const std::string& name, RegistryWrite what) override;
    void MessageShown(const std::string& text, unsigned flags, const std::string& answer) override;
    void Ended(InstallOutcome outcome) override;

private:
    platform::AppendFile m_file;
    bool m_toProductFolder = true;
    std::vector<std::string> m_pending; // lines before the file is open
};

// The words for an outcome ("installed", "registry error" ...).
std::string OutcomeText(InstallOutcome outcome);

} // namespace installer
