/*
 * Carries out ShellExecuteA's default verb over the host file system. Execute checks the verb and
 * the working directory, then FindFile turns the Windows name into a host path through
 * MapWindowsPath. The kind of file found picks the route. An executable regular file on drive C is
 * started with StartProcess, its arguments converted from Windows-1252 to UTF-8. Folders and other
 * files go to xdg-open through OpenWithDesktop, and an editor name with no installed file opens
 * its first parameter instead. Each route yields an int that Answer turns into the returned
 * handle.
 */
#include "platform/ShellExecute.h"

#include "platform/CodePage.h"
#include "platform/Drives.h"
#include "platform/Process.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <cerrno>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// What ShellExecuteA answers when it started something (any value above 32).
constexpr int kStarted = 42;

HINSTANCE Answer(int code)
{
    // The code travels as the handle's pointer value: kStarted becomes a handle whose value is 42.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code));
}

bool HasDrive(const std::string& path)
{
    // Only the second character is checked, so "c:" and "C:x" count while "\\server\\share" does
    // not.
    return path.size() >= 2 && path[1] == ':';
}

std::string BaseName(const std::string& path)
{
    // Either separator kind ends the folder part: "C:\\A\\b.exe" gives "b.exe", and a name without
    // one comes back whole.
    std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool HasProgramExtension(const std::string& name)
{
    // The last dot decides, compared in any letter case: "a.tar.EXE" counts, a bare "exe" does
    // not.
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const char* ext = name.c_str() + dot + 1;
    return ::strcasecmp(ext, "exe") == 0 || ::strcasecmp(ext, "scr") == 0 || ::strcasecmp(ext, "com") == 0 ||
           ::strcasecmp(ext, "bat") == 0;
}

bool IsDocumentEditor(const std::string& name)
{
    // Matches a bare base name, with or without ".exe", in any letter case.
    for (const char* editor : {"write.exe", "wordpad.exe", "notepad.exe", "write", "wordpad", "notepad"})
        if (::strcasecmp(name.c_str(), editor) == 0)
            return true;
    return false;
}

// The host path of an existing file named as ShellExecuteA names it: with a
// drive, or relative to the working directory and the Windows folders.
bool FindFile(const std::string& name, const std::string& directory, std::string& host)
{
    // Candidates are tried in order, and the first one that maps and exists wins.
    std::vector<std::string> candidates;
    if (HasDrive(name))
        candidates.push_back(name);
    else
    {
        if (!directory.empty())
            candidates.push_back(directory + "\\" + name);
        candidates.push_back("C:\\WINDOWS\\system32\\" + name);
        candidates.push_back("C:\\WINDOWS\\" + name);
    }
    for (const auto& candidate : candidates)
    {
        DWORD error = 0;
        struct stat st;
        if (MapWindowsPath(candidate.c_str(), PathUse::Read, host, error) && ::stat(host.c_str(), &st) == 0)
            return true;
    }
    // host may still hold the mapping of a missing candidate; clearing it means a false answer
    // always leaves it empty.
    host.clear();
    return false;
}

int SpawnError(int error)
{
    switch (error)
    {
    case ENOENT:
        return SE_ERR_FNF;
    case EACCES:
    case EPERM:
        return SE_ERR_ACCESSDENIED;
    case ENOEXEC:
        return SE_ERR_BAD_FORMAT;
    case ENOMEM:
        return SE_ERR_OOM;
    default:
        // Any errno not listed above is reported as access denied.
        return SE_ERR_ACCESSDENIED;
    }
}

int OpenWithDesktop(const std::string& host, const std::string& workingHost)
{
    std::string opener = FindProgramOnPath("xdg-open");
    // Without xdg-open on PATH nothing can open the file, which answers as having no association.
    if (opener.empty())
        return SE_ERR_NOASSOC;
    int error = 0;
    // Only the start of xdg-open is checked; what it later does with the file is not seen here.
    if (StartProcess(opener, {"xdg-open", host}, workingHost, error) < 0)
        return SpawnError(error);
    return kStarted;
}

bool InsideDriveC(const std::string& host)
{
    std::string drive = DriveRoot('C');
    // The root must be followed by a slash, so a sibling folder whose name merely begins with the
    // root does not match; with no root for C, nothing does.
    return !drive.empty() && host.compare(0, drive.size() + 1, drive + "/") == 0;
}

int Execute(LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory)
{
    // A null or empty verb means open; the other verbs compare in any letter case.
    if (operation && *operation && ::strcasecmp(operation, "open") != 0 &&
        ::strcasecmp(operation, "edit") != 0 && ::strcasecmp(operation, "explore") != 0)
        return SE_ERR_NOASSOC;
    if (!file || !*file)
        return SE_ERR_FNF;
    std::string dir = directory ? directory : "";
    std::string workingHost;
    if (!dir.empty())
    {
        DWORD error = 0;
        struct stat st;
        // A given directory must map and exist as a folder, or the call answers path-not-found
        // before the file is looked at.
        if (!MapWindowsPath(dir.c_str(), PathUse::Read, workingHost, error) ||
            ::stat(workingHost.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return SE_ERR_PNF;
    }
    std::string params = parameters ? parameters : "";
    std::string host;
    if (!FindFile(file, dir, host))
    {
        // An editor name is a fallback only when no file of that name is found.
        if (!IsDocumentEditor(BaseName(file)))
            return SE_ERR_FNF;
        // The host's editors are not here: their document opens with the desktop's choice.
        std::vector<std::string> args = SplitCommandLine(params);
        // An editor call with no parameters has no document to open.
        if (args.empty())
            return SE_ERR_NOASSOC;
        std::string document;
        if (!FindFile(args[0], dir, document))
            return SE_ERR_FNF;
        return OpenWithDesktop(document, workingHost);
    }
    struct stat st;
    // The file is stat-ed again to learn its kind.
    if (::stat(host.c_str(), &st) != 0)
        return SE_ERR_FNF;
    if (S_ISDIR(st.st_mode))
        return OpenWithDesktop(host, workingHost);
    // A program starts only when all three hold: a regular file, inside drive C, and executable by
    // this process.
    if (S_ISREG(st.st_mode) && InsideDriveC(host) && ::access(host.c_str(), X_OK) == 0)
    {
        std::vector<std::string> args = SplitCommandLine(params);
        args.insert(args.begin(), host);
        for (auto& arg : args)
            arg = Windows1252ToUtf8(arg);
        // With no working directory the program's own folder is used: "/d/app/run.exe" runs in
        // "/d/app".
        std::string working = workingHost.empty() ? host.substr(0, host.rfind('/')) : workingHost;
        int error = 0;
        if (StartProcess(host, args, working, error) < 0)
            return SpawnError(error);
        return kStarted;
    }
    // A program-named file that could not be started this way answers bad-format instead of going
    // to xdg-open.
    if (HasProgramExtension(host))
        return SE_ERR_BAD_FORMAT;
    return OpenWithDesktop(host, workingHost);
}

} // namespace

HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCmd)
{
    return Answer(Execute(operation, file, parameters, directory));
}

} // namespace platform
