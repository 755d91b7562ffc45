// Showing, moving and sizing windows, and their coordinates.

#include <algorithm>

#include "platform/User.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

// ---- Showing, moving, sizing ----

BOOL ShowWindow(HWND hwnd, int cmd)
{
    // Everything the messages below need is gathered under the lock. Every message is sent after
    // the scope ends, so window procedures run with no lock held.
    bool wasVisible, isTop, activate = false, deactivate = false, minimize = false, restore = false;
    HWND top;
    {
        LockedWindow w(hwnd);
        if (!w)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        isTop = !w->parent;
        top = TopLevelOfLocked(hwnd);
        switch (cmd)
        {
        case SW_HIDE:
            w->style &= ~WS_VISIBLE;
            // Hiding the active window hands activation to another top-level window once the lock
            // is released.
            deactivate = Focus().active == hwnd;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            w->style |= WS_VISIBLE;
            // Minimizing keeps WS_VISIBLE set. WM_SIZE with SIZE_MINIMIZED goes out only on the
            // step into the minimized state.
            minimize = !w->minimized;
            w->minimized = true;
            deactivate = Focus().active == hwnd;
            break;
        // Every other command, SW_MAXIMIZE included, shows and restores the window. Only a
        // top-level window is activated, and not for SW_SHOWNA or SW_SHOWNOACTIVATE.
        default:
            w->style |= WS_VISIBLE;
            restore = w->minimized;
            w->minimized = false;
            activate = isTop && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE;
            break;
        }
    }
    // Minimizing counts as visible here, so WM_SHOWWINDOW is sent only when a shown window is
    // hidden or a hidden one is shown.
    bool nowVisible = cmd != SW_HIDE;
    if (nowVisible != wasVisible)
        SendMessageA(hwnd, WM_SHOWWINDOW, nowVisible ? TRUE : FALSE, 0);
    if (nowVisible && !wasVisible)
        InvalidateRect(hwnd, nullptr, TRUE);
    if (minimize)
        SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if (restore)
    {
        RECT c;
        GetClientRect(hwnd, &c);
        // The restored client size is packed with the width in the low word and the height in the
        // high word.
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    }
    if (cmd == SW_MAXIMIZE && isTop)
    {
        // A top-level window fills the screen (its procedure may keep it smaller:
        // it sees the new size in WM_SIZE).
        SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Deactivation runs before activation, and a single command sets at most one of them.
    if (deactivate)
        ActivateAnotherTopLevel(hwnd);
    if (activate)
        SetActiveWindow(hwnd);
    NotifyPresenter(top);
    // Reports the visibility before the call, not the result.
    return wasVisible ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    {
        LockedWindow w(hwnd);
        if (!w)
            return FALSE;
        // The kept position and size are filled in first so WM_WINDOWPOSCHANGING sees the full
        // target. The procedure may edit wp, since the values used below are read back from it.
        if (flags & SWP_NOMOVE)
        {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE)
        {
            wp.cx = w->rect.right - w->rect.left;
            wp.cy = w->rect.bottom - w->rect.top;
        }
    }
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    bool moved = false, sized = false, clientSized = false;
    POINT origin{};
    RECT client{};
    HWND top;
    {
        // Locked afresh after the message; if the window was destroyed meanwhile, the call fails
        // with FALSE.
        LockedWindow w(hwnd);
        if (!w)
            return FALSE;
        RECT oldClient = w->surface->client;
        // Sizes are clamped rather than refused: a width of -5 becomes 0.
        wp.cx = std::clamp(wp.cx, 0, kMaxSurfaceSide);
        wp.cy = std::clamp(wp.cy, 0, kMaxSurfaceSide);
        RECT r{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        moved = r.left != w->rect.left || r.top != w->rect.top;
        sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
        w->rect = r;
        if (sized || (flags & SWP_FRAMECHANGED))
            SyncSurfaceLocked(*w);
        // Sibling lists run front to back, with index 0 in front, which is how WindowFromPoint and
        // the clipping code read them. The window is erased first so it appears only once.
        if (!(flags & SWP_NOZORDER))
        {
            std::vector<HWND>& siblings =
                w->parent ? FindWindowLocked(w->parent)->children : TopLevelWindows();
            std::erase(siblings, hwnd);
            if (insertAfter == HWND_BOTTOM)
                siblings.push_back(hwnd);
            else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
                siblings.insert(siblings.begin(), hwnd);
            else
            {
                auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
                // An insertAfter that is not among the siblings puts the window in front, as
                // HWND_TOP does.
                siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, hwnd);
            }
        }
        origin = ClientOriginInParent(*w);
        client = w->surface->client;
        // A new frame (a menu bar set, a style changed) resizes the client
        // area without resizing the window.
        clientSized = (client.right - client.left) != (oldClient.right - oldClient.left) ||
                      (client.bottom - client.top) != (oldClient.bottom - oldClient.top);
        top = TopLevelOfLocked(hwnd);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    // After a size or frame change, the frame is repainted and the window invalidated with erase.
    // This follows any show or hide above.
    if (sized || (flags & SWP_FRAMECHANGED))
    {
        PaintNonClient(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (moved)
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    if (sized || clientSized)
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                static_cast<WORD>(client.bottom - client.top)));
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // Only the top-level window itself is activated, and only while it is visible.
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW) && top == hwnd && IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    NotifyPresenter(top);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // A null insertAfter is never read because of SWP_NOZORDER; repaint FALSE adds SWP_NOREDRAW.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    // Without SWP_NOACTIVATE, a visible top-level window is also made active.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    LockedWindow w(hwnd);
    if (!w || !rect)
        return FALSE;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    // Computed from the style and menu rather than read from the surface, and only a non-child
    // window's menu takes room. A frame larger than the window gives a width or height of 0, not a
    // negative one.
    RECT c = ClientInWindow(w->style, w->exStyle, w->menu && !(w->style & WS_CHILD), width, height);
    *rect = RECT{0, 0, std::max<LONG>(0, c.right - c.left), std::max<LONG>(0, c.bottom - c.top)};
    return TRUE;
}

namespace {
// The window's top-left corner in screen coordinates: its top-level window's
// corner plus its offset in that window's buffer.
bool ScreenOriginLocked(HWND hwnd, POINT* pt)
{
    HWND top;
    POINT offset;
    // OffsetInTopLevel yields the top-level handle and this window's offset inside that window.
    if (!OffsetInTopLevel(hwnd, &top, &offset))
        return false;
    auto t = FindWindowLocked(top);
    *pt = POINT{t->rect.left + offset.x, t->rect.top + offset.y};
    return true;
}
} // namespace

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    LockedWindow w(hwnd);
    POINT at;
    if (!w || !rect || !ScreenOriginLocked(hwnd, &at))
        return FALSE;
    *rect = RECT{at.x, at.y, at.x + (w->rect.right - w->rect.left), at.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    LockedWindow w(hwnd);
    POINT at;
    if (!w || !pt || !ScreenOriginLocked(hwnd, &at))
        return FALSE;
    // The client area's offset within the window is added on top of the window's screen corner;
    // ScreenToClient subtracts the same sum.
    pt->x += at.x + w->surface->client.left;
    pt->y += at.y + w->surface->client.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    LockedWindow w(hwnd);
    POINT at;
    if (!w || !pt || !ScreenOriginLocked(hwnd, &at))
        return FALSE;
    pt->x -= at.x + w->surface->client.left;
    pt->y -= at.y + w->surface->client.top;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    // A null handle stands for the screen, with origin (0, 0); a handle that ClientToScreen
    // rejects also stays at (0, 0).
    POINT a{0, 0}, b{0, 0};
    if (from)
        ClientToScreen(from, &a);
    if (to)
        ClientToScreen(to, &b);
    for (UINT i = 0; points && i < count; ++i)
    {
        // Each point moves by the difference of the two client origins. Going from a client at
        // (100, 50) to one at (30, 20) adds (70, 30).
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    // The same offset is returned with x in the low word and y in the high word.
    return MAKELPARAM(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

HWND WindowFromPoint(POINT pt)
{
    std::lock_guard lock(UserLock());
    // Top-level windows are tried front to back, so the first visible, unminimized one that
    // contains the point wins.
    for (HWND t : TopLevelWindows())
    {
        auto w = FindWindowLocked(t);
        if (!w || !(w->style & WS_VISIBLE) || w->minimized)
            continue;
        if (pt.x < w->rect.left || pt.x >= w->rect.right || pt.y < w->rect.top || pt.y >= w->rect.bottom)
            continue;
        // Descend into the topmost visible child under the point.
        POINT local{pt.x - w->rect.left, pt.y - w->rect.top};
        for (;;)
        {
            RECT c = w->surface->client;
            // A point in the frame, outside the client area, belongs to the current window itself.
            if (local.x < c.left || local.x >= c.right || local.y < c.top || local.y >= c.bottom)
                return w->handle;
            POINT inClient{local.x - c.left, local.y - c.top};
            std::shared_ptr<Window> hit;
            // Child rectangles are relative to the parent's client area. The first child in list
            // order, which is the one most in front, takes the point.
            for (HWND ch : w->children)
            {
                auto cw = FindWindowLocked(ch);
                if (cw && (cw->style & WS_VISIBLE) && inClient.x >= cw->rect.left &&
                    inClient.x < cw->rect.right && inClient.y >= cw->rect.top && inClient.y < cw->rect.bottom)
                {
                    hit = cw;
                    break;
                }
            }
            if (!hit)
                return w->handle;
            local = POINT{inClient.x - hit->rect.left, inClient.y - hit->rect.top};
            w = hit;
        }
    }
    return nullptr;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // Frame thicknesses are read off a 1000-pixel square window. A client of {3, 25, 997, 997}
    // moves left by 3 and top by 25, and grows right and bottom by 3.
    constexpr int kProbe = 1000;
    RECT c = ClientInWindow(style, exStyle, menu != FALSE, kProbe, kProbe);
    rect->left -= c.left;
    rect->top -= c.top;
    rect->right += kProbe - c.right;
    rect->bottom += kProbe - c.bottom;
    return TRUE;
}

} // namespace platform
