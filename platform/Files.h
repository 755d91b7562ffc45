#pragma once
// Files and folders by Windows path (WindowsPath.h), shaped after the host's
// calls. Errors are the host's, through GetLastError.
//
// Files are written whole or not at all: CreateFileA for writing opens an
// AtomicFile (a temporary file beside the destination), WriteFile streams into
// it, and CloseHandle renames it over the destination when every write
// succeeded; after a failed write CloseHandle drops the temporary file, keeps
// the old file and answers FALSE. Files named *.exe, *.scr, *.com and *.bat
// are made executable (0777 less the umask), since the host runs them. Files
// are read through descriptors of regular files only.

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Makes one folder (its parent must exist): ERROR_ALREADY_EXISTS when it does,
// ERROR_PATH_NOT_FOUND without its parent. The security attributes are taken
// as the host's defaults.
BOOL CreateDirectoryA(LPCSTR pathName, SECURITY_ATTRIBUTES* securityAttributes);

// GENERIC_READ with OPEN_EXISTING reads a file; GENERIC_WRITE with
// CREATE_ALWAYS (replace) or CREATE_NEW (ERROR_FILE_EXISTS when it exists)
// writes one whole. Other combinations answer ERROR_INVALID_PARAMETER: a file
// is never changed in place. INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, LPVOID overlapped);
// TRUE with *bytesRead 0 at the end of the file.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, LPVOID overlapped);
// Closes a file or a thread handle (Threads.h): a file being written is
// committed here.
BOOL CloseHandle(HANDLE handle);
DWORD GetFileSize(HANDLE file, DWORD* fileSizeHigh);
// Moves the read position of a file opened for reading.
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod);
// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL or FILE_ATTRIBUTE_READONLY;
// INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD GetFileAttributesA(LPCSTR fileName);

// Removes a file (never a folder: ERROR_ACCESS_DENIED); ERROR_FILE_NOT_FOUND
// when there is none. A symbolic link is refused (ERROR_ACCESS_DENIED), as for
// every write.
BOOL DeleteFileA(LPCSTR fileName);
// Removes an empty folder: ERROR_DIR_NOT_EMPTY when it holds anything,
// ERROR_FILE_NOT_FOUND when there is none, ERROR_DIRECTORY for a file.
BOOL RemoveDirectoryA(LPCSTR pathName);
constexpr DWORD ERROR_DIRECTORY = 267;

// A whole file by Windows path, up to maxSize bytes; false with the host error.
bool ReadWindowsFile(const char* windowsPath, std::uint64_t maxSize, std::vector<std::uint8_t>& bytes,
                     DWORD& error);

namespace detail {
// CloseHandle's part for file handles: false when handle is not a file's.
bool CloseFileHandle(HANDLE handle, BOOL& result);
} // namespace detail

} // namespace platform
