#pragma once
// Observers of an install: the install session tells every journal added to
// it what each step did, as it happens. The install log writes it down line
// by line; the uninstall record keeps what the install created, so that an
// uninstall can remove exactly that.

#include "platform/Types.h"

#include <cstdint>
#include <string>

namespace installer {

enum class InstallOutcome;
struct PackagePlan;

// What became of a registry value the install meant to write.
enum class RegistryWrite
{
    Created,  // it did not exist: written
    Replaced, // it existed and was written over (the installer's own folder values)
    Kept      // it existed and was left as it was
};

class InstallJournal
{
public:
    virtual ~InstallJournal() = default;

    // The version word and whether the user was asked (and said to go on).
    virtual void VersionChecked(platform::DWORD version, bool asked, bool goOn) {}
    // The package read and checked: plan is null when it is damaged.
    virtual void PackageChecked(const PackagePlan* plan) {}
    // A folder the file step needs, made now or found there already.
    virtual void FolderReady(const std::string& path, bool made) {}
    // The product folder (a Windows path) exists: files may go there now.
    virtual void ProductFolderReady(const std::string& productFolder) {}
    // A file written whole: its path, size and SHA-256 (hex).
    virtual void FileWritten(const std::string& path, uint64_t bytes, const std::string& sha256) {}
    // A Start-menu shortcut (saved is false when the shell could not save it).
    virtual void ShortcutMade(const std::string& linkPath, const std::string& target, bool saved) {}
    // A desktop menu entry outside the prefix (a host path).
    virtual void DesktopEntryMade(const std::string& hostPath, bool made) {}
    // A registry key under HKEY_CURRENT_USER made by the install.
    virtual void RegistryKeyMade(const std::string& key) {}
    // A registry value under HKEY_CURRENT_USER\key.
    virtual void RegistryValue(const std::string& key, const std::string& name, RegistryWrite what) {}
    // A message shown to the user, with the answer given ("OK", "Yes", "No").
    virtual void MessageShown(const std::string& text, unsigned flags, const std::string& answer) {}
    // The install is over.
    virtual void Ended(InstallOutcome outcome) {}
};

} // namespace installer
