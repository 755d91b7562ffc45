/*
 * Implements registry calls over two text hive files, user.reg and system.reg, under the drive
 * prefix. Handles map to OpenKey records in a handle table, while the two predefined roots resolve
 * directly with full access. Each read parses the whole file afresh. Each change goes through
 * Update, which takes a named mutex derived from the file path, re-reads the file, applies the
 * change, and replaces the file atomically only when something changed. A few standard keys count
 * as existing even without a section in the file.
 */
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/Drives.h"
#include "platform/InputFile.h"
#include "platform/NamedMutex.h"
#include "platform/WinError.h"
#include "platform/detail/HandleTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

// The largest registry file read: far above what the system keeps there, and
// a bound for a file someone else made.
constexpr std::uint64_t kMaxRegistryFileSize = 16u << 20;
// The longest key path and value name, as on the host.
constexpr std::size_t kMaxKeyPath = 255 * 2;
constexpr std::size_t kMaxValueName = 16383;

enum class Hive
{
    CurrentUser,
    LocalMachine
};

// The access field is compared with the KEY_* bits needed by each call, not at open time.
struct OpenKey
{
    Hive hive;
    std::string path; // below the hive, "" for the hive itself
    REGSAM access;
};

detail::HandleTable<OpenKey>& KeyHandles()
{
    // The table is created on first use and never destroyed.
    static auto* table = new detail::HandleTable<OpenKey>(0x6000'0000u);
    return *table;
}

const char* HiveName(Hive hive)
{
    return hive == Hive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// Answers "" when there is no drive prefix, which callers report as ERROR_CANTOPEN.
std::string HiveFile(Hive hive)
{
    std::string prefix = DrivePrefix();
    if (prefix.empty())
        return "";
    return prefix + (hive == Hive::CurrentUser ? "/user.reg" : "/system.reg");
}

std::string FullPath(Hive hive, const std::string& path)
{
    // For example, CurrentUser with "Software\\X" gives "HKEY_CURRENT_USER\\Software\\X"; an empty
    // path gives the bare hive name.
    return path.empty() ? HiveName(hive) : std::string(HiveName(hive)) + "\\" + path;
}

// The hive itself and the keys listed here exist without any section in the file. Names are
// compared through RegistryNamesEqual.
bool IsStandardKey(Hive hive, const std::string& path)
{
    static const char* const kUser[] = {"Software", "Control Panel", "Control Panel\\Desktop", "Environment"};
    static const char* const kMachine[] = {"SOFTWARE", "SYSTEM"};
    if (path.empty())
        return true;
    if (hive == Hive::CurrentUser)
    {
        for (const char* key : kUser)
            if (RegistryNamesEqual(path, key))
                return true;
    }
    else
    {
        for (const char* key : kMachine)
            if (RegistryNamesEqual(path, key))
                return true;
    }
    return false;
}

// The key a handle stands for; false for an unknown handle.
bool Resolve(HKEY key, OpenKey& out)
{
    auto value = reinterpret_cast<uintptr_t>(key);
    if (value == 0x80000001u)
    {
        out = {Hive::CurrentUser, "", KEY_ALL_ACCESS};
        return true;
    }
    if (value == 0x80000002u)
    {
        out = {Hive::LocalMachine, "", KEY_ALL_ACCESS};
        return true;
    }
    auto open = KeyHandles().find(value);
    if (!open)
        return false;
    out = *open;
    return true;
}

// parent\subKey with empty components dropped; false for a name that cannot be kept.
bool JoinKeyPath(const std::string& parent, LPCSTR subKey, std::string& out)
{
    // A null sub-key keeps the parent. Runs of backslashes collapse, so "Software" with
    // "\\A\\\\B\\" gives "Software\\A\\B". Control bytes, DEL and ']' reject the whole name, and
    // the length limit is checked after joining.
    out = parent;
    if (!subKey)
        return true;
    std::string name;
    for (const char* p = subKey;; ++p)
    {
        if (*p == '\\' || *p == '\0')
        {
            if (!name.empty())
                out += (out.empty() ? "" : "\\") + name;
            name.clear();
            if (*p == '\0')
                break;
            continue;
        }
        auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == 0x7F || *p == ']')
            return false;
        name += *p;
    }
    return out.size() <= kMaxKeyPath;
}

// The key a call names: its open parent and the path below the hive.
// ERROR_SUCCESS, or the call's answer for a bad handle or sub-key name.
LONG ResolveSubKey(HKEY key, LPCSTR subKey, OpenKey& parent, std::string& path)
{
    if (!Resolve(key, parent))
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!JoinKeyPath(parent.path, subKey, path))
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    return static_cast<LONG>(ERROR_SUCCESS);
}

