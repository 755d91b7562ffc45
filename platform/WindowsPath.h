#pragma once
// Windows paths ("C:\Program Files\App\a.exe") stay Windows paths inside the
// system and are translated to host paths only here, at the platform's edge.
//
// A path must name its drive ("C:\...", "Z:\..."); "\" and "/" both separate,
// repeated separators count as one, "." is skipped. Refused with
// ERROR_INVALID_NAME: "..", control characters and < > : " | ? * in a name,
// device names (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, CONIN$, CONOUT$,
// CLOCK$, with or without an extension), network and "\\?\" paths, relative
// paths. Names lose trailing dots and spaces, as on the host. Paths of
// MAX_PATH (260) characters or more, and names over 255, answer
// ERROR_FILENAME_EXCED_RANGE; a drive other than C: and Z: ERROR_PATH_NOT_FOUND.
//
// Names are Windows-1252 and are found without regard to case, as the host
// finds them: "C:\program files" reaches an existing "Program Files" folder;
// names that do not exist yet are made as given (in UTF-8). For writing, Z:
// answers ERROR_ACCESS_DENIED, and so does a symbolic link met on the way, so
// that no write leaves the prefix.

#include "platform/Types.h"

#include <string>

namespace platform {

constexpr DWORD MAX_PATH = 260;

enum class PathUse
{
    Read,
    Write
};

// The host path of a Windows path; false with the host error.
bool MapWindowsPath(const char* windowsPath, PathUse use, std::string& hostPath, DWORD& error);

// The Windows path of an absolute host path: "C:\..." inside drive C:, else
// "Z:\...". False when a name cannot be written in 1252 or holds a "\".
bool HostToWindowsPath(const std::string& hostPath, std::string& windowsPath);

// Fills filename with the running program's path as a Windows path (Z:\...).
// module must be null (this program). Answers the length without the NUL; when
// the buffer is too small the path is cut, ends with a NUL, the answer is size
// and GetLastError is ERROR_INSUFFICIENT_BUFFER. A program whose host path
// cannot be written in 1252 answers 0 with ERROR_FILE_NOT_FOUND.
DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size);

} // namespace platform
