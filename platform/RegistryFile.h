#pragma once
// The text of a registry file in the 8-bit "REGEDIT4" format that regedit
// imports:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Outer\Product]
//   @="the key's default value"
//   "Folder"="C:\\Program Files\\Outer\\Product"
//   "Count"=dword:0000000a
//   "Raw"=hex:01,02,ff
//   "Lines"=hex(1):61,0d,0a,62,00
//
// Names and texts are bytes (Windows-1252; bytes above 127 are kept as they
// are); in quotes only \\ and \" are escaped. A REG_SZ that the quoted form
// cannot carry (a line break, a NUL inside, no terminating NUL) is written as
// hex(1). Lines that do not read as a section or a value (comments,
// deletions) are kept and written back as they were, so that rewriting the
// file loses nothing. Lines end with CR LF, as regedit writes them; LF alone
// is read too.

#include "platform/Types.h"

#include <string>
#include <vector>

namespace platform {

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

struct RegistryValue
{
    std::string m_sName; // "" is the default value (@)
    DWORD m_dwType = REG_NONE;
    std::string m_data; // the value's bytes, as RegSetValueExA gave them
};

struct RegistryEntry
{
    bool m_bRaw = false;   // a line kept as it was
    std::string m_sLine;   // when raw
    RegistryValue m_value; // else
};

struct RegistryKey
{
    std::string m_sPath; // "HKEY_CURRENT_USER\Software\..."; "" for lines before the first section
    std::vector<RegistryEntry> m_entries;
};

class RegistryText
{
public:
    void Parse(const std::string& text);
    std::string Serialize() const;

    // The key of that full path (without regard to case), or null.
    RegistryKey* FindKey(const std::string& path);
    // True when the key has a section or a section below it.
    bool KeyExists(const std::string& path) const;
    // The key's section, made when missing (its parents' spelling is taken
    // from the sections that name them).
    RegistryKey& AddKey(const std::string& path);
    // Removes the key's section when it holds nothing (no value, no kept
    // line) and no section lies below it: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND
    // (no such key) or ERROR_DIR_NOT_EMPTY.
    DWORD RemoveEmptyKey(const std::string& path);

    static RegistryValue* FindValue(RegistryKey& key, const std::string& name);
    static void SetValue(RegistryKey& key, const RegistryValue& value);

private:
    std::vector<RegistryKey> m_keys;
};

// Equal without regard to case, as the registry compares names (1252).
bool RegistryNamesEqual(const std::string& a, const std::string& b);

} // namespace platform
