#pragma once
// The install record and the install sequence: version check, package read
// and checked, welcome, folders, disk space, files, registry, finish. Each
// step that fails shows one message through the front end and ends the
// sequence with its outcome; nothing is undone.

#include "installer/FrontEnd.h"
#include "installer/Identifier.h"
#include "installer/InstallJournal.h"
#include "installer/PackagePlan.h"
#include "package/ReadVoz.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace installer {

enum class InstallOutcome
{
    Installed = 0,
    VersionRefused = 1,
    DamagedPackage = 3,
    NoSpace = 4,
    FileError = 5,
    RegistryError = 6,
    Cancelled = 7
};

// Free bytes for the user on a drive; false when they cannot be read.
using FreeSpaceQuery = std::function<bool(char drive, uint64_t& freeBytes)>;

struct InstallOptions
{
    // The package (the one embedded in the program); empty counts as damaged.
    const void* package = nullptr;
    size_t packageLength = 0;
    Identifier identifier{};
    // GetVersion's word; null asks the platform.
    std::function<platform::DWORD()> version;
    // Null asks the platform (GetDiskFreeSpaceExA on the drive's root).
    FreeSpaceQuery freeSpace;
    // The running program's Windows path (for the external package beside
    // it); "" asks the platform.
    std::string programPath;
    // The product's version, for the uninstall registration.
    std::string productVersion;
    // The host folder that gets a desktop menu entry for every Start-menu
    // shortcut ($XDG_DATA_HOME/applications); "" makes none.
    std::string desktopEntriesFolder;
    // Journals told of every step (they must outlive the session).
    std::vector<InstallJournal*> journals;
};

// Folder slots, as the install record numbers them.
enum FolderSlot
{
    kSlotStartMenu = 0,
    kSlotProgramFiles = 1,
    kSlotInstallRoot = 2,
    kSlotSystem = 3,
    kFolderSlots = 4
};

class InstallSession
{
public:
    InstallSession(InstallOptions options, InstallFrontEnd& frontEnd);
    ~InstallSession();
    InstallSession(const InstallSession&) = delete;
    InstallSession& operator=(const InstallSession&) = delete;

    // Journals told of every step (they must outlive the session's run).
    void AddJournal(InstallJournal& journal) { m_journals.push_back(&journal); }

    // The whole sequence; the journals hear of its end.
    InstallOutcome Run();

    // The steps, in the order Run takes them (for front ends and tests).
    InstallOutcome CheckVersion();
    InstallOutcome OpenPackage();
    InstallOutcome FindFolders();
    InstallOutcome CheckDiskSpace();
    InstallOutcome FileStep();
    InstallOutcome RegistryStep();
    // The uninstall program placed in the product folder and registered
    // under the current user's Uninstall key.
    InstallOutcome RegisterUninstall();

    package::CReadVOZ* reader() { return m_reader.get(); }
    const PackagePlan& plan() const { return m_plan; }
    const std::string& folder(FolderSlot slot) const { return m_folders[slot]; }
    // install root\outer\product
    std::string ProductFolder() const;
    // start-menu root\outer\product
    std::string StartMenuFolder() const;
    const Identifier& identifier() const { return m_options.identifier; }
    InstallFrontEnd& frontEnd() { return m_frontEnd; }

    // Shows text as an error (or warning) and answers outcome.
    InstallOutcome Abort(InstallOutcome outcome, const std::string& text, unsigned flags = kMessageError);

private:
    InstallOutcome RunSteps();
    template <class Call>
    void Tell(Call&& call)
    {
        for (InstallJournal* journal : m_journals)
            call(*journal);
    }
    void MakeDesktopEntry(const std::string& linkName, const std::string& destination,
                          const std::string& target);
    InstallOutcome ReadExternalPackage(std::vector<uint8_t>& bytes);
    InstallOutcome WriteFile(const std::string& path, const uint8_t* bytes, size_t length, uint64_t& done,
                             uint64_t total);
    bool CreateFolder(const std::string& path, std::string& error);

    InstallOptions m_options;
    InstallFrontEnd& m_frontEnd;
    std::unique_ptr<package::CReadVOZ> m_reader;
    PackagePlan m_plan;
    std::string m_folders[kFolderSlots];
    char m_driveLetters[kFolderSlots] = {};
    std::vector<InstallJournal*> m_journals;
};

// The system setting of the finish screen: the product as the user's
// screensaver. True when it was written.
bool WriteSystemSetting(const std::string& systemFolder);

} // namespace installer
