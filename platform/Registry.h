#pragma once
// The registry, shaped after the host's Reg* calls (answers are host error
// codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA ...).
//
// HKEY_CURRENT_USER lives in PREFIX/user.reg and HKEY_LOCAL_MACHINE in
// PREFIX/system.reg (Drives.h), REGEDIT4 text files (RegistryFile.h) that
// regedit imports. Every change re-reads its file under a lock that excludes
// other threads and processes (a NamedMutex named after the file), changes
// that one key or value and writes the file anew through AtomicFile, so that
// two writers never lose each other's values and a reader never sees half a
// file. Reads take the file as it is.
//
// A key exists when its file has a section for it or for a key below it; the
// keys every Windows profile has exist from the start: HKEY_CURRENT_USER
// \Software, \Control Panel, \Control Panel\Desktop, \Environment, and
// HKEY_LOCAL_MACHINE\SOFTWARE, \SYSTEM. Key and value names are compared
// without regard to case. Key names holding control characters or "]" (which
// a section line cannot carry) are refused with ERROR_INVALID_PARAMETER, and
// so are value names holding line breaks.

#include "platform/RegistryFile.h"
#include "platform/Types.h"

namespace platform {

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM samDesired, PHKEY result);
// Opens the key, or makes it (and the keys above it) when it does not exist.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM samDesired, void* securityAttributes, PHKEY result, DWORD* disposition);
// data null: *cbData gets the size. A buffer too small: ERROR_MORE_DATA with
// the size needed in *cbData. A value that does not exist: ERROR_FILE_NOT_FOUND.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* cbData);
// REG_SZ data is written as given (with its NUL when cbData counts it).
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// The shell's SHDeleteEmptyKeyA: removes key\subKey only when it holds no
// value and no key: ERROR_DIR_NOT_EMPTY when it does, ERROR_FILE_NOT_FOUND
// when it does not exist, ERROR_ACCESS_DENIED for the standard keys.
LONG SHDeleteEmptyKeyA(HKEY key, LPCSTR subKey);
LONG RegCloseKey(HKEY key);

// The file that holds a root key (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE), or "".
std::string RegistryFilePath(HKEY root);

} // namespace platform
