#pragma once
// The version word of the running Windows, as GetVersion answers it: the major
// version in the low byte, the minor version in the next byte, the build
// number in bits 16..30, and the top bit set for the Windows 95 family (and
// Win32s), clear for the NT family.
//
// We report Windows XP (NT 5.1, build 2600) unless $QV_WINVER names another:
//
//   QV_WINVER = NAME | [9x:]MAJOR.MINOR[.BUILD]
//
//   NAME: win32s (3.10, 95 family), nt4 (4.0), win95 (4.0, 95 family),
//         win98 (4.10, 95 family), winme (4.90, 95 family), win2000 or win2k
//         (5.0), winxp (5.1), vista (6.0), win7 (6.1), win8 (6.2), win10 (10.0);
//         without regard to case.
//   A number is of the NT family ("4.0" is NT 4.0, "6.1" Windows 7), except
//   4.10 and 4.90, which only Windows 98 and Me had; "9x:" puts any number in
//   the 95 family ("9x:4.0" is Windows 95). MAJOR and MINOR are 0..255, BUILD
//   0..32767 (0 when left out).
//
// A value that does not read this way is ignored (XP is reported).

#include "platform/Types.h"

namespace platform {

DWORD GetVersion();

// The version word of a QV_WINVER text; false when it does not read.
bool ParseWindowsVersion(const char* text, DWORD& version);

} // namespace platform
