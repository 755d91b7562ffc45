/*
 * Translates between drive-letter paths and host file-system paths. MapWindowsPath checks each
 * component with CheckName and accepts only the C: and Z: drives. It takes the host root from
 * DriveRoot and walks the components, matching each one against its folder without regard to case
 * through FindEntry until one is missing. Names are Windows-1252 on the drive side and UTF-8 on
 * the host side, and case is folded with Windows1252Upper. HostToWindowsPath goes the other way:
 * paths under DrivePrefix()/drive_c land on C: and every other absolute path on Z:.
 * GetModuleFileNameA uses it to name the running executable.
 */
#include "platform/WindowsPath.h"

#include "platform/CodePage.h"
#include "platform/Drives.h"
#include "platform/WinError.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The longest name of one path component, as on the host's file systems.
constexpr std::size_t kMaxNameLength = 255;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string Upper(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        c = static_cast<char>(Windows1252Upper(static_cast<unsigned char>(c)));
    return out;
}

// CON, NUL.txt, "com1 .log" ...: names the host keeps for its devices.
bool IsDeviceName(const std::string& name)
{
    // The base is the part before the first dot, with trailing spaces dropped. "com1 .log" gives
    // "COM1" and is a device, while "COM0" and "CONSOLE" are not.
    std::string base = Upper(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* device : kDevices)
        if (base == device)
            return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// Checks one name and trims its trailing dots and spaces; the error or 0.
DWORD CheckName(std::string& name)
{
    if (name == "..")
        return ERROR_INVALID_NAME;
    for (char c : name)
    {
        auto b = static_cast<unsigned char>(c);
        // The control-character test comes first, so a NUL byte never reaches strchr, whose search
        // would match the string's own terminator.
        if (b < 0x20 || b == 0x7F || std::strchr("<>:\"|?*", c))
            return ERROR_INVALID_NAME;
    }
    // Trailing dots and spaces are trimmed after the character checks: "a. ." becomes "a", and
    // "..." trims to nothing and is refused.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name.empty())
        return ERROR_INVALID_NAME;
    // The length is measured after trimming, in Windows-1252 bytes.
    if (name.size() > kMaxNameLength)
        return ERROR_FILENAME_EXCED_RANGE;
    if (IsDeviceName(name))
        return ERROR_INVALID_NAME;
    return 0;
}

// The entry of folder whose name equals name (1252) without regard to case:
// the exact name when it exists, else the first match in sorted order, else
// name itself in UTF-8. found says whether the entry exists.
std::string FindEntry(const std::string& folder, const std::string& name, bool& found)
{
    std::string utf8 = Windows1252ToUtf8(name);
    struct stat st;
    std::string exact = folder == "/" ? "/" + utf8 : folder + "/" + utf8;
    // Uses lstat, so a symlink counts as found under its exact name, even when its target is
    // missing.
    if (::lstat(exact.c_str(), &st) == 0)
    {
        found = true;
        return utf8;
    }
    found = false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return utf8;
    std::string wanted = Upper(name);
    std::string best;
    while (dirent* entry = ::readdir(dir))
    {
        std::string hostName = entry->d_name;
        std::string ansi;
        // Host names that do not convert to Windows-1252 can never match.
        if (!Utf8ToWindows1252(hostName, ansi) || Upper(ansi) != wanted)
            continue;
        // The smallest matching host name in byte order wins, so the choice does not depend on the
        // order readdir returns.
        if (!found || hostName < best)
            best = hostName;
        found = true;
    }
    ::closedir(dir);
    return found ? best : utf8;
}

} // namespace

