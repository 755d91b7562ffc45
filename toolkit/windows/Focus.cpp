// Focus and off-screen drawing. Each user window draws either straight to the screen
// (focus mode: active and fully visible) or into its off-screen picture (bypass mode:
// covered, dragged, inactive), which Refresh and every paint copy to the screen. The
// window system keeps the same pair of surfaces for its own drawing on the main window.
// Also the debug window that diagnostics are printed into.

#include "toolkit/windows/WindowManager.h"

#include "platform/Gdi.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/windows/Drawing.h"

#include <algorithm>
#include <vector>

namespace toolkit {

using namespace platform;

namespace {

// The start of the window system's own diagnostic lines.
constexpr const char* kPrefix = "{italic}{r}TesSys:{/}{/} ";
// How often the clip box is asked for before its last answer counts.
constexpr int kClipBoxTries = 100;
// The windows whose focus this thread is switching right now (it holds their busy
// state): a diagnostic line for one of them would wait for the thread itself.
thread_local std::vector<const UserWindow*> t_switching;

} // namespace

// Spins until the state can go from Idle to the given state, sleeping between tries. It never
// gives up and always answers true.
bool WindowManager::ClaimBusy(UserWindow& window, BusyState state)
{
    BusyState idle = BusyState::Idle;
    while (!window.m_iBusy.compare_exchange_weak(idle, state, std::memory_order_acq_rel))
    {
        // A failed compare_exchange_weak writes the state it saw into idle, so idle must be reset
        // before the next try.
        idle = BusyState::Idle;
        Sleep(kBusyPollMilliseconds);
    }
    // The window is recorded only after the claim succeeds. From then on, PrintDiagnostic drops
    // lines aimed at it on this thread.
    t_switching.push_back(&window);
    return true;
}

void WindowManager::ReleaseBusy(UserWindow& window)
{
    // Removes only the first record of this window, then marks the window idle for other threads.
    if (const auto held = std::find(t_switching.begin(), t_switching.end(), &window);
        held != t_switching.end())
        t_switching.erase(held);
    window.m_iBusy.store(BusyState::Idle, std::memory_order_release);
}

void WindowManager::KillFocus(UserWindow& window)
{
    ClaimBusy(window, BusyState::KillingFocus);
    // Pending GDI drawing is flushed, so the screen copied below holds everything drawn so far.
    GdiFlush();
    // The switch happens only for a window that is drawing to the screen and whose mode is not
    // AlwaysScreen. The screen picture is copied into the off-screen surface, so drawing continues
    // on what was last shown.
    if (!window.m_bOffScreen.load(std::memory_order_acquire) &&
        window.m_iDrawingMode.load(std::memory_order_acquire) != DrawingMode::AlwaysScreen)
    {
        if (window.m_hOffScreen && window.m_hScreen)
            BitBlt(window.m_hOffScreen, 0, 0, window.m_iClientWidth, window.m_iClientHeight, window.m_hScreen,
                   0, 0, SRCCOPY);
        window.m_hDrawingTarget.store(window.m_hOffScreen, std::memory_order_release);
        window.m_bOffScreen.store(true, std::memory_order_release);
        if (DiagnosticsWanted())
            Diagnostic(std::string(kPrefix) + "Killing Focus for Window " + window.m_sTitle + ".");
    }
    if (window.m_hWnd)
    {
        // Every live user window owned by this one loses focus too, recursively, while this window
        // is still held.
        for (RegistryEntry* entry = m_registry.First(); entry; entry = ObjectRegistry::Next(*entry))
        {
            if (entry->IsAlive() && entry->m_iKind == ObjectKind::UserWindow && entry->m_pUserWindow &&
                entry->m_pUserWindow.get() != &window && entry->m_pUserWindow->m_hOwner == window.m_hWnd)
                KillFocus(*entry->m_pUserWindow);
        }
    }
    // Refresh copies the off-screen picture back to the screen if the window is visible. The busy
    // claim is released only after that copy.
    Refresh(window);
    ReleaseBusy(window);
    GdiFlush();
}

void WindowManager::SetFocus(UserWindow& window)
{
    // A window whose caption is being dragged, or one already drawing to the screen, is left alone
    // and not claimed.
    if (window.m_bCaptionDrag.load(std::memory_order_acquire) ||
        !window.m_bOffScreen.load(std::memory_order_acquire))
        return;
    ClaimBusy(window, BusyState::SettingFocus);
    const DrawingMode mode = window.m_iDrawingMode.load(std::memory_order_acquire);
    // AlwaysScreen always draws to the screen and AlwaysOffScreen never does. Any other mode goes
    // to the screen only when IsClipped says the window is fully uncovered.
    const bool toScreen =
        mode == DrawingMode::AlwaysScreen || (mode != DrawingMode::AlwaysOffScreen && !IsClipped(window));
    // A window whose screen and off-screen surfaces are the same one never switches.
    if (toScreen && window.m_hScreen != window.m_hOffScreen)
    {
        // The off-screen picture is copied out first, so the screen shows everything drawn while
        // bypassing before drawing goes there directly.
        window.CopyOffScreenToScreen();
        window.m_hDrawingTarget.store(window.m_hScreen, std::memory_order_release);
        window.m_bOffScreen.store(false, std::memory_order_release);
        if (DiagnosticsWanted())
            Diagnostic(std::string(kPrefix) + "UW: Setting Focus for Window " + window.m_sTitle + ".");
    }
    else
    {
        if (DiagnosticsWanted())
            Diagnostic(std::string(kPrefix) + "UW: Setting Bypassing for Window {m}{italic}\"" +
                       window.m_sTitle + "\".{/}{/}");
        if (window.m_hWnd)
        {
            // Owned windows are offered focus only when this window keeps bypassing. In the branch
            // above they are not visited.
            for (RegistryEntry* entry = m_registry.First(); entry; entry = ObjectRegistry::Next(*entry))
            {
                if (entry->IsAlive() && entry->m_iKind == ObjectKind::UserWindow && entry->m_pUserWindow &&
                    entry->m_pUserWindow.get() != &window && entry->m_pUserWindow->m_hOwner == window.m_hWnd)
                    SetFocus(*entry->m_pUserWindow);
            }
        }
    }
    Refresh(window);
    ReleaseBusy(window);
}

// Asks for the clip box up to kClipBoxTries times, yielding between failures. If every try fails,
// the surface counts as not clipped. Otherwise it is clipped when the visible region is complex or
// differs from the client rectangle: with a client of 0,0,640,480 and another window covering the
// right part, a box right of 500 makes it clipped.
bool WindowManager::QueryClipped(HDC surface, const RECT& client, const char* what)
{
    RECT box{};
    int answer = ERROR;
    int tries = 0;
    while (tries < kClipBoxTries)
    {
        ++tries;
        answer = GetClipBox(surface, &box);
        if (answer != ERROR)
            break;
        SwitchToThread();
    }
    if (DiagnosticsWanted())
        Diagnostic(std::string(kPrefix) + what + std::to_string(tries) + " hh = " + std::to_string(answer) +
                   " r = " + std::to_string(box.right) + " l = " + std::to_string(box.left) +
                   " t = " + std::to_string(box.top) + " b = " + std::to_string(box.bottom));
    if (answer == ERROR)
        return false;
    return answer == COMPLEXREGION || box.left != client.left || box.top != client.top ||
           box.right != client.right || box.bottom != client.bottom;
}

bool WindowManager::IsClipped(UserWindow& window)
{
    // A window with no handle, no screen surface, or one surface serving as both never counts as
    // clipped.
    if (!window.m_hWnd || !window.m_hScreen || window.m_hScreen == window.m_hOffScreen)
        return false;
    RECT client{};
    GetClientRect(window.m_hWnd, &client);
    // A text clip narrower than the window is lifted while the screen is asked.
    const RECT& text = window.m_rcTextArea;
    const bool textClip = text.left != client.left || text.top != client.top || text.right != client.right ||
                          text.bottom != client.bottom;
    // The text-area clip is removed, so that the clip box shows what covers the window rather than
    // the window's own text clip.
    if (textClip)
        SelectClipRgn(window.m_hScreen, nullptr);
    const std::string what = "(" + std::to_string(client.right) + ") UW: i = ";
    const bool clipped = QueryClipped(window.m_hScreen, client, what.c_str());
    // The text-area clip is restored by intersecting with the text rectangle, so later drawing
    // stays inside it.
    if (textClip)
        IntersectClipRect(window.m_hScreen, text.left, text.top, text.right, text.bottom);
    return clipped;
}

void WindowManager::Refresh(UserWindow& window)
{
    // While HoldRefresh has cleared m_bVisible, refreshes are skipped and drawing collects
    // off-screen.
    if (window.m_bOffScreen.load(std::memory_order_acquire) &&
        window.m_bVisible.load(std::memory_order_acquire))
        window.CopyOffScreenToScreen();
}

void WindowManager::RefreshAll()
{
    // Only live user windows are refreshed; images and other kinds are skipped.
    for (RegistryEntry* entry = m_registry.First(); entry; entry = ObjectRegistry::Next(*entry))
    {
        if (entry->IsAlive() && entry->m_iKind == ObjectKind::UserWindow && entry->m_pUserWindow)
            Refresh(*entry->m_pUserWindow);
    }
}

int WindowManager::SetDrawingMode(int id, DrawingMode mode)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    // The mode is stored first, so that the KillFocus and SetFocus that follow read it. Killing
    // and then setting focus decides the drawing target afresh under the new mode.
    RunOnUiThread([&] {
        window->m_iDrawingMode.store(mode, std::memory_order_release);
        if (mode == DrawingMode::FollowFocus)
            Refresh(*window);
        KillFocus(*window);
        SetFocus(*window);
    });
    return 1;
}

