// The file step of the install: the product's folders, the external package,
// every file of every group (deciphered unless its entry name begins with
// "#"), written in chunks with a progress update after each, and the
// Start-menu shortcuts.

#include "installer/InstallSession.h"
#include "installer/NameRules.h"
#include "installer/Sha256.h"
#include "installer/Shortcut.h"
#include "installer/Texts.h"
#include "package/BlockCipher.h"
#include "platform/Files.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace installer {

namespace {

// Files are written in chunks of this size, with a progress update after each.
constexpr size_t kWriteChunk = 12288;

// The external package is read whole; larger ones do not fit the 32-bit
// sizes the package format uses.
constexpr uint64_t kMaxExternalPackage = 0x7FFFFFFF;

} // namespace

bool InstallSession::CreateFolder(const std::string& path, std::string& error)
{
    platform::SECURITY_ATTRIBUTES attributes{sizeof(platform::SECURITY_ATTRIBUTES), nullptr, platform::TRUE};
    if (platform::CreateDirectoryA(path.c_str(), &attributes))
    {
        Tell([&](InstallJournal& j) { j.FolderReady(path, true); });
        return true;
    }
    // Something of that name exists: it will do only when it is a folder (a
    // file there would make every write below it fail later, with the wrong
    // message).
    if (platform::GetLastError() == platform::ERROR_ALREADY_EXISTS)
    {
        platform::DWORD attributesFound = platform::GetFileAttributesA(path.c_str());
        if (attributesFound != platform::INVALID_FILE_ATTRIBUTES &&
            (attributesFound & platform::FILE_ATTRIBUTE_DIRECTORY) != 0)
        {
            Tell([&](InstallJournal& j) { j.FolderReady(path, false); });
            return true;
        }
    }
    error = std::string(Text(kFolderErrorFirst)) + path;
    error += Text(kFolderErrorSecond);
    return false;
}

InstallOutcome InstallSession::WriteFile(const std::string& path, const uint8_t* bytes, size_t length,
                                         uint64_t& done, uint64_t total)
{
    platform::HANDLE file =
        platform::CreateFileA(path.c_str(), platform::GENERIC_WRITE, 0, nullptr, platform::CREATE_ALWAYS,
                              platform::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == platform::INVALID_HANDLE_VALUE)
    {
        std::string text = std::string(Text(kOpenErrorFirst)) + path;
        text += Text(kOpenErrorSecond);
        return Abort(InstallOutcome::FileError, text);
    }
    Sha256 hash;
    size_t at = 0;
    while (at < length)
    {
        size_t chunk = length - at < kWriteChunk ? length - at : kWriteChunk;
        platform::DWORD written = 0;
        if (!platform::WriteFile(file, bytes + at, platform::DWORD(chunk), &written, nullptr) ||
            written != chunk)
        {
            platform::CloseHandle(file); // drops the unfinished file
            return Abort(InstallOutcome::FileError, std::string(Text(kWriteError)) + path);
        }
        hash.Add(bytes + at, chunk);
        at += chunk;
        done += chunk;
        m_frontEnd.Progress(done, total);
    }
    // The file takes its name only here, when it is whole.
    if (!platform::CloseHandle(file))
        return Abort(InstallOutcome::FileError, std::string(Text(kWriteError)) + path);
    std::string digest = hash.FinishHex();
    Tell([&](InstallJournal& j) { j.FileWritten(path, length, digest); });
    return InstallOutcome::Installed;
}

InstallOutcome InstallSession::ReadExternalPackage(std::vector<uint8_t>& bytes)
{
    std::string source = m_options.programPath;
    if (source.empty())
    {
        char module[1000] = {};
        platform::GetModuleFileNameA(nullptr, module, sizeof module - 1);
        source = module;
    }
    size_t cut = source.rfind('\\');
    source = (cut == std::string::npos ? std::string() : source.substr(0, cut)) + "\\" +
             Text(kExternalPackageName);

    platform::DWORD error = 0;
    if (platform::ReadWindowsFile(source.c_str(), kMaxExternalPackage, bytes, error))
        return InstallOutcome::Installed;
    if (error == platform::ERROR_NOT_ENOUGH_MEMORY)
        return Abort(InstallOutcome::FileError, Text(kOutOfMemory));
    return Abort(InstallOutcome::FileError, Text(kExternalPackageMissing));
}

