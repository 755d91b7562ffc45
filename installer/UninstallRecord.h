#pragma once
// The uninstall record: what an install created, kept in the product folder
// as "Uninstall Record.txt" so that the uninstall removes exactly that. A
// text file, one item a line, fields separated by tabs (no name a record
// holds can contain a tab or a line break):
//
//   QuietVistas uninstall record 1
//   product <TAB> C:\Program Files\Outer\Product
//   folder  <TAB> C:\...                       a folder the install made
//   file    <TAB> BYTES <TAB> SHA256 <TAB> C:\...   a file it wrote
//   link    <TAB> C:\...\Name.lnk               a Start-menu shortcut
//   value   <TAB> Software\Outer\Product <TAB> Name   a value it created
//   desktop <TAB> /home/.../applications/x.desktop  a desktop menu entry
//   log     <TAB> C:\...\Setup Log.txt          the install's own log
//   key     <TAB> Software\Outer               a registry key it made
//
// Items stand in the order they were made. Values that existed before the
// install, and folders that were there, are not in it. An install over an
// earlier one keeps the earlier record's items and adds its own (a file
// written again gets its new size and digest).

#include "installer/InstallJournal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace installer {

enum class RecordKind
{
    Folder,
    File,
    Link,
    Value,
    Desktop,
    Log,
    Key
};

struct RecordItem
{
    RecordKind kind = RecordKind::File;
    std::string path; // Windows path; host path for Desktop; key path for Value
    std::string name; // Value: the value's name
    uint64_t bytes = 0;
    std::string sha256;
};

struct UninstallRecord
{
    std::string productFolder;
    std::vector<RecordItem> items;

    // Adds item, or updates the one that names the same thing.
    void Add(const RecordItem& item);
};

std::string FormatRecord(const UninstallRecord& record);
// False, with the line at fault, when text is no record.
bool ParseRecord(const std::string& text, UninstallRecord& record, std::string& error);

// The record's path in a product folder (a Windows path).
std::string RecordPath(const std::string& productFolder);

// Reads the record of a product folder; false when there is none or it does
// not read (error says which line).
bool ReadRecord(const std::string& productFolder, UninstallRecord& record, std::string& error);
// Writes it whole into its product folder.
bool WriteRecord(const UninstallRecord& record);

// The journal that keeps the record of an install and writes it into the
// product folder at the end (over an earlier record, merged with it).
class UninstallRecorder : public InstallJournal
{
public:
    // The install log goes into the product folder (as "Setup Log.txt"):
    // the uninstall removes it too.
    void LogInProductFolder() { m_logInProductFolder = true; }

    void FolderReady(const std::string& path, bool made) override;
    void ProductFolderReady(const std::string& productFolder) override;
    void FileWritten(const std::string& path, uint64_t bytes, const std::string& sha256) override;
    void ShortcutMade(const std::string& linkPath, const std::string& target, bool saved) override;
    void DesktopEntryMade(const std::string& hostPath, bool made) override;
    void RegistryKeyMade(const std::string& key) override;
    void RegistryValue(const std::string& key, const std::string& name, RegistryWrite what) override;
    void Ended(InstallOutcome outcome) override;

    const UninstallRecord& record() const { return m_record; }

private:
    UninstallRecord m_record;
    bool m_logInProductFolder = false;
};

} // namespace installer
