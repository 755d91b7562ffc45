// The uninstall program placed in the product folder (this program without
// the package it carries, which an uninstall does not need) and the product's
// entry under the current user's Uninstall key, which names it.

#include "installer/InstallSession.h"
#include "installer/Sha256.h"
#include "installer/Texts.h"
#include "package/EmbeddedPackage.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <cstring>
#include <vector>

namespace installer {

namespace {

// The program is copied through a buffer of this size.
constexpr size_t kCopyChunk = 1 << 20;

// The bytes of the program at path that come before an embedded package (all
// of them when it carries none); false when it cannot be read.
bool ProgramStubLength(platform::HANDLE file, uint64_t& length)
{
    // GetFileSize returns the low 32 bits and puts the high part in high. A low part equal to
    // INVALID_FILE_SIZE is an error only when GetLastError says so, since a real size can have
    // that low part.
    platform::DWORD high = 0;
    platform::DWORD low = platform::GetFileSize(file, &high);
    if (low == platform::INVALID_FILE_SIZE && platform::GetLastError() != platform::ERROR_SUCCESS)
        return false;
    uint64_t size = uint64_t(high) << 32 | low;
    length = size;
    // A file shorter than a trailer cannot carry a package, so all of it is the program.
    if (size < sizeof(package::EmbeddedTrailer))
        return true;
    uint64_t at = size - sizeof(package::EmbeddedTrailer);
    platform::LONG atHigh = platform::LONG(at >> 32);
    // The trailer is read from the very end of the file. A trailer without the magic, or one
    // claiming more bytes than lie before it, leaves the whole file as the program.
    if (platform::SetFilePointer(file, platform::LONG(at & 0xFFFFFFFF), &atHigh, platform::FILE_BEGIN) ==
            platform::INVALID_SET_FILE_POINTER &&
        platform::GetLastError() != platform::ERROR_SUCCESS)
        return false;
    package::EmbeddedTrailer trailer{};
    platform::DWORD got = 0;
    if (!platform::ReadFile(file, &trailer, sizeof trailer, &got, nullptr) || got != sizeof trailer)
        return false;
    // For example, a 10,000-byte file whose trailer gives packageLength 6,000 keeps its first
    // 10,000 - sizeof trailer - 6,000 bytes.
    if (std::memcmp(trailer.magic, package::kEmbeddedMagic, sizeof trailer.magic) == 0 &&
        trailer.packageLength <= at)
        length = at - trailer.packageLength;
    platform::LONG zero = 0;
    // Moves back to the start so the copy reads from byte 0.
    platform::SetFilePointer(file, 0, &zero, platform::FILE_BEGIN);
    return true;
}

bool SetText(platform::HKEY key, const std::string& name, const std::string& text)
{
    // The size counts the terminating zero, as a REG_SZ value stores it.
    return platform::RegSetValueExA(key, name.c_str(), 0, platform::REG_SZ,
                                    reinterpret_cast<const platform::BYTE*>(text.c_str()),
                                    platform::DWORD(text.size() + 1)) == platform::ERROR_SUCCESS;
}

bool ValueExists(platform::HKEY key, const std::string& name)
{
    // Asks only for the size, so this just tells whether the value is there.
    platform::DWORD size = 0;
    return platform::RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size) ==
           platform::ERROR_SUCCESS;
}

} // namespace

