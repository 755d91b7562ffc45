/*
 * Writes a file all at once by creating a uniquely named temporary file in the destination's
 * folder, then, on Commit, flushing it and renaming it over the destination. OutputFolder opens a
 * folder once, checks its owner, mode and links on the opened descriptor, and sweeps away
 * temporary files of dead processes. AtomicFile either borrows a caller's OutputFolder or opens
 * its own through OpenFolderFor, and every later step works relative to m_iDirFd with the *at
 * calls. The calls go Open, then any Write or WriteAt, then Commit or Abort; the destructor
 * aborts. Each temporary file sits in the signal clean-up table from just before its creation
 * until Commit or Abort.
 */
#include "platform/AtomicFile.h"

#include "platform/TempFileCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Names of temporary files tried before giving up (each clash means another
// writer picked the same name).
constexpr int kTempNameAttempts = 100;
// Bytes of the destination's name kept in a temporary file's name, so that the
// marker, PID and counter still fit a file name (255 bytes).
constexpr std::size_t kTempBaseMax = 200;

// Shared by every AtomicFile in the process and atomic, so threads writing at once draw distinct
// counters; with the PID this keeps names apart across processes too.
std::atomic<unsigned> g_tempCounter{0};

std::string Errno(int error)
{
    return std::strerror(error);
}

// Only the permission, setuid, setgid and sticky bits are shown, so a folder's 040777 prints as
// "0777", which fits the eight-byte buffer.
std::string OctalMode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why a folder may not be written into, or "" when it may.
std::string FolderRefusal(const std::string& path, const struct stat& st)
{
    // Folders owned by root are accepted, so system folders such as /tmp still pass when their
    // mode allows it.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return "the folder " + path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    bool sticky = (st.st_mode & S_ISVTX) != 0;
    // Group write counts as write by others only when the folder's group is not the caller's
    // effective group; a 01777 folder still passes because of its sticky bit.
    bool othersWrite =
        (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid());
    if (othersWrite && !sticky)
        return "the folder " + path + " can be written by other users (mode " + OctalMode(st.st_mode) +
               ", no sticky bit)";
    return "";
}

// "dir/name" -> "dir", "name"; "name" -> ".", "name"; "/name" -> "/", "name".
void SplitPath(const std::string& path, std::string& folder, std::string& base)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        folder = ".";
        base = path;
        return;
    }
    // For "a/b/c" this gives "a/b" and "c"; a trailing slash leaves base empty, which callers
    // refuse.
    folder = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
}

// Advances p past the digits; false when there are none or when one more digit could overflow, and
// p may then have moved.
bool ParseDigits(const char*& p, long long& value)
{
    const char* start = p;
    value = 0;
    while (*p >= '0' && *p <= '9')
    {
        if (value > (LLONG_MAX - 9) / 10)
            return false;
        value = value * 10 + (*p - '0');
        ++p;
    }
    return p != start;
}

// The PID in a temporary file name "NAME.qvtmp-PID-N", or -1.
long long TempFileOwner(const char* name)
{
    // The last marker is taken, so a destination whose own name holds the marker still parses:
    // "a.qvtmp-1-2.qvtmp-345-6" gives 345.
    const char* marker = nullptr;
    for (const char* at = std::strstr(name, kTempFileMarker); at; at = std::strstr(at + 1, kTempFileMarker))
        marker = at;
    // A name that starts with the marker has no destination part and is not treated as a temporary
    // file.
    if (!marker || marker == name)
        return -1;
    const char* p = marker + std::strlen(kTempFileMarker);
    long long pid = 0, counter = 0;
    // The tail must be exactly digits, '-', digits: "log.qvtmp-812-3" gives 812, while
    // "log.qvtmp-812-3x" gives -1.
    if (!ParseDigits(p, pid) || *p++ != '-' || !ParseDigits(p, counter) || *p != '\0')
        return -1;
    return pid;
}

} // namespace

int RemoveStaleTempFiles(int dirFd)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // handed over and dirFd stays open for the caller; failures just remove nothing.
    int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return 0;
    DIR* dir = ::fdopendir(copy);
    if (!dir)
    {
        ::close(copy);
        return 0;
    }
    int removed = 0;
    while (dirent* entry = ::readdir(dir))
    {
        long long pid = TempFileOwner(entry->d_name);
        // Rejects no PID, a PID too large for pid_t, and this process's own files, which may
        // belong to writers still open.
        if (pid <= 0 || pid > INT_MAX || pid == ::getpid())
            continue;
        // Signal 0 only probes: success or EPERM means some process has that PID, so the file is
        // kept; only ESRCH means no process, so a file whose PID was reused survives.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue; // its writer may still be at work
        struct stat st;
        // Links, non-regular entries and other users' files are left alone; the check does not
        // follow links.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // Removal goes through the folder's descriptor, not a path, so it acts on the folder that
        // was checked.
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

OutputFolder::~OutputFolder()
{
    Close();
}

void OutputFolder::Close()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
    m_iFd = -1;
}