// Reads a hive's file; ERROR_SUCCESS also when it does not exist yet.
LONG Load(Hive hive, RegistryText& text)
{
    std::string path = HiveFile(hive);
    if (path.empty())
        return static_cast<LONG>(ERROR_CANTOPEN);
    struct stat st;
    // A missing file gives empty text and success. Any other stat failure gives ERROR_CANTREAD,
    // also with empty text.
    if (::lstat(path.c_str(), &st) != 0)
    {
        text.Parse("");
        return errno == ENOENT ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_CANTREAD);
    }
    std::vector<std::uint8_t> bytes;
    std::string message;
    // The read stops at 16 MiB.
    if (!ReadInputFile(path, kMaxRegistryFileSize, bytes, message))
        return static_cast<LONG>(ERROR_CANTREAD);
    text.Parse(std::string(bytes.begin(), bytes.end()));
    return static_cast<LONG>(ERROR_SUCCESS);
}

bool KeyExists(Hive hive, const std::string& path, const RegistryText& text)
{
    return IsStandardKey(hive, path) || text.KeyExists(FullPath(hive, path));
}

// FNV-1a, to name the lock after the file.
std::string LockName(const std::string& file)
{
    // The 64-bit FNV offset basis and prime, so the same path always yields the same lock name,
    // whichever process computes it.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : file)
        hash = (hash ^ c) * 1099511628211ull;
    char name[48];
    std::snprintf(name, sizeof name, "qv-registry-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// Changes a hive under its lock: re-read, change, write whole.
template <typename Change>
LONG Update(Hive hive, Change change)
{
    std::string file = HiveFile(hive);
    if (file.empty() || !PrepareDriveC())
        return static_cast<LONG>(ERROR_CANTOPEN);
    NamedMutexLock lock(LockName(file).c_str());
    RegistryText text;
    if (LONG error = Load(hive, text))
        return error;
    bool changed = false;
    if (LONG error = change(text, changed))
        return error;
    if (!changed)
        return static_cast<LONG>(ERROR_SUCCESS);
    std::string bytes = text.Serialize();
    AtomicFile out(file);
    if (!out.Open() || !out.Write(bytes.data(), bytes.size()) || !out.Commit())
        return static_cast<LONG>(ERROR_CANTWRITE);
    return static_cast<LONG>(ERROR_SUCCESS);
}

HKEY NewHandle(Hive hive, const std::string& path, REGSAM access)
{
    auto open = std::make_shared<OpenKey>(OpenKey{hive, path, access});
    return reinterpret_cast<HKEY>(KeyHandles().add(std::move(open)));
}

} // namespace

std::string RegistryFilePath(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return HiveFile(Hive::CurrentUser);
    if (root == HKEY_LOCAL_MACHINE)
        return HiveFile(Hive::LocalMachine);
    return "";
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result)
{
    // Clearing *result first means every failure below leaves a null handle. The options argument
    // is ignored.
    if (!result)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    OpenKey parent;
    std::string path;
    if (LONG error = ResolveSubKey(key, subKey, parent, path))
        return error;
    RegistryText text;
    if (LONG error = Load(parent.hive, text))
        return error;
    // The key must have a section in the file or be a standard key.
    if (!KeyExists(parent.hive, path, text))
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    *result = NewHandle(parent.hive, path, samDesired);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM samDesired, void* securityAttributes, PHKEY result, DWORD* disposition)
{
    if (!result)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    OpenKey parent;
    std::string path;
    if (LONG error = ResolveSubKey(key, subKey, parent, path))
        return error;
    // A null sub-key is rejected only after the handle has been checked, so a bad handle still
    // answers ERROR_INVALID_HANDLE.
    if (!subKey)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    bool created = false;
    LONG error = Update(parent.hive, [&](RegistryText& text, bool& changed) -> LONG {
        // Checking existence under the lock means two processes creating the same key add it only
        // once. Opening an existing key needs no create right on the parent.
        if (KeyExists(parent.hive, path, text))
            return static_cast<LONG>(ERROR_SUCCESS);
        if ((parent.access & KEY_CREATE_SUB_KEY) == 0)
            return static_cast<LONG>(ERROR_ACCESS_DENIED);
        text.AddKey(FullPath(parent.hive, path));
        changed = created = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    if (error)
        return error;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(parent.hive, path, samDesired);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData)
{
    OpenKey open;
    if (!Resolve(key, open))
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (reserved || (data && !cbData))
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    if ((open.access & KEY_QUERY_VALUE) == 0)
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    RegistryText text;
    if (LONG error = Load(open.hive, text))
        return error;
    // A missing section and a missing value both answer ERROR_FILE_NOT_FOUND; a null name means
    // the default value "".
    RegistryKey* section = text.FindKey(FullPath(open.hive, open.path));
    RegistryValue* value = section ? RegistryText::FindValue(*section, valueName ? valueName : "") : nullptr;
    if (!value)
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (type)
        *type = value->m_dwType;
    auto size = static_cast<DWORD>(value->m_data.size());
    // With no cbData only the type is reported. With no data only the size is reported. A short
    // buffer still receives the needed size: for a 10-byte value and *cbData of 4, *cbData becomes
    // 10 and the answer is ERROR_MORE_DATA.
    if (!cbData)
        return static_cast<LONG>(ERROR_SUCCESS);
    DWORD room = *cbData;
    *cbData = size;
    if (!data)
        return static_cast<LONG>(ERROR_SUCCESS);
    if (room < size)
        return static_cast<LONG>(ERROR_MORE_DATA);
    std::memcpy(data, value->m_data.data(), size);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData)
{
    OpenKey open;
    if (!Resolve(key, open))
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    // A REG_DWORD must be exactly 4 bytes.
    if ((!data && cbData > 0) || (type == REG_DWORD && cbData != 4))
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    if ((open.access & KEY_SET_VALUE) == 0)
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    RegistryValue value;
    value.m_sName = valueName ? valueName : "";
    // A name containing CR or LF is rejected, as is one longer than the value-name limit.
    if (value.m_sName.size() > kMaxValueName || value.m_sName.find_first_of("\r\n") != std::string::npos)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    value.m_dwType = type;
    if (cbData > 0)
        value.m_data.assign(reinterpret_cast<const char*>(data), cbData);
    return Update(open.hive, [&](RegistryText& text, bool& changed) -> LONG {
        // A key that was deleted after being opened answers not found. A standard key without a
        // section gets one through AddKey.
        if (!KeyExists(open.hive, open.path, text))
        {
            // The key was only implied (a standard key); a section keeps the value.
            if (!IsStandardKey(open.hive, open.path))
                return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        }
        RegistryText::SetValue(text.AddKey(FullPath(open.hive, open.path)), value);
        changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    OpenKey open;
    if (!Resolve(key, open))
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if ((open.access & KEY_SET_VALUE) == 0)
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    std::string name = valueName ? valueName : "";
    return Update(open.hive, [&](RegistryText& text, bool& changed) -> LONG {
        RegistryKey* section = text.FindKey(FullPath(open.hive, open.path));
        if (!section)
            return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        // Raw entries are skipped, and only the first value with a matching name is removed.
        for (auto it = section->m_entries.begin(); it != section->m_entries.end(); ++it)
            if (!it->m_bRaw && RegistryNamesEqual(it->m_value.m_sName, name))
            {
                section->m_entries.erase(it);
                changed = true;
                return static_cast<LONG>(ERROR_SUCCESS);
            }
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
}

LONG SHDeleteEmptyKeyA(HKEY key, LPCSTR subKey)
{
    OpenKey parent;
    std::string path;
    if (LONG error = ResolveSubKey(key, subKey, parent, path))
        return error;
    // The hive root and the standard keys are never deleted.
    if (path.empty() || IsStandardKey(parent.hive, path))
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    return Update(parent.hive, [&](RegistryText& text, bool& changed) -> LONG {
        DWORD result = text.RemoveEmptyKey(FullPath(parent.hive, path));
        // The file is rewritten only when RemoveEmptyKey succeeds, and its answer is returned as
        // it is.
        changed = result == ERROR_SUCCESS;
        return static_cast<LONG>(result);
    });
}

LONG RegCloseKey(HKEY key)
{
    auto value = reinterpret_cast<uintptr_t>(key);
    // Closing any handle in the predefined root range succeeds without touching the table.
    if (value >= 0x80000000u && value <= 0x80000006u)
        return static_cast<LONG>(ERROR_SUCCESS);
    return KeyHandles().remove(value) ? static_cast<LONG>(ERROR_SUCCESS)
                                      : static_cast<LONG>(ERROR_INVALID_HANDLE);
}

} // namespace platform
