/*
 * Maps Windows drive letters to host folders: C: to a drive_c folder inside a prefix, Z: to the
 * host root, with no other drive. The prefix comes from a value the program sets, else from the
 * environment, else from the home folder. g_prefixMutex guards both the program prefix and the set
 * of prefixes already laid out, and it is held only for short reads and writes. g_prepareMutex
 * serialises the layout of drive C:, which creates the standard folders through MapWindowsPath and
 * so can re-enter DriveRoot on the same thread. The disk-space and drive-mask queries build on the
 * same mapping.
 */
#include "platform/Drives.h"

#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_prefixMutex;
std::string g_programPrefix;      // SetDrivePrefix
std::set<std::string> g_prepared; // prefixes whose drive C: was laid out
// Held while a drive is laid out, so that other threads wait for it; the
// thread laying it out comes back in through the path layer.
std::recursive_mutex g_prepareMutex;

// The standard folders of drive C:, Windows XP's names. "%USER%" stands for
// the user's profile folder.
const char* const kStandardFolders[] = {
    "Program Files",
    "Program Files/Common Files",
    "WINDOWS",
    "WINDOWS/system32",
    "WINDOWS/Fonts",
    "Documents and Settings",
    "Documents and Settings/All Users",
    "Documents and Settings/All Users/Application Data",
    "Documents and Settings/All Users/Desktop",
    "Documents and Settings/All Users/Documents",
    "Documents and Settings/All Users/Start Menu",
    "Documents and Settings/All Users/Start Menu/Programs",
    "Documents and Settings/All Users/Start Menu/Programs/Startup",
    "Documents and Settings/%USER%",
    "Documents and Settings/%USER%/Application Data",
    "Documents and Settings/%USER%/Desktop",
    "Documents and Settings/%USER%/Favorites",
    "Documents and Settings/%USER%/Local Settings",
    "Documents and Settings/%USER%/Local Settings/Application Data",
    "Documents and Settings/%USER%/My Documents",
    "Documents and Settings/%USER%/My Documents/My Music",
    "Documents and Settings/%USER%/My Documents/My Pictures",
    "Documents and Settings/%USER%/Recent",
    "Documents and Settings/%USER%/Start Menu",
    "Documents and Settings/%USER%/Start Menu/Programs",
    "Documents and Settings/%USER%/Start Menu/Programs/Startup",
};

// An empty or already absolute folder is returned unchanged, so "" keeps meaning no prefix. If the
// current folder cannot be read, the relative folder is returned as given. Example: "pfx" with
// current folder /home/a gives "/home/a/pfx".
std::string Absolute(const std::string& folder)
{
    if (folder.empty() || folder[0] == '/')
        return folder;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return folder;
    std::string out = std::string(cwd) + "/" + folder;
    std::free(cwd);
    return out;
}

// $HOME is used only when it is absolute; otherwise the password entry of the effective user is
// used. "" results when neither gives an absolute folder.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
}