bool OutputFolder::Remove(const std::string& name)
{
    m_sError.clear();
    if (m_iFd < 0 || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    {
        m_sError = "cannot remove '" + name + "' from " + m_sPath;
        return false;
    }
    if (::unlinkat(m_iFd, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    m_sError = "cannot remove " + m_sPath + "/" + name + ": " + std::strerror(errno);
    return false;
}

bool OutputFolder::Open(const std::string& path, const FileWriteOptions& options, bool create)
{
    // Closing first lets an OutputFolder be reopened without leaking its previous descriptor.
    Close();
    m_sPath = path.empty() ? "." : path;
    m_sError.clear();
    struct stat st;
    // lstat sees a link at the path itself rather than its target.
    if (::lstat(m_sPath.c_str(), &st) != 0)
    {
        int error = errno;
        if (error != ENOENT || !create)
        {
            m_sError = "cannot open the folder " + m_sPath + ": " + Errno(error);
            return false;
        }
        // EEXIST is accepted when the folder appeared since the lstat; the open and fstat checks
        // below then judge whatever is there.
        if (::mkdir(m_sPath.c_str(), 0777) != 0 && errno != EEXIST)
        {
            m_sError = "cannot create the folder " + m_sPath + ": " + Errno(errno);
            return false;
        }
    }
    else if (S_ISLNK(st.st_mode) && !options.m_bFollowLinks)
    {
        m_sError = "the folder " + m_sPath + " is a symbolic link";
        return false;
    }
    // O_NOFOLLOW also catches a link put in place after the lstat, which then fails with ELOOP.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (options.m_bFollowLinks ? 0 : O_NOFOLLOW);
    m_iFd = ::open(m_sPath.c_str(), flags);
    if (m_iFd < 0)
    {
        int error = errno;
        m_sError = error == ELOOP ? "the folder " + m_sPath + " is a symbolic link"
                                  : "cannot open the folder " + m_sPath + ": " + Errno(error);
        return false;
    }
    // The ownership and mode checks use the opened descriptor, so they describe the folder
    // actually held, whatever its path names later.
    if (::fstat(m_iFd, &st) != 0)
    {
        m_sError = "cannot open the folder " + m_sPath + ": " + Errno(errno);
        Close();
        return false;
    }
    if (!options.m_bAnyFolder)
    {
        m_sError = FolderRefusal(m_sPath, st);
        if (!m_sError.empty())
        {
            Close();
            return false;
        }
    }
    // Runs on every successful open, even with m_bAnyFolder; its count is not used.
    RemoveStaleTempFiles(m_iFd);
    return true;
}

AtomicFile::AtomicFile(std::string destination, FileWriteOptions options)
    : m_sDestination(std::move(destination)), m_options(options)
{}

AtomicFile::AtomicFile(const OutputFolder& folder, std::string name, FileWriteOptions options)
    : m_sDestination(folder.Path() + "/" + name), m_options(options), m_pFolder(&folder),
      m_sBase(std::move(name))
{}

AtomicFile::~AtomicFile()
{
    Abort();
}

// Returns false so callers can write "return Fail(...)".
bool AtomicFile::Fail(const std::string& message)
{
    m_sError = message;
    return false;
}

// Opens the destination's folder (or takes the caller's) and finds the
// destination's name in it, following a link to the destination when allowed.
bool AtomicFile::OpenFolderFor(std::string& base)
{
    // A borrowed folder's descriptor is used but not owned: Commit and Abort close only
    // m_ownFolder.
    if (m_pFolder)
    {
        if (m_pFolder->Fd() < 0)
            return Fail("the folder " + m_pFolder->Path() + " is not open");
        if (base.find('/') != std::string::npos)
            return Fail("cannot write " + m_sDestination + ": the name holds a '/'");
        m_iDirFd = m_pFolder->Fd();
        return true;
    }
    std::string target = m_sDestination;
    // An empty path or one ending in '/' would leave no file name after the split.
    if (target.empty() || target.back() == '/')
        return Fail("cannot write '" + target + "': it names a folder");
    struct stat st;
    // With m_bFollowLinks a link is resolved to its final target, so the temporary file goes
    // beside the target and the rename replaces the target, not the link.
    if (m_options.m_bFollowLinks && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    {
        // realpath needs the target to exist, so a dangling link fails here.
        char* resolved = ::realpath(target.c_str(), nullptr);
        if (!resolved)
            return Fail("cannot follow the link " + target + ": " + Errno(errno));
        target = resolved;
        std::free(resolved);
    }
    std::string folder;
    SplitPath(target, folder, base);
    // Opened without create, so a missing folder is an error.
    if (!m_ownFolder.Open(folder, m_options))
        return Fail("cannot write " + m_sDestination + ": " + m_ownFolder.Error());
    m_iDirFd = m_ownFolder.Fd();
    return true;
}

bool AtomicFile::Open()
{
    // Discards a temporary file left by an earlier Open on this object.
    Abort();
    m_sError.clear();
    std::string base = m_sBase;
    if (!OpenFolderFor(base))
        return false;
    // Catches names such as "dir/." or "dir/..".
    if (base.empty() || base == "." || base == "..")
        return Fail("cannot write '" + m_sDestination + "': it names a folder");
    struct stat st;
    // A missing destination (ENOENT) is fine; an existing link is refused here in every case,
    // since a followed link was already resolved above.
    if (::fstatat(m_iDirFd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (S_ISLNK(st.st_mode))
            return Fail(m_sDestination + " is a symbolic link; it is not written through");
        if (!S_ISREG(st.st_mode))
            return Fail(m_sDestination + " exists and is not a regular file");
    }
    else if (errno != ENOENT)
    {
        return Fail("cannot write " + m_sDestination + ": " + Errno(errno));
    }
    m_sBase = base;
    // For "report.txt" in process 4711 this gives "report.txt.qvtmp-4711-"; at most 200 name bytes
    // plus marker, PID and counter stay under 255.
    std::string stem = base.substr(0, kTempBaseMax) + kTempFileMarker + std::to_string(::getpid()) + "-";
    int error = 0;
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt)
    {
        m_sTemp = stem + std::to_string(g_tempCounter.fetch_add(1));
        // Registered first: a signal between the creation and the registration
        // would otherwise leave the file behind.
        m_iSlot = RegisterTempFile(m_iDirFd, m_sTemp.c_str());
        // O_EXCL makes an existing name fail with EEXIST, which is retried with the next counter;
        // any other error stops at once.
        m_iFd =
            ::openat(m_iDirFd, m_sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_iFd >= 0)
            break;
        error = errno;
        // The slot is released after a failed creation so the signal handler cannot remove a file
        // of that name that someone else owns.
        UnregisterTempFile(m_iSlot);
        m_iSlot = -1;
        if (error != EEXIST)
            break;
    }
    if (m_iFd < 0)
    {
        m_sTemp.clear();
        return Fail("cannot create a temporary file for " + m_sDestination + ": " + Errno(error));
    }
    std::string folderPath = m_pFolder ? m_pFolder->Path() : m_ownFolder.Path();
    // Only reported through TempName(); the file operations use m_iDirFd and m_sTemp.
    m_sTempPath = folderPath + "/" + m_sTemp;
    // fchmod is not subject to the umask, so an explicit mode is set exactly; with -1 the openat
    // mode 0666 less the umask stays.
    if (m_options.m_iMode >= 0 && ::fchmod(m_iFd, static_cast<mode_t>(m_options.m_iMode & 07777)) != 0)
    {
        error = errno;
        // errno is saved before Abort, whose calls may change it.
        Abort();
        return Fail("cannot set the mode of " + m_sDestination + ": " + Errno(error));
    }
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t size)
{
    if (m_iFd < 0)
        return Fail("cannot write " + m_sDestination + ": not open");
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // Short writes resume where they stopped and EINTR is retried; on failure the temporary
        // file stays until Abort or the destructor.
        ssize_t n = ::write(m_iFd, bytes, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail("cannot write " + m_sDestination + ": " + Errno(errno));
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (m_iFd < 0)
        return Fail("cannot write " + m_sDestination + ": not open");
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // pwrite leaves the file offset alone, so Write continues after the last streamed byte;
        // for example, a 16-byte placeholder header can be rewritten with WriteAt(0, header, 16)
        // after the body.
        ssize_t n = ::pwrite(m_iFd, bytes, size, static_cast<off_t>(offset));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail("cannot write " + m_sDestination + ": " + Errno(errno));
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_iFd < 0)
        return Fail("cannot write " + m_sDestination + ": not open");
    int error = 0;
    // The first error of fsync or close is kept, and the rename happens only when both succeeded,
    // so an unflushed or failed file never replaces the destination.
    if (!m_options.m_bSkipSync && ::fsync(m_iFd) != 0)
        error = errno;
    if (::close(m_iFd) != 0 && error == 0)
        error = errno;
    // Cleared before any Abort so the descriptor is not closed twice.
    m_iFd = -1;
    if (error == 0 && ::renameat(m_iDirFd, m_sTemp.c_str(), m_iDirFd, m_sBase.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        // The file is still under its temporary name here, so Abort removes it.
        Abort();
        return Fail("cannot write " + m_sDestination + ": " + Errno(error));
    }
    // After the rename the temporary name no longer exists, so its slot and names are dropped and
    // a later Abort does nothing.
    UnregisterTempFile(m_iSlot);
    m_iSlot = -1;
    m_sTemp.clear();
    m_sTempPath.clear();
    // The rename itself reaches the disk with the folder.
    if (!m_options.m_bSkipSync)
        ::fsync(m_iDirFd);
    m_ownFolder.Close();
    return true;
}

void AtomicFile::Abort()
{
    if (m_iFd >= 0)
    {
        ::close(m_iFd);
        m_iFd = -1;
    }
    // Failure to remove is ignored; Abort has no way to report it.
    if (!m_sTemp.empty())
    {
        ::unlinkat(m_iDirFd, m_sTemp.c_str(), 0);
        m_sTemp.clear();
        m_sTempPath.clear();
    }
    UnregisterTempFile(m_iSlot);
    m_iSlot = -1;
    m_ownFolder.Close();
}

} // namespace platform
