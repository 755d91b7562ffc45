// Keyboard focus, activation and mouse capture.

#include "platform/User.h"
#include <utility>
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace detail {
// Created on first call and shared by every function below; each reads or changes it only while
// holding UserLock.
FocusState& Focus()
{
    static auto* state = new FocusState; // never destroyed
    return *state;
}
} // namespace detail

HWND SetFocus(HWND hwnd)
{
    HWND top = nullptr;
    bool activate = false;
    {
        std::lock_guard lock(UserLock());
        if (hwnd)
        {
            // The lock is held only while checking, then released, because SetActiveWindow sends
            // messages; a disabled or unknown window gets no focus and null is returned.
            auto w = FindWindowLocked(hwnd);
            if (!w || (w->style & WS_DISABLED))
                return nullptr;
            top = TopLevelOfLocked(hwnd);
            activate = Focus().active != top;
        }
    }
    // Focusing a window of an inactive top-level window activates it first.
    if (activate)
        SetActiveWindow(top);
    HWND old;
    {
        std::lock_guard lock(UserLock());
        // Checked again because hwnd may have been destroyed while the lock was released around
        // SetActiveWindow.
        if (hwnd && !FindWindowLocked(hwnd))
            return nullptr;
        old = Focus().focus;
        if (old == hwnd)
            return old;
        Focus().focus = hwnd;
    }
    // Messages are sent after the lock is released, so handlers can call back into these
    // functions.
    if (old)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // A WM_KILLFOCUS handler may have moved focus elsewhere; WM_SETFOCUS goes out only if hwnd
    // still holds it.
    if (hwnd && GetFocus() == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    std::lock_guard lock(UserLock());
    return Focus().focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old;
    {
        std::lock_guard lock(UserLock());
        if (hwnd)
        {
            // A child window stands for its top-level window; null is returned when none is found.
            hwnd = TopLevelOfLocked(hwnd);
            if (!hwnd)
                return nullptr;
        }
        old = Focus().active;
        if (old == hwnd)
            return old;
        Focus().active = hwnd;
        if (hwnd)
        {
            auto& tops = TopLevelWindows();
            // Erasing before inserting keeps the window listed once, at the front.
            std::erase(tops, hwnd);
            tops.insert(tops.begin(), hwnd);
        }
        // Focus inside the old window goes with it.
        if (old && Focus().focus && TopLevelOfLocked(Focus().focus) == old)
            Focus().focus = nullptr;
        NotifyPresenter(hwnd);
    }
    if (old && IsWindow(old))
    {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
        // WM_ACTIVATEAPP FALSE is sent only when nothing becomes active, and TRUE below only when
        // nothing was active before.
        if (!hwnd)
            SendMessageA(old, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (hwnd)
    {
        if (!old)
            SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
        SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow()
{
    std::lock_guard lock(UserLock());
    return Focus().active;
}

// Foreground and active window are the same state here.
BOOL SetForegroundWindow(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

HWND SetCapture(HWND hwnd)
{
    std::lock_guard lock(UserLock());
    if (hwnd && !FindWindowLocked(hwnd))
        return nullptr;
    // Unlike ReleaseCapture, the previous holder gets no WM_CAPTURECHANGED.
    return std::exchange(Focus().capture, hwnd);
}

HWND GetCapture()
{
    std::lock_guard lock(UserLock());
    return Focus().capture;
}

// Always returns TRUE, even when no window held the capture.
BOOL ReleaseCapture()
{
    HWND old;
    {
        std::lock_guard lock(UserLock());
        old = std::exchange(Focus().capture, nullptr);
    }
    if (old)
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

} // namespace platform
