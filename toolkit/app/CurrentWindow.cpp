/*
 * Routes each call to whichever window manager is current at the moment of the call, looking it up
 * anew every time; with no manager each call answers 0 or null without doing anything. Printing,
 * font, clearing and background mode go through the drawing helpers' current-window forms.
 */
#include "toolkit/app/CurrentWindow.h"

#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/RegistryEntry.h"
#include "toolkit/windows/WindowManager.h"

#include <string>

namespace toolkit {

int CurrentWindow::Print(const char* text)
{
    WindowManager* manager = WindowManager::Current();
    return manager ? PrintCurrent(*manager, text) : 0;
}

int CurrentWindow::PrintLine(const char* text)
{
    WindowManager* manager = WindowManager::Current();
    if (!manager)
        return 0;
    // One print, so that lines printed from several threads never interleave.
    const std::string line = std::string(text ? text : "") + "\n";
    return PrintCurrent(*manager, line.c_str());
}

int CurrentWindow::SetFont(const char* specification)
{
    WindowManager* manager = WindowManager::Current();
    return manager ? SetFontCurrent(*manager, specification) : 0;
}

int CurrentWindow::Clear(int colour, int colour2)
{
    WindowManager* manager = WindowManager::Current();
    return manager ? ClearCurrent(*manager, colour, colour2) : 0;
}

int CurrentWindow::SetTextBackgroundMode(int opaque)
{
    WindowManager* manager = WindowManager::Current();
    return manager ? SetTextBackgroundModeCurrent(*manager, opaque) : 0;
}

platform::HWND CurrentWindow::FirstWindowHandle()
{
    WindowManager* manager = WindowManager::Current();
    // First() can be null when nothing is registered, and the entry must also be alive, so a
    // destroyed window's stale handle is never returned.
    const RegistryEntry* first = manager ? manager->Registry().First() : nullptr;
    return first && first->IsAlive() ? first->m_hWnd : nullptr;
}

} // namespace toolkit
