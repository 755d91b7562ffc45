#pragma once
// The per-window state of a system control, made on first use and kept with
// the window. Control procedures run on the window's own thread only, so the
// state itself needs no lock.

#include <memory>

#include "platform/detail/WindowObject.h"

namespace platform::detail {

template <typename T>
std::shared_ptr<T> ControlState(HWND hwnd)
{
    std::lock_guard lock(UserLock());
    auto w = FindWindowLocked(hwnd);
    if (!w)
        return std::make_shared<T>(); // a destroyed window: a scratch state
    if (!w->control)
        w->control = std::make_shared<T>();
    return std::static_pointer_cast<T>(w->control);
}

// Repaints a control at once (its own thread).
inline void Repaint(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

// Sends WM_COMMAND with a notification code to the control's parent.
inline void Notify(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// The font a control draws with: the one set by WM_SETFONT, else the GUI font.
inline HFONT ControlFont(HWND hwnd)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

} // namespace platform::detail