int WindowManager::HoldRefresh(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    window->m_bVisible.store(false, std::memory_order_release);
    return 1;
}

int WindowManager::ReleaseRefresh(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    window->m_bVisible.store(true, std::memory_order_release);
    // The flag is set before the refresh, so the drawing held back appears at once.
    Refresh(*window);
    return 1;
}

int WindowManager::ForceRefresh(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    // Unlike Refresh, this copies even while refresh is held, as long as the window draws
    // off-screen.
    if (window->m_bOffScreen.load(std::memory_order_acquire))
        window->CopyOffScreenToScreen();
    return 1;
}

HDC WindowManager::DrawingContext(int id) const
{
    // Only user windows and images have a drawing target. Any other id answers null.
    RegistryEntry* entry = m_registry.Lookup(id);
    if (!entry || (entry->m_iKind != ObjectKind::UserWindow && entry->m_iKind != ObjectKind::Image) ||
        !entry->m_pUserWindow)
        return nullptr;
    return entry->m_pUserWindow->m_hDrawingTarget.load(std::memory_order_acquire);
}

void WindowManager::SetMainFocus()
{
    // The main window's user window switches first. The window system's own main surfaces follow,
    // with their own flags.
    if (UserWindow* main = MainUserWindow())
        SetFocus(*main);
    if (m_bMainCaptionDrag.load(std::memory_order_acquire) ||
        !m_bMainOffScreen.load(std::memory_order_acquire))
        return;
    // A main window that is partly covered keeps drawing off-screen.
    if (IsMainClipped())
    {
        if (DiagnosticsWanted())
            Diagnostic(std::string(kPrefix) + "Setting Bypassing for Main Window.");
        return;
    }
    if (DiagnosticsWanted())
        Diagnostic(std::string(kPrefix) + "Setting Focus for Main Window.");
    // The whole kMainOffScreenSize square is copied to the screen before drawing is retargeted.
    if (m_hMainScreen && m_hMainOffScreen)
        BitBlt(m_hMainScreen, 0, 0, kMainOffScreenSize, kMainOffScreenSize, m_hMainOffScreen, 0, 0, SRCCOPY);
    m_hMainDrawingTarget.store(m_hMainScreen, std::memory_order_release);
    m_bMainOffScreen.store(false, std::memory_order_release);
}

