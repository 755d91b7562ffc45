/*
 * Emulates part of the Windows file API on a POSIX host. Each Windows path is first mapped to a
 * host path by MapWindowsPath. Each open file is a FileObject held in a process-wide handle table,
 * and the table's numeric keys are returned as HANDLE values. CreateFileA gives a handle either a
 * read descriptor or an AtomicFile writer, and ReadFile, SetFilePointer and WriteFile act on
 * whichever of the two it holds. detail::CloseFileHandle removes the entry and then commits or
 * aborts the writer, and every entry point sets the last error, including ERROR_SUCCESS on
 * success.
 */
#include "platform/Files.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"
#include "platform/detail/HandleTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The largest file CreateFileA opens for reading: what a 32-bit DWORD size
// and the system's whole-file reads can hold.
constexpr std::uint64_t kMaxReadSize = 0xFFFFFFFEull;

// One object per open handle, holding either fd or writer but never both; the mutex serializes the
// calls that share one handle.
struct FileObject
{
    std::mutex mutex;
    int fd = -1;                        // a file opened for reading
    std::unique_ptr<AtomicFile> writer; // a file being written
    std::uint64_t size = 0;             // bytes written so far, or the read file's size
    bool failed = false;                // a write failed: the file is not kept
    // Only read descriptors are closed here; a writer is finished by CloseFileHandle, not by
    // destruction.
    ~FileObject()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

detail::HandleTable<FileObject>& FileHandles()
{
    // Allocated once and never deleted, so the table stays usable even while other statics are
    // being destroyed.
    static auto* table = new detail::HandleTable<FileObject>(0x5000'0000u);
    return *table;
}

// The returned shared pointer keeps the object alive for the whole call, even if another thread
// closes the handle meanwhile.
std::shared_ptr<FileObject> Find(HANDLE handle)
{
    return FileHandles().find(reinterpret_cast<uintptr_t>(handle));
}

// Lets error paths set the last error and return FALSE in one statement.
bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// The current umask, read without changing it.
mode_t CurrentUmask()
{
    // The Umask line of /proc/self/status is used because umask() can only read the mask by also
    // setting it; if the file or the line is missing, 022 is assumed.
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (status)
    {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return static_cast<mode_t>(mask & 0777);
}

// True when the last dot comes after the last slash and the extension, lowercased in ASCII, is
// exe, scr, com or bat: "A/B.EXE" gives true, while "dir.d/file" gives false because a slash
// follows the dot.
bool IsProgramName(const std::string& path)
{
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == "exe" || ext == "scr" || ext == "com" || ext == "bat";
}

HANDLE OpenForReading(const std::string& host)
{
    std::uint64_t size = 0;
    std::string message;
    struct stat st;
    // The stat runs first so that a missing file reports an errno-based error and a directory
    // reports access denied; a failure of OpenInputFile is only ever reported as access denied.
    if (::stat(host.c_str(), &st) != 0)
    {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = OpenInputFile(host, kMaxReadSize, size, message);
    if (fd < 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Reads block as for any file (the open did not, so a pipe could not hang it).
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The size recorded at open time is what GetFileSize reports for this handle later.
    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->size = size;
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(FileHandles().add(std::move(file)));
}

} // namespace

BOOL CreateDirectoryA(LPCSTR pathName, SECURITY_ATTRIBUTES* securityAttributes)
{
    std::string host;
    DWORD error = ERROR_SUCCESS;
    if (!MapWindowsPath(pathName, PathUse::Write, host, error))
        return Fail(error);
    if (::mkdir(host.c_str(), 0777) != 0)
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   SECURITY_ATTRIBUTES* securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile)
{
    // Only two combinations are accepted: plain read of an existing file, and plain write with
    // CREATE_ALWAYS or CREATE_NEW. Anything else, such as GENERIC_READ|GENERIC_WRITE or
    // OPEN_ALWAYS, is rejected.
    bool reading = desiredAccess == GENERIC_READ && creationDisposition == OPEN_EXISTING;
    bool writing = desiredAccess == GENERIC_WRITE &&
                   (creationDisposition == CREATE_ALWAYS || creationDisposition == CREATE_NEW);
    if (!reading && !writing)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string host;
    DWORD error = ERROR_SUCCESS;
    if (!MapWindowsPath(fileName, reading ? PathUse::Read : PathUse::Write, host, error))
    {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    if (reading)
        return OpenForReading(host);
    struct stat st;
    // lstat is used, so a dangling symlink still counts as existing and blocks CREATE_NEW.
    bool exists = ::lstat(host.c_str(), &st) == 0;
    if (exists && creationDisposition == CREATE_NEW)
    {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    if (exists && S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::size_t slash = host.rfind('/');
    // slash > 0 skips the check for a file directly under "/", since "/x" has no parent string to
    // test.
    if (slash != std::string::npos && slash > 0 && ::stat(host.substr(0, slash).c_str(), &st) != 0)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    FileWriteOptions options;
    // Program names get execute bits under the current umask, e.g. umask 022 gives mode 0755.
    if (IsProgramName(host))
        options.m_iMode = static_cast<int>(0777 & ~CurrentUmask());
    auto file = std::make_shared<FileObject>();
    file->writer = std::make_unique<AtomicFile>(host, options);
    if (!file->writer->Open())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // As on Windows, replacing a file with CREATE_ALWAYS still succeeds but leaves
    // ERROR_ALREADY_EXISTS as the last error.
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(FileHandles().add(std::move(file)));
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, LPVOID overlapped)
{
    if (bytesWritten)
        *bytesWritten = 0;
    auto file = Find(handle);
    // A read handle passed here is a known handle used the wrong way, so it gets access denied
    // rather than invalid handle.
    if (!file || !file->writer)
        return Fail(file ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    if (!buffer && bytesToWrite > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(file->mutex);
    // A failure is sticky: once a write fails, later writes are refused and the close aborts the
    // file instead of committing a truncated one.
    if (file->failed)
        return Fail(ERROR_WRITE_FAULT);
    // A zero-byte write succeeds without calling the writer.
    if (bytesToWrite > 0 && !file->writer->Write(buffer, bytesToWrite))
    {
        file->failed = true;
        return Fail(ERROR_WRITE_FAULT);
    }
    // size counts bytes accepted by the writer, so GetFileSize on a write handle reports the
    // length written so far.
    file->size += bytesToWrite;
    if (bytesWritten)
        *bytesWritten = bytesToWrite;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, LPVOID overlapped)
{
    if (bytesRead)
        *bytesRead = 0;
    auto file = Find(handle);
    if (!file || file->fd < 0)
        return Fail(file ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    if (!buffer && bytesToRead > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(file->mutex);
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    // Loops until the full count arrives or end of file is reached. A short result is still TRUE:
    // asking for 100 bytes with 40 left sets *bytesRead to 40, and a read at end of file gives 0.
    while (done < bytesToRead)
    {
        ssize_t n = ::read(file->fd, bytes + done, bytesToRead - done);
        // An interrupted read is retried rather than reported as a fault.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(ERROR_READ_FAULT);
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (bytesRead)
        *bytesRead = done;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* fileSizeHigh)
{
    auto file = Find(handle);
    if (!file)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    std::lock_guard lock(file->mutex);
    // The 64-bit size is split into two halves: 0x100000005 gives a high part of 1 and a return
    // value of 5.
    if (fileSizeHigh)
        *fileSizeHigh = static_cast<DWORD>(file->size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(file->size);
}

DWORD SetFilePointer(HANDLE handle, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod)
{
    auto file = Find(handle);
    // Only read handles can seek, since a writer has no descriptor. moveMethod above FILE_END is
    // rejected before the lock is taken.
    if (!file || file->fd < 0 || moveMethod > FILE_END)
    {
        SetLastError(!file ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part, both halves form one signed 64-bit offset: a high part of -1 and a low
    // part of 0xFFFFFFFE give -2. Without one, the 32-bit distance is sign-extended.
    int64_t distance =
        distanceToMoveHigh
            ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceToMoveHigh)) << 32) |
                                   static_cast<uint32_t>(distanceToMove))
            : distanceToMove;
    int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    std::lock_guard lock(file->mutex);
    off_t at = ::lseek(file->fd, static_cast<off_t>(distance), whence);
    if (at < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // The new position is returned split the same way, with the low 32 bits as the return value.
    if (distanceToMoveHigh)
        *distanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at);
}

DWORD GetFileAttributesA(LPCSTR fileName)
{
    std::string host;
    DWORD error = ERROR_SUCCESS;
    struct stat st;
    if (!MapWindowsPath(fileName, PathUse::Read, host, error) || ::stat(host.c_str(), &st) != 0)
    {
        // error stays ERROR_SUCCESS when the mapping succeeded but stat failed, so errno from the
        // stat supplies the code.
        SetLastError(error != ERROR_SUCCESS ? error : ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    // Read-only is derived from whether the calling process may write the file, not from its mode
    // bits alone.
    return ::access(host.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    std::string host;
    DWORD error = ERROR_SUCCESS;
    if (!MapWindowsPath(fileName, PathUse::Write, host, error))
        return Fail(error);
    struct stat st;
    // lstat with unlink removes a symlink itself, never its target.
    if (::lstat(host.c_str(), &st) != 0)
        return Fail(ErrorFromErrno(errno));
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(host.c_str()) != 0)
        return Fail(ErrorFromErrno(errno));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName)
{
    std::string host;
    DWORD error = ERROR_SUCCESS;
    if (!MapWindowsPath(pathName, PathUse::Write, host, error))
        return Fail(error);
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0)
        return Fail(ErrorFromErrno(errno));
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (::rmdir(host.c_str()) != 0)
        return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

bool ReadWindowsFile(const char* windowsPath, std::uint64_t maxSize, std::vector<std::uint8_t>& bytes,
                     DWORD& error)
{
    // Cleared first, so the vector is empty on every failure path.
    bytes.clear();
    std::string host;
    if (!MapWindowsPath(windowsPath, PathUse::Read, host, error))
        return false;
    struct stat st;
    // The stat exists only to turn a missing or unreachable file into a specific error, since
    // ReadInputFile's failure maps to access denied.
    if (::stat(host.c_str(), &st) != 0)
    {
        error = ErrorFromErrno(errno);
        return false;
    }
    std::string message;
    if (!ReadInputFile(host, maxSize, bytes, message))
    {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    error = ERROR_SUCCESS;
    return true;
}

namespace detail {

bool CloseFileHandle(HANDLE handle, BOOL& result)
{
    // The entry is removed before any work is done, so calls made on this handle from now on fail
    // as invalid; taking the lock then waits for calls already running. False means the handle is
    // not in this table, and result is left untouched.
    auto file = FileHandles().remove(reinterpret_cast<uintptr_t>(handle));
    if (!file)
        return false;
    std::lock_guard lock(file->mutex);
    result = TRUE;
    // A read handle closes its descriptor in the FileObject destructor once the last shared
    // pointer is released.
    if (file->writer)
    {
        if (file->failed)
        {
            file->writer->Abort();
            result = FALSE;
            SetLastError(ERROR_WRITE_FAULT);
        }
        else if (!file->writer->Commit())
        {
            result = FALSE;
            SetLastError(ERROR_WRITE_FAULT);
        }
    }
    return true;
}

} // namespace detail

} // namespace platform
