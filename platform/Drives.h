#pragma once
// Drives. The system sees Windows drives; we keep them in a prefix folder:
//
//   C:  PREFIX/drive_c, laid out as Windows XP lays out a system drive
//       (C:\Program Files, C:\WINDOWS\system32, C:\Documents and
//       Settings\All Users\Start Menu\Programs, the user's profile ...), made
//       on first use. Everything the system writes goes here.
//   Z:  the host's root folder, for reading the files a user names (the
//       running program, a package beside it). Nothing is written through Z:.
//
// PREFIX is the folder given by the program (SetDrivePrefix, for --prefix),
// else $QV_PREFIX, else $XDG_DATA_HOME/quietvistas, else
// ~/.local/share/quietvistas. The registry files (user.reg, system.reg) live
// in PREFIX beside drive_c.

#include "platform/Types.h"

#include <string>

namespace platform {

// The prefix named by the program (--prefix); "" goes back to the environment.
// A relative folder is taken from the current folder when set.
void SetDrivePrefix(const std::string& folder);
// The prefix in use, an absolute host path ("" when none can be found: no
// environment and no home folder).
std::string DrivePrefix();
// The host folder of a drive letter (either case): C: made on first use, Z:
// "/", "" for a drive that does not exist.
std::string DriveRoot(char letter);
// Makes the prefix and drive C:'s standard folders when they are missing.
// False when the prefix cannot be made.
bool PrepareDriveC();
// The user's folder name in C:\Documents and Settings: the login name when it
// is a plain Windows name, else "User".
std::string WindowsUserName();

union ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    uint64_t QuadPart;
};

// Free bytes for this user, total bytes and free bytes of the drive holding the
// folder (a Windows path such as "C:\"), from statvfs of the folder it maps
// to. Any of the three may be null. FALSE with GetLastError set when the drive
// does not exist or its free space cannot be read.
BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalNumberOfBytes, ULARGE_INTEGER* totalNumberOfFreeBytes);

// The drives that exist as the bits of GetLogicalDrives: C: and Z:.
DWORD GetLogicalDrives();

} // namespace platform
