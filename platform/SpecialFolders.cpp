/*
 * Answers the SHGetFolderPathA calls by mapping CSIDL values to fixed Windows-style paths on drive
 * C, with the user's profile name substituted in. When CSIDL_FLAG_CREATE is set, it also creates
 * the folder through the host's directory calls. FolderPath looks up and expands a table entry,
 * and MakeFolder creates each missing level. SHGetSpecialFolderPathA turns its create argument
 * into that flag and reduces the HRESULT to a BOOL.
 */
#include "platform/SpecialFolders.h"

#include "platform/Drives.h"
#include "platform/Files.h"
#include "platform/WindowsPath.h"

#include <cstring>
#include <string>

namespace platform {

namespace {

struct Folder
{
    int csidl;
    const char* path; // "%USER%" stands for the user's profile folder name
};

// A CSIDL not listed here makes SHGetFolderPathA return E_INVALIDARG. CSIDL_DESKTOP and
// CSIDL_DESKTOPDIRECTORY share one path.
constexpr Folder kFolders[] = {
    {CSIDL_DESKTOP, "C:\\Documents and Settings\\%USER%\\Desktop"},
    {CSIDL_PROGRAMS, "C:\\Documents and Settings\\%USER%\\Start Menu\\Programs"},
    {CSIDL_PERSONAL, "C:\\Documents and Settings\\%USER%\\My Documents"},
    {CSIDL_FAVORITES, "C:\\Documents and Settings\\%USER%\\Favorites"},
    {CSIDL_STARTUP, "C:\\Documents and Settings\\%USER%\\Start Menu\\Programs\\Startup"},
    {CSIDL_RECENT, "C:\\Documents and Settings\\%USER%\\Recent"},
    {CSIDL_STARTMENU, "C:\\Documents and Settings\\%USER%\\Start Menu"},
    {CSIDL_MYMUSIC, "C:\\Documents and Settings\\%USER%\\My Documents\\My Music"},
    {CSIDL_DESKTOPDIRECTORY, "C:\\Documents and Settings\\%USER%\\Desktop"},
    {CSIDL_FONTS, "C:\\WINDOWS\\Fonts"},
    {CSIDL_COMMON_STARTMENU, "C:\\Documents and Settings\\All Users\\Start Menu"},
    {CSIDL_COMMON_PROGRAMS, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
    {CSIDL_COMMON_STARTUP, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Startup"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, "C:\\Documents and Settings\\All Users\\Desktop"},
    {CSIDL_APPDATA, "C:\\Documents and Settings\\%USER%\\Application Data"},
    {CSIDL_LOCAL_APPDATA, "C:\\Documents and Settings\\%USER%\\Local Settings\\Application Data"},
    {CSIDL_COMMON_APPDATA, "C:\\Documents and Settings\\All Users\\Application Data"},
    {CSIDL_WINDOWS, "C:\\WINDOWS"},
    {CSIDL_SYSTEM, "C:\\WINDOWS\\system32"},
    {CSIDL_PROGRAM_FILES, "C:\\Program Files"},
    {CSIDL_MYPICTURES, "C:\\Documents and Settings\\%USER%\\My Documents\\My Pictures"},
    {CSIDL_PROFILE, "C:\\Documents and Settings\\%USER%"},
    {CSIDL_PROGRAM_FILES_COMMON, "C:\\Program Files\\Common Files"},
    {CSIDL_COMMON_DOCUMENTS, "C:\\Documents and Settings\\All Users\\Documents"},
};

// The folder's path, or "" for a CSIDL not in the table.
std::string FolderPath(int csidl)
{
    for (const auto& folder : kFolders)
        if (folder.csidl == csidl)
        {
            std::string path = folder.path;
            // Only the first %USER% is replaced, and no entry holds more than one.
            if (auto at = path.find("%USER%"); at != std::string::npos)
                path.replace(at, 6, WindowsUserName());
            return path;
        }
    return "";
}

// Makes the folder and its missing parents; the host error or 0.
DWORD MakeFolder(const std::string& path)
{
    PrepareDriveC();
    // Searching from index 3 skips the separator after "C:", so the first prefix created is
    // "C:\\Documents and Settings", then each deeper level. Failures here are ignored; only the
    // final CreateDirectoryA decides the result.
    for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    // A folder that already exists counts as success.
    if (CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    return GetLastError();
}

} // namespace

HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path)
{
    if (!path)
        return E_INVALIDARG;
    // Cleared first, so every failure after this leaves an empty string.
    path[0] = '\0';
    // The flag bit is removed before the lookup, so CSIDL_PROGRAMS | CSIDL_FLAG_CREATE still finds
    // the Programs entry.
    std::string folder = FolderPath(csidl & ~CSIDL_FLAG_CREATE);
    // A path of MAX_PATH characters or more would not fit in a MAX_PATH buffer together with its
    // NUL.
    if (folder.empty() || folder.size() >= MAX_PATH)
        return E_INVALIDARG;
    if (csidl & CSIDL_FLAG_CREATE)
        if (DWORD error = MakeFolder(folder))
            return HRESULT_FROM_WIN32(error);
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return S_OK;
}

BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create)
{
    // The create argument becomes CSIDL_FLAG_CREATE. Any failing HRESULT, including E_INVALIDARG
    // for an unknown CSIDL, becomes FALSE.
    return SUCCEEDED(SHGetFolderPathA(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path))
               ? TRUE
               : FALSE;
}

} // namespace platform
