#pragma once
// The shell's special folders (SHGetSpecialFolderPathA, SHGetFolderPathA) as
// Windows paths on drive C:, with Windows XP's names:
//
//   CSIDL_COMMON_PROGRAMS (23)  C:\Documents and Settings\All Users\Start Menu\Programs
//   CSIDL_SYSTEM (37)           C:\WINDOWS\system32
//   CSIDL_PROGRAM_FILES (38)    C:\Program Files
//   CSIDL_DESKTOPDIRECTORY (16) C:\Documents and Settings\USER\Desktop
//   CSIDL_APPDATA (26)          C:\Documents and Settings\USER\Application Data
//   CSIDL_PERSONAL (5)          C:\Documents and Settings\USER\My Documents
//   ... and the others of the table in SpecialFolders.cpp.
//
// USER is WindowsUserName() (Drives.h). The standard folders exist once drive
// C: is first used; with create set (CSIDL_FLAG_CREATE for SHGetFolderPathA)
// a missing one is made.

#include "platform/Types.h"
#include "platform/WinError.h"

namespace platform {

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_FAVORITES = 0x0006;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_RECENT = 0x0008;
constexpr int CSIDL_STARTMENU = 0x000B;
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_COMMON_STARTUP = 0x0018;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder's path (at most MAX_PATH bytes with its NUL) into path.
// FALSE for a folder not in the table.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
// S_OK, or E_INVALIDARG for a folder not in the table, or the host error of a
// folder that cannot be made.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);

} // namespace platform
