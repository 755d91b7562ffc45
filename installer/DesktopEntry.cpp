/*
 * Builds and maintains freedesktop menu entries for installed files. MakeDesktopEntry maps the
 * file's Windows destination to a host path, derives the entry's file name with
 * DesktopEntryFileName and its text with DesktopEntryText, then writes it with WriteDesktopEntry.
 * Journals are told the entry's full path and whether it was made. RemoveDesktopEntry deletes an
 * entry by its host path. Output folders are always absolute host paths beginning with "/".
 */
#include "installer/DesktopEntry.h"

#include "installer/InstallSession.h"
#include "installer/Texts.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <cstdlib>

namespace installer {

namespace {

// A value of the "string" type: backslashes doubled (the one escape a path
// or a name can need; they hold no control characters).
std::string StringValue(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // A path "C:\a" becomes "C:\\a"; every other character passes unchanged.
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// One argument of Exec: quoted, with the characters a quoted argument
// reserves escaped, and "%" doubled (field codes start with it).
std::string ExecArgument(const std::string& argument)
{
    std::string out = "\"";
    for (char c : argument)
    {
        // For the argument say "hi" 50% the result is "say \"hi\" 50%%", with the outer quotes
        // added.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

bool IsProgram(const std::string& path)
{
    // The extension counts only when the last dot follows the last slash, so "/opt/a.b/run" has
    // none. "/x/Setup.EXE" is a program, because A–Z are folded to lower case by adding 32.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return extension == "exe" || extension == "scr" || extension == "com" || extension == "bat";
}

} // namespace

std::string DefaultDesktopEntriesFolder()
{
    // XDG_DATA_HOME is used only when it is set and absolute. A relative or empty value falls back
    // to HOME, which must also be absolute.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome && dataHome[0] == '/')
        base = dataHome;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return "";
    return base + "/" + Text(kApplicationsFolder);
}

std::string DesktopEntryFileName(const std::string& productName, const std::string& linkName)
{
    // "My App!" becomes "My_App_". Each byte of a multi-byte character becomes its own "_".
    auto clean = [](const std::string& name) {
        std::string out;
        for (char c : name)
        {
            bool keep =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            out += keep ? c : '_';
        }
        return out;
    };
    return FormatText(Text(kDesktopFileFormat), clean(productName).c_str(), clean(linkName).c_str());
}

std::string DesktopEntryText(const std::string& name, const std::string& comment,
                             const std::string& hostTarget)
{
    std::string exec = ExecArgument(hostTarget);
    // The opener and its space stay outside ExecArgument's quoting.
    if (!IsProgram(hostTarget))
        exec = std::string(Text(kDesktopOpener)) + " " + exec;
    size_t slash = hostTarget.rfind('/');
    // The target's parent folder is the working folder: "/usr/x.exe" gives "/usr". A target in the
    // root, or one with no slash, gives "/".
    std::string folder = slash == std::string::npos || slash == 0 ? "/" : hostTarget.substr(0, slash);
    std::string icon = IsProgram(hostTarget) ? Text(kProgramIcon) : Text(kDocumentIcon);
    // Exec is escaped twice: ExecArgument doubles the backslashes inside the quoted argument, and
    // StringValue doubles them again for the string type.
    return FormatText(Text(kDesktopEntryFormat), StringValue(platform::Windows1252ToUtf8(name)).c_str(),
                      StringValue(platform::Windows1252ToUtf8(comment)).c_str(), StringValue(exec).c_str(),
                      StringValue(folder).c_str(), icon.c_str());
}

bool WriteDesktopEntry(const std::string& folder, const std::string& fileName, const std::string& text,
                       std::string& error)
{
    // An empty or relative folder is refused, and the folder itself is returned as the reason.
    if (folder.empty() || folder[0] != '/')
    {
        error = folder;
        return false;
    }
    // Each folder on the way, made when missing and checked when there.
    platform::OutputFolder out;
    // The search starts at index 1 so the root is skipped. "/home/u/apps" opens "/home", then
    // "/home/u", then the whole path, which stays open in out for the file.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1))
    {
        std::string part = at == std::string::npos ? folder : folder.substr(0, at);
        if (!out.Open(part, {}, true))
        {
            error = out.Error();
            return false;
        }
        if (at == std::string::npos)
            break;
    }
    // The entry is built in out's folder. A failure in Open, Write or Commit returns that step's
    // error, and the entry is left unpublished.
    platform::AtomicFile file(out, fileName);
    if (!file.Open() || !file.Write(text.data(), text.size()) || !file.Commit())
    {
        error = file.Error();
        return false;
    }
    return true;
}

bool RemoveDesktopEntry(const std::string& hostPath, std::string& error)
{
    size_t slash = hostPath.rfind('/');
    // A path with no folder part, or one directly under "/", is refused with the path as the
    // reason.
    if (slash == std::string::npos || slash == 0)
    {
        error = hostPath;
        return false;
    }
    platform::OutputFolder folder;
    // The false argument opens the folder without making it, so a missing folder is treated as
    // success.
    if (!folder.Open(hostPath.substr(0, slash), {}, false))
    {
        // No folder: no entry either.
        return true;
    }
    if (!folder.Remove(hostPath.substr(slash + 1)))
    {
        error = folder.Error();
        return false;
    }
    return true;
}

void InstallSession::MakeDesktopEntry(const std::string& linkName, const std::string& destination,
                                      const std::string& target)
{
    std::string host;
    platform::DWORD error = 0;
    // The journal path is built from the same folder and file name that WriteDesktopEntry uses.
    std::string fileName = DesktopEntryFileName(m_plan.productFolder, linkName);
    std::string path = m_options.desktopEntriesFolder + "/" + fileName;
    std::string reason;
    // Evaluation short-circuits. If the path cannot be mapped, nothing is written and made stays
    // false, yet the journal is still told. The target name doubles as the entry's comment.
    bool made = platform::MapWindowsPath(destination.c_str(), platform::PathUse::Read, host, error) &&
                WriteDesktopEntry(m_options.desktopEntriesFolder, fileName,
                                  DesktopEntryText(linkName, target, host), reason);
    Tell([&](InstallJournal& j) { j.DesktopEntryMade(path, made); });
}

} // namespace installer