void WindowManager::KillMainFocus()
{
    GdiFlush();
    if (UserWindow* main = MainUserWindow())
        KillFocus(*main);
    // The exchange lets only a call that finds the main window on screen copy and retarget, so
    // repeated kills do nothing more.
    if (!m_bMainOffScreen.exchange(true, std::memory_order_acq_rel))
    {
        if (m_hMainScreen && m_hMainOffScreen)
            BitBlt(m_hMainOffScreen, 0, 0, kMainOffScreenSize, kMainOffScreenSize, m_hMainScreen, 0, 0,
                   SRCCOPY);
        m_hMainDrawingTarget.store(m_hMainOffScreen, std::memory_order_release);
        if (DiagnosticsWanted())
            Diagnostic(std::string(kPrefix) + "Killing Focus.");
    }
    GdiFlush();
}

bool WindowManager::IsMainClipped()
{
    HWND main = MainWindow();
    if (!main || !m_hMainScreen)
        return false;
    RECT client{};
    GetClientRect(main, &client);
    return QueryClipped(m_hMainScreen, client, "Clipping: i = ");
}

void WindowManager::PushKey(UserWindow& window, int code)
{
    const KeyBuffer::PushResult pushed = window.m_keyBuffer.Push(code);
    if (DiagnosticsWanted())
    {
        Diagnostic("{y}w: " + window.m_sTitle + "{/}{r}m_iKeyBufferPos was " +
                   std::to_string(pushed.m_iAdvanced));
        Diagnostic("{r}m_iKeyBufferPos is " + std::to_string(pushed.m_iPosition));
        Diagnostic("{y}There are " + std::to_string(pushed.m_iCount) + " keys in the key buffer.{/}");
    }
    // The key callback, if any, is called on the pushing thread after the key is stored.
    if (UserWindow::Callback callback = window.m_pKeyCallback.load(std::memory_order_acquire))
        callback(window.m_pKeyArgument.load(std::memory_order_acquire));
}

void WindowManager::PrintDiagnostic(UserWindow& window, const std::string& line)
{
    // A line about a focus switch of the debug window itself is dropped: its surfaces are
    // held by this thread until the switch ends.
    if (std::find(t_switching.begin(), t_switching.end(), &window) != t_switching.end() || !window.m_pEntry)
        return;
    // The line is printed into the debug window through the ordinary print operation by id.
    Print(*this, window.m_pEntry->Id(), line.c_str());
}

} // namespace toolkit