// mkdir -p; true when the folder exists afterwards.
bool MakeFolders(const std::string& path)
{
    struct stat st;
    // A path that already exists succeeds only if it is a folder, so a file in the way makes the
    // whole chain fail.
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t slash = path.rfind('/');
    // Parents are made first by recursion. The slash > 0 test stops at the root, so "/x" does not
    // recurse on "".
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
        return false;
    // EEXIST counts as success, so a folder made concurrently by someone else between stat and
    // mkdir does not fail the call.
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace

void SetDrivePrefix(const std::string& folder)
{
    std::lock_guard lock(g_prefixMutex);
    // The relative folder is resolved against the current folder at set time, not each time
    // DrivePrefix runs.
    g_programPrefix = Absolute(folder);
}

std::string DrivePrefix()
{
    {
        // The program prefix is copied out under the lock, and the environment is read after the
        // lock is released.
        std::lock_guard lock(g_prefixMutex);
        if (!g_programPrefix.empty())
            return g_programPrefix;
    }
    const char* env = std::getenv("QV_PREFIX");
    // Unlike XDG_DATA_HOME, QV_PREFIX may be relative; it is resolved against the current folder
    // on every call.
    if (env && *env)
        return Absolute(env);
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/quietvistas";
    std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.local/share/quietvistas";
}

std::string WindowsUserName()
{
    std::string name;
    if (struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        name = pw->pw_name;
    // Longer than 20 characters, empty, or any character outside letters, digits, '_', '-' and '.'
    // gives "User". Example: "jo smith" contains a space, so the result is "User".
    if (name.empty() || name.size() > 20)
        return "User";
    for (char c : name)
    {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.';
        if (!plain)
            return "User";
    }
    return name;
}

bool PrepareDriveC()
{
    // The prefix is read before the layout lock is taken. g_prepared is keyed by the prefix
    // string, so switching to another prefix lays that one out on its next use.
    std::string prefix = DrivePrefix();
    if (prefix.empty())
        return false;
    std::lock_guard preparing(g_prepareMutex);
    {
        std::lock_guard lock(g_prefixMutex);
        if (g_prepared.count(prefix))
            return true;
    }
    // If drive_c cannot be made, nothing is marked, so a later call tries again.
    if (!MakeFolders(prefix + "/drive_c"))
        return false;
    {
        // Marked first: the folders below are found through the drive itself.
        std::lock_guard lock(g_prefixMutex);
        g_prepared.insert(prefix);
    }
    // Each standard folder is made unless a folder of that name exists in
    // another case (the list names parents before their children).
    std::string user = WindowsUserName();
    for (const char* folder : kStandardFolders)
    {
        // Example: "Documents and Settings/%USER%/Desktop" with user "ann" becomes "C:\Documents
        // and Settings\ann\Desktop". Only the first %USER% is replaced, and no entry has more than
        // one.
        std::string path = std::string("C:\\") + folder;
        if (auto at = path.find("%USER%"); at != std::string::npos)
            path.replace(at, 6, user);
        for (char& c : path)
            c = c == '/' ? '\\' : c;
        std::string host;
        DWORD error = 0;
        // The mkdir result is not checked. One folder that cannot be made does not stop the rest,
        // and the function still returns true.
        if (MapWindowsPath(path.c_str(), PathUse::Write, host, error))
            ::mkdir(host.c_str(), 0777);
    }
    return true;
}

std::string DriveRoot(char letter)
{
    // Z: and C: are the only letters that map. Each call for C: runs PrepareDriveC, which returns
    // at once after the first successful layout.
    if (letter == 'z' || letter == 'Z')
        return "/";
    if (letter != 'c' && letter != 'C')
        return "";
    if (!PrepareDriveC())
        return "";
    return DrivePrefix() + "/drive_c";
}

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalNumberOfBytes, ULARGE_INTEGER* totalNumberOfFreeBytes)
{
    std::string host;
    DWORD error = ERROR_SUCCESS;
    // A null folder is treated as "C:\". Mapping errors are passed on unchanged as the last error.
    if (!MapWindowsPath(directoryName ? directoryName : "C:\\", PathUse::Read, host, error))
    {
        SetLastError(error);
        return FALSE;
    }
    struct statvfs vfs;
    if (::statvfs(host.c_str(), &vfs) != 0)
    {
        // ENOENT becomes ERROR_PATH_NOT_FOUND; other errno values go through ErrorFromErrno.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return FALSE;
    }
    // statvfs counts blocks in units of f_frsize, with f_bsize as a fallback when that is 0.
    // Example: f_frsize 4096 and f_bavail 1000 give 4,096,000 free bytes for the caller.
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (freeBytesAvailableToCaller)
        freeBytesAvailableToCaller->QuadPart = static_cast<uint64_t>(vfs.f_bavail) * unit;
    if (totalNumberOfBytes)
        totalNumberOfBytes->QuadPart = static_cast<uint64_t>(vfs.f_blocks) * unit;
    if (totalNumberOfFreeBytes)
        totalNumberOfFreeBytes->QuadPart = static_cast<uint64_t>(vfs.f_bfree) * unit;
    // The last error is cleared on success as well, so callers never see a stale code.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD GetLogicalDrives()
{
    // Drive 'A'+n is bit n. C: is bit 2 (4) and Z: is bit 25 (0x2000000), so the mask is
    // 0x2000004.
    return (1u << ('C' - 'A')) | (1u << ('Z' - 'A'));
}

} // namespace platform
