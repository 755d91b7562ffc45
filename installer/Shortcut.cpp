/*
 * Makes a Windows shortcut file through the shell's COM link object: the ANSI link interface takes
 * the target and description, then the link's file interface saves it to the path once that path
 * is converted to UTF-16.
 */
#include "installer/Shortcut.h"

#include "platform/CodePage.h"
#include "platform/ShellLink.h"
#include "platform/WindowsPath.h"

namespace installer {

bool MakeShortcut(const std::string& linkPath, const std::string& targetPath, const std::string& description)
{
    using namespace platform;
    // Initialised again for every shortcut; the thread keeps it.
    CoInitialize(nullptr);
    IShellLinkA* link = nullptr;
    // A null link is checked as well as the result, so a call that reports success without giving
    // an object still returns false.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))) ||
        !link)
        return false;
    link->SetPath(targetPath.c_str());
    link->SetDescription(description.c_str());
    bool saved = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file)
    {
        WCHAR wide[MAX_PATH + 1] = {};
        // The limit leaves room for the terminator; a path whose wide form is too long converts to
        // 0, so nothing is saved.
        if (MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH) > 0)
            saved = SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

} // namespace installer