// Copies the program, without any embedded package, into the product folder as the uninstall
// program, then writes the Uninstall key's values. It tells the journal of the file, a new key and
// each new value, so the uninstall record lists them. Any failure aborts with FileError or
// RegistryError.
InstallOutcome InstallSession::RegisterUninstall()
{
    // Without programPath, the running program's own file is copied.
    std::string source = m_options.programPath;
    if (source.empty())
    {
        char module[1000] = {};
        platform::GetModuleFileNameA(nullptr, module, sizeof module - 1);
        source = module;
    }
    std::string uninstaller = FormatText(Text(kJoin2), ProductFolder().c_str(), Text(kUninstallerName));
    std::string failure = std::string(Text(kUninstallerError)) + uninstaller;

    platform::HANDLE in =
        platform::CreateFileA(source.c_str(), platform::GENERIC_READ, platform::FILE_SHARE_READ, nullptr,
                              platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == platform::INVALID_HANDLE_VALUE)
        return Abort(InstallOutcome::FileError, failure);
    uint64_t length = 0;
    platform::HANDLE out = platform::INVALID_HANDLE_VALUE;
    // The output is created only once the stub length is known.
    if (ProgramStubLength(in, length))
        out = platform::CreateFileA(uninstaller.c_str(), platform::GENERIC_WRITE, 0, nullptr,
                                    platform::CREATE_ALWAYS, platform::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == platform::INVALID_HANDLE_VALUE)
    {
        platform::CloseHandle(in);
        return Abort(InstallOutcome::FileError, failure);
    }
    std::vector<uint8_t> buffer(kCopyChunk);
    Sha256 hash;
    bool read = true;
    bool written = true;
    // Each read must return exactly what was asked for. The digest covers only written bytes,
    // which make up the whole copy once the loop ends.
    for (uint64_t at = 0; at < length;)
    {
        platform::DWORD want = platform::DWORD(length - at < kCopyChunk ? length - at : kCopyChunk);
        platform::DWORD got = 0;
        platform::DWORD put = 0;
        read = platform::ReadFile(in, buffer.data(), want, &got, nullptr) && got == want;
        if (!read)
            break;
        written = platform::WriteFile(out, buffer.data(), want, &put, nullptr) && put == want;
        if (!written)
            break; // closing drops the unfinished copy
        hash.Add(buffer.data(), want);
        at += want;
    }
    platform::CloseHandle(in);
    bool closed = platform::CloseHandle(out) != platform::FALSE;
    // The partial copy is deleted here only after a failed read and a successful close.
    if (!read && closed)
        platform::DeleteFileA(uninstaller.c_str()); // a copy cut short is no program
    if (!read || !written || !closed)
        return Abort(InstallOutcome::FileError, failure);
    std::string digest = hash.FinishHex();
    // The uninstall program is recorded like any other installed file, with its size and digest.
    Tell([&](InstallJournal& j) { j.FileWritten(uninstaller, length, digest); });

    // The Uninstall key's values, written on every install.
    std::string keyPath = Text(kUninstallKey);
    platform::HKEY key = nullptr;
    platform::DWORD disposition = 0;
    // RegCreateKeyExA opens the key if it already exists. The key itself is reported only when
    // this call made it, so only then does the uninstall try to remove it.
    if (platform::RegCreateKeyExA(platform::HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr,
                                  platform::REG_OPTION_NON_VOLATILE, platform::KEY_READ | platform::KEY_WRITE,
                                  nullptr, &key, &disposition) != platform::ERROR_SUCCESS)
        return Abort(InstallOutcome::RegistryError, Text(kRegistryError));
    if (disposition == platform::REG_CREATED_NEW_KEY)
        Tell([&](InstallJournal& j) { j.RegistryKeyMade(keyPath); });
    // Values that already existed are reported as Replaced, which the recorder leaves out, so an
    // uninstall never deletes a value this install only overwrote.
    auto report = [&](const std::string& name, bool existed) {
        RegistryWrite what = existed ? RegistryWrite::Replaced : RegistryWrite::Created;
        Tell([&](InstallJournal& j) { j.RegistryValue(keyPath, name, what); });
    };
    // An empty product version is shown as 0.
    std::string version = m_options.productVersion.empty() ? std::string("0") : m_options.productVersion;
    const std::pair<std::string, std::string> texts[] = {
        {Text(kDisplayNameValue), m_plan.productFolder},
        {Text(kDisplayVersionValue), version},
        {Text(kPublisherValue), m_plan.outerFolder},
        {Text(kInstallLocationValue), ProductFolder()},
        {Text(kUninstallStringValue), FormatText(Text(kUninstallCommand), uninstaller.c_str())},
        {Text(kQuietUninstallStringValue), FormatText(Text(kQuietUninstallCommand), uninstaller.c_str())},
    };
    written = true;
    // Stops at the first value that cannot be set; the values set before it stay and have already
    // been reported.
    for (const auto& [name, text] : texts)
    {
        bool existed = ValueExists(key, name);
        written = SetText(key, name, text);
        if (!written)
            break;
        report(name, existed);
    }
    if (written)
    {
        // In kilobytes, as the control panel shows it.
        uint64_t kilobytes = (m_plan.totalBytes + length + 1023) / 1024;
        platform::DWORD size = platform::DWORD(kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : kilobytes);
        std::string name = Text(kEstimatedSizeValue);
        bool existed = ValueExists(key, name);
        written = platform::RegSetValueExA(key, name.c_str(), 0, platform::REG_DWORD,
                                           reinterpret_cast<const platform::BYTE*>(&size),
                                           sizeof size) == platform::ERROR_SUCCESS;
        if (written)
            report(name, existed);
    }
    platform::RegCloseKey(key);
    if (!written)
        return Abort(InstallOutcome::RegistryError, Text(kRegistryError));
    return InstallOutcome::Installed;
}

} // namespace installer