bool MapWindowsPath(const char* windowsPath, PathUse use, std::string& hostPath, DWORD& error)
{
    hostPath.clear();
    if (!windowsPath || !*windowsPath)
    {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    std::string path = windowsPath;
    // The whole drive path, before any splitting, must be shorter than MAX_PATH.
    if (path.size() >= MAX_PATH)
    {
        error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    char letter = path[0];
    bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                    ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
    // A drive letter must be followed by a separator or by nothing. "C:" alone is the root, and
    // "C:foo" is refused.
    if (!hasDrive || (path.size() > 2 && !IsSeparator(path[2])))
    {
        error = ERROR_INVALID_NAME; // network, "\\?\" and relative paths
        return false;
    }
    letter = static_cast<char>(Windows1252Upper(static_cast<unsigned char>(letter)));
    std::vector<std::string> names;
    for (std::size_t at = 2; at < path.size();)
    {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::string name = path.substr(at, end - at);
        at = end + 1;
        // Empty and "." components drop out, so C:\a\\b\. gives the names a and b.
        if (name.empty() || name == ".")
            continue;
        // Every name is checked before the drive letter, so a bad name is reported even on an
        // unknown drive.
        if (DWORD bad = CheckName(name))
        {
            error = bad;
            return false;
        }
        names.push_back(name);
    }
    if (letter != 'C' && letter != 'Z')
    {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    if (letter == 'Z' && use == PathUse::Write)
    {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    std::string host = DriveRoot(letter);
    if (host.empty())
    {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    bool exists = true;
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        // Once a component is missing, the rest are not searched for but only converted. The
        // mapping still succeeds, with those names spelled as given.
        std::string entry = exists ? FindEntry(host, names[i], exists) : Windows1252ToUtf8(names[i]);
        host = host == "/" ? "/" + entry : host + "/" + entry;
        if (!exists)
            continue;
        struct stat st;
        if (::lstat(host.c_str(), &st) != 0)
        {
            exists = false;
            continue;
        }
        // For writing, a symlink at any level is refused.
        if (S_ISLNK(st.st_mode) && use == PathUse::Write)
        {
            error = ERROR_ACCESS_DENIED;
            return false;
        }
        bool last = i + 1 == names.size();
        // An intermediate symlink is followed with stat, and a missing target makes the remaining
        // components count as not existing. Any component before the last that is not a folder
        // fails the whole path.
        if (!last && S_ISLNK(st.st_mode) && ::stat(host.c_str(), &st) != 0)
            exists = false;
        else if (!last && !S_ISDIR(st.st_mode))
        {
            error = ERROR_PATH_NOT_FOUND;
            return false;
        }
    }
    // Success does not mean the path exists, and the last component may be any kind of entry.
    hostPath = host;
    error = ERROR_SUCCESS;
    return true;
}

bool HostToWindowsPath(const std::string& hostPath, std::string& windowsPath)
{
    windowsPath.clear();
    if (hostPath.empty() || hostPath[0] != '/')
        return false;
    std::string rest = hostPath;
    std::string out = "Z:";
    std::string drive = DrivePrefix().empty() ? "" : DrivePrefix() + "/drive_c";
    // Matching drive or drive + "/" keeps a sibling such as .../drive_cx on Z:. With prefix /p,
    // /p/drive_c/x/y becomes C:\x\y.
    if (!drive.empty() && (rest == drive || rest.compare(0, drive.size() + 1, drive + "/") == 0))
    {
        out = "C:";
        rest = rest.substr(drive.size());
    }
    std::size_t at = 0;
    while (at < rest.size())
    {
        // Runs of slashes count as one separator, and a trailing slash adds nothing.
        while (at < rest.size() && rest[at] == '/')
            ++at;
        std::size_t end = rest.find('/', at);
        if (end == std::string::npos)
            end = rest.size();
        if (end == at)
            break;
        std::string ansi;
        // A backslash inside a host name would read back as a separator, so such a path has no
        // drive form. The same holds for a name without a Windows-1252 form.
        if (!Utf8ToWindows1252(rest.substr(at, end - at), ansi) || ansi.find('\\') != std::string::npos)
            return false;
        out += "\\" + ansi;
        at = end;
    }
    if (out.size() == 2)
        out += "\\";
    windowsPath = out;
    return true;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size)
{
    // Only a null module, the running program, is answered. Any handle gets ERROR_INVALID_HANDLE,
    // and a missing or zero-sized buffer gets ERROR_INSUFFICIENT_BUFFER.
    if (module || !filename || size == 0)
    {
        SetLastError(module ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::vector<char> buffer(4096);
    // readlink writes no terminator, so only its count n is used.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    std::string windows;
    if (n <= 0 || !HostToWindowsPath(std::string(buffer.data(), static_cast<std::size_t>(n)), windows))
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // A buffer that is too small gets size - 1 characters and a terminator, and the return value
    // is size. C:\app.exe into 8 bytes gives C:\app. and returns 8.
    if (windows.size() >= size)
    {
        std::memcpy(filename, windows.data(), size - 1);
        filename[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(filename, windows.c_str(), windows.size() + 1);
    SetLastError(ERROR_SUCCESS);
    // On success, the returned length excludes the terminator.
    return static_cast<DWORD>(windows.size());
}

} // namespace platform
