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
    LockedWindow w(hwnd);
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

// The control's window style.
inline DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

// The font a control draws with: the one set by WM_SETFONT, else the GUI font.
inline HFONT ControlFont(HWND hwnd)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Space between a text control's edge and its text.
constexpr int kTextMargin = 2;

// Painting an edit or a list box: BeginTextPaint selects the control font
// and the window colours, lets the parent choose its own (`colourMessage`,
// WM_CTLCOLOREDIT or WM_CTLCOLORLISTBOX), fills the client area with the
// brush it answers and leaves text backgrounds transparent. False when there
// is nothing to paint. (SystemControls.cpp)
struct TextPaint
{
    PAINTSTRUCT ps{};
    HDC dc = nullptr;
    RECT client{};
    HGDIOBJ oldFont = nullptr;
};

bool BeginTextPaint(HWND hwnd, UINT colourMessage, TextPaint* p);
void EndTextPaint(HWND hwnd, TextPaint* p);

} // namespace platform::detail
