// The default handling of messages: what every window does unless its
// procedure does something else.

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {
// The answer to WM_MOUSEACTIVATE: the click activates the window and is still delivered to it.
constexpr LRESULT MA_ACTIVATE = 1;
}

// A null procedure is not called; the answer is then 0.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_NCCREATE: {
        // lParam carries the CREATESTRUCTA; its title, when given, becomes the window text, and
        // answering TRUE lets creation go on.
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName)
            StoreWindowText(hwnd, cs->lpszName);
        return TRUE;
    }
    case WM_NCHITTEST: {
        // HitTestLocked runs with UserLock held; the point arrives as signed screen coordinates in
        // lParam, and HTNOWHERE is answered if the test leaves hit unset.
        std::lock_guard lock(UserLock());
        LRESULT hit = HTNOWHERE;
        HitTestLocked(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &hit);
        return hit;
    }
    case WM_NCPAINT:
        PaintNonClient(hwnd);
        return 0;
    case WM_NCACTIVATE: {
        {
            // The window's lock is held only inside this block, so it is released before
            // PaintNonClient runs and before UserLock is taken; a window that no longer exists
            // still answers TRUE.
            LockedWindow w(hwnd);
            if (!w)
                return TRUE;
            w->active = wParam != 0;
        }
        PaintNonClient(hwnd);
        std::lock_guard lock(UserLock());
        NotifyPresenter(TopLevelOfLocked(hwnd));
        return TRUE;
    }
    case WM_ACTIVATE:
        // Any activation other than WA_INACTIVE gives the window the focus, unless it is
        // minimised.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd))
            SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_SETTEXT:
        StoreWindowText(hwnd, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyWindowText(hwnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLengthA(hwnd);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn; EndPaint runs only when BeginPaint succeeded.
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush;
        {
            LockedWindow w(hwnd);
            if (!w)
                return 0;
            // Only the class background brush is read under the window lock; the client rectangle
            // and the fill are taken after the lock is released.
            brush = w->cls->info.hbrBackground;
        }
        // Without a class brush the background is left as it is and 0 is answered.
        if (!brush)
            return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        // wParam is the DC to erase into; 1 is answered only when the fill succeeds.
        return FillRect(reinterpret_cast<HDC>(wParam), &r, brush) ? 1 : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before matching.
        switch (wParam & 0xFFF0)
        {
        case SC_CLOSE:
            // Closing goes through WM_CLOSE, so a procedure that handles WM_CLOSE decides whether
            // the window is destroyed.
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_NCLBUTTONUP:
        // Clicks on the caption buttons act when the button is released.
        if (wParam == HTCLOSE)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        else if (wParam == HTMINBUTTON)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
        return 0;
    case WM_CANCELMODE:
        // Capture is released only when this window holds it.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_SETFONT: {
        {
            LockedWindow w(hwnd);
            if (!w)
                return 0;
            w->font = reinterpret_cast<HFONT>(wParam);
        }
        // A nonzero low word of lParam invalidates the whole window with erasing.
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT: {
        LockedWindow w(hwnd);
        return w ? reinterpret_cast<LRESULT>(w->font) : 0;
    }
    // Edit and list box controls get window text on the window colour; the answered brush paints
    // their background.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // Other controls and dialogs get button-face colours; scroll bars get their own brush.
        return reinterpret_cast<LRESULT>(
            GetSysColorBrush(msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_BTNFACE));
    }
    default:
        return 0;
    }
}

} // namespace platform