InstallOutcome InstallSession::FileStep()
{
    // The external package must be there before anything is made.
    std::vector<uint8_t> external;
    if (m_plan.specialCase)
    {
        InstallOutcome outcome = ReadExternalPackage(external);
        if (outcome != InstallOutcome::Installed)
            return outcome;
    }

    // Folders: start-menu root\outer, ...\product, install root\outer, ...\product.
    const std::string& outer = m_plan.outerFolder;
    const std::string& product = m_plan.productFolder;
    std::string folders[] = {
        FormatText(Text(kJoin2), m_folders[kSlotStartMenu].c_str(), outer.c_str()),
        StartMenuFolder(),
        FormatText(Text(kJoin2), m_folders[kSlotInstallRoot].c_str(), outer.c_str()),
        ProductFolder(),
    };
    for (const std::string& folder : folders)
    {
        std::string error;
        if (!CreateFolder(folder, error))
            return Abort(InstallOutcome::FileError, error);
    }
    std::string productFolderPath = ProductFolder();
    Tell([&](InstallJournal& j) { j.ProductFolderReady(productFolderPath); });

    uint64_t total = m_plan.totalBytes + external.size();
    uint64_t done = 0;
    if (m_plan.specialCase)
    {
        std::string destination =
            FormatText(Text(kJoin2), ProductFolder().c_str(), Text(kExternalPackageName));
        InstallOutcome outcome = WriteFile(destination, external.data(), external.size(), done, total);
        if (outcome != InstallOutcome::Installed)
            return outcome;
        external = {};
    }
    m_frontEnd.Progress(done, total);

    std::string productFolder = ProductFolder();
    for (const PlannedFile& file : m_plan.files)
    {
        std::string destination =
            file.kind == GroupKind::System
                ? FormatText(Text(kJoin2), m_folders[kSlotSystem].c_str(), file.target.c_str())
                : FormatText(Text(kJoin2), productFolder.c_str(), file.target.c_str());

        // Every byte of the buffer is written below, so it is not cleared first.
        const size_t size = size_t(file.size);
        std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
        if (!bytes)
            return Abort(InstallOutcome::FileError, Text(kOutOfMemory));
        const bool plain = !file.entry.empty() && file.entry[0] == '#';
        // A package in memory (the setup program's own) is deciphered
        // straight from its stored bytes into the file's buffer; any other
        // is read into the buffer and deciphered there.
        if (const uint8_t* stored = m_reader->EntryView(file.position, file.size))
        {
            if (plain)
                std::copy(stored, stored + size, bytes.get());
            else
                package::DecipherEntryInto(bytes.get(), stored, size, uint32_t(file.position), 0);
        }
        else
        {
            if (m_reader->SeekToEntry(file.position) != package::kVozOk ||
                m_reader->Read(bytes.get(), size) != package::kVozOk)
                return Abort(InstallOutcome::DamagedPackage, Text(kPackageError));
            if (!plain)
                package::DecipherEntry(bytes.get(), size, uint32_t(file.position), 0);
        }
        m_reader->Close();

        InstallOutcome outcome = WriteFile(destination, bytes.get(), size, done, total);
        if (outcome != InstallOutcome::Installed)
            return outcome;

        if (file.kind == GroupKind::Shortcut)
        {
            std::string link = LinkName(file.target);
            std::string linkPath = FormatText(Text(kLinkFormat), m_folders[kSlotStartMenu].c_str(),
                                              outer.c_str(), product.c_str(), link.c_str());
            bool saved = MakeShortcut(linkPath, destination, file.target);
            Tell([&](InstallJournal& j) { j.ShortcutMade(linkPath, destination, saved); });
            if (saved && !m_options.desktopEntriesFolder.empty())
                MakeDesktopEntry(link, destination, file.target);
        }
    }
    return InstallOutcome::Installed;
}

} // namespace installer
