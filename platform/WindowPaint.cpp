// Painting: update regions, BeginPaint and EndPaint, and window DCs.

#include <algorithm>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

// ---- Painting ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    std::lock_guard lock(UserLock());
    if (!hwnd)
    {
        for (auto& [raw, w] : AllWindows())
        {
            w->hasUpdate = true;
            w->erase = w->erase || erase;
            w->update = RECT{0, 0, w->surface->client.right - w->surface->client.left,
                             w->surface->client.bottom - w->surface->client.top};
            w->queue->wake.notify_all();
        }
        return TRUE;
    }
    auto w = FindWindowLocked(hwnd);
    if (!w)
        return FALSE;
    RECT all{0, 0, w->surface->client.right - w->surface->client.left,
             w->surface->client.bottom - w->surface->client.top};
    RECT r = rect ? Intersect(*rect, all) : all;
    if (IsEmpty(r))
        return TRUE;
    if (w->hasUpdate)
        w->update = RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                         std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
    else
        w->update = r;
    w->hasUpdate = true;
    w->erase = w->erase || erase;
    w->queue->wake.notify_all();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    LockedWindow w(hwnd);
    if (!w)
        return FALSE;
    w->hasUpdate = false;
    w->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    LockedWindow w(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    return w->hasUpdate ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    bool needs;
    {
        LockedWindow w(hwnd);
        if (!w)
            return FALSE;
        needs = w->hasUpdate;
    }
    if (needs)
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    if (flags & RDW_FRAME)
        PaintNonClient(hwnd);
    if (flags & RDW_INVALIDATE)
        InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_ALLCHILDREN)
    {
        std::vector<HWND> children;
        {
            std::lock_guard lock(UserLock());
            if (auto w = FindWindowLocked(hwnd))
                children = w->children;
        }
        for (HWND c : children)
            RedrawWindow(c, nullptr, nullptr, flags);
    }
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    std::shared_ptr<Surface> surface;
    RECT update{};
    bool erase;
    {
        LockedWindow w(hwnd);
        if (!w || !ps)
            return nullptr;
        RECT all{0, 0, w->surface->client.right - w->surface->client.left,
                 w->surface->client.bottom - w->surface->client.top};
        update = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
        if (!w->hasUpdate)
            update = all;
        erase = w->erase;
        w->hasUpdate = false;
        w->erase = false;
        surface = w->surface;
    }
    RECT clip{update.left + surface->client.left, update.top + surface->client.top,
              update.right + surface->client.left, update.bottom + surface->client.top};
    HDC hdc = NewWindowDc(hwnd, surface, DcKind::Client, &clip);
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = TRUE;
    if (erase)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (ps)
        FreeDc(ps->hdc);
    std::lock_guard lock(UserLock());
    NotifyPresenter(TopLevelOfLocked(hwnd));
    return TRUE;
}

namespace {
// A DC on the window's pixels: its client area or the whole window.
HDC WindowDcOfKind(HWND hwnd, DcKind kind)
{
    std::shared_ptr<Surface> surface;
    {
        LockedWindow w(hwnd);
        if (!w)
            return nullptr;
        surface = w->surface;
    }
    return NewWindowDc(hwnd, surface, kind, nullptr);
}
} // namespace

HDC GetDC(HWND hwnd)
{
    return WindowDcOfKind(hwnd, DcKind::Client);
}

HDC GetWindowDC(HWND hwnd)
{
    return WindowDcOfKind(hwnd, DcKind::Window);
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    {
        std::lock_guard lock(GdiLock());
        auto dc = FindDc(hdc);
        if (!dc || dc->kind == DcKind::Memory)
            return 0;
    }
    FreeDc(hdc);
    std::lock_guard lock(UserLock());
    NotifyPresenter(TopLevelOfLocked(hwnd));
    return 1;
}

HWND WindowFromDC(HDC hdc)
{
    std::lock_guard lock(GdiLock());
    auto dc = FindDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

} // namespace platform
