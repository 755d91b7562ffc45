#pragma once
// Shell Link (.lnk) files in the published binary format (MS-SHLLINK), as the
// host's shell writes them for a shortcut to a local file:
//
//   ShellLinkHeader   76 bytes: size, CLSID 00021401-0000-0000-C000-000000000046,
//                     LinkFlags, the target's attributes, times and size, icon
//                     index, show command, hot key
//   LinkInfo          VolumeID (a fixed drive) and LocalBasePath, the target's
//                     Windows path in the ANSI code page, with an empty
//                     CommonPathSuffix
//   StringData        description (NAME_STRING), working directory,
//                     arguments, icon location: UTF-16 with a character count
//                     (IsUnicode)
//   ExtraData         the terminal block only
//
// A target that is not an absolute path with a drive letter is kept as a
// relative path (HasRelativePath) without LinkInfo. No item ID list is
// written (HasLinkTargetIDList clear): readers find the target in LinkInfo.

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ShellLinkData
{
    std::string m_sTarget; // Windows path, 1252
    std::string m_sDescription;
    std::string m_sWorkingDirectory;
    std::string m_sArguments;
    std::string m_sIconLocation;
    int m_iIconIndex = 0;
    int m_iShowCommand = 1; // SW_SHOWNORMAL
    WORD m_wHotKey = 0;
    // Of the target when the link was made (0 when it did not exist).
    DWORD m_dwFileAttributes = 0;
    std::uint64_t m_creationTime = 0; // FILETIME: 100 ns since 1601
    std::uint64_t m_accessTime = 0;
    std::uint64_t m_writeTime = 0;
    DWORD m_dwFileSize = 0;
    DWORD m_dwVolumeSerial = 0;
};

// The file's bytes. Strings of more than 65535 characters cannot be held and
// make the answer empty.
std::vector<std::uint8_t> BuildShellLink(const ShellLinkData& link);

// Reads a link: the target from LinkInfo (LocalBasePath and CommonPathSuffix)
// or the relative path, and the strings. False for bytes that are not a link
// or that end early.
bool ParseShellLink(const std::vector<std::uint8_t>& bytes, ShellLinkData& link);

} // namespace platform
