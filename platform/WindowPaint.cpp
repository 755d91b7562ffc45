// Painting: update regions, BeginPaint and EndPaint, and window DCs.

#include <algorithm>
#include <vector>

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
    // A null handle invalidates the whole client area of every window and wakes each window's
    // queue.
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
    // The rectangle is in client coordinates and is clipped to the client area. An update wholly
    // outside it changes nothing and still returns TRUE.
    RECT r = rect ? Intersect(*rect, all) : all;
    if (IsEmpty(r))
        return TRUE;
    // The pending update is a single bounding rectangle: {0, 0, 10, 10} followed by {20, 20, 30,
    // 30} leaves {0, 0, 30, 30}.
    if (w->hasUpdate)
        w->update = RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                         std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
    else
        w->update = r;
    w->hasUpdate = true;
    // A pending erase stays set until BeginPaint or ValidateRect clears it, even if later
    // invalidations pass FALSE.
    w->erase = w->erase || erase;
    // Wakes any thread waiting on the window's queue so it can notice the pending update.
    w->queue->wake.notify_all();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    LockedWindow w(hwnd);
    if (!w)
        return FALSE;
    // The rectangle argument is not read: the whole update and any pending erase are dropped.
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
    // WM_PAINT is sent directly, after the lock is released, and only when an update is pending.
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
        // The child list is copied under the lock, and the recursion runs without it. Children get
        // the same flags, so with RDW_UPDATENOW they paint before this window does.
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
        // With nothing pending, the whole client area is painted.
        update = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
        if (!w->hasUpdate)
            update = all;
        erase = w->erase;
        // Cleared before drawing, so anything invalidated while the procedure paints becomes a new
        // pending update rather than being lost.
        w->hasUpdate = false;
        w->erase = false;
        surface = w->surface;
    }
    // The DC clips in surface coordinates, so the client offset is added. An update of {0, 0, 50,
    // 20} with the client at (4, 30) clips to {4, 30, 54, 50}.
    RECT clip{update.left + surface->client.left, update.top + surface->client.top,
              update.right + surface->client.left, update.bottom + surface->client.top};
    HDC hdc = NewWindowDc(hwnd, surface, DcKind::Client, &clip);
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->rcPaint = update;
    // Stays TRUE unless an erase was pending and the procedure's WM_ERASEBKGND returned nonzero.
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
    // The presenter is told that the top-level window changed, after the DC is freed.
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
        // Unknown handles and memory DCs are refused with 0. The GDI lock is released before
        // FreeDc runs.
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

// ---- What of a window shows ----

namespace {

RECT Offset(RECT r, POINT by)
{
    return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// The screen position of the window's top-left corner; callers hold UserLock().
bool ScreenOrigin(const Window& w, POINT* at)
{
    HWND top;
    POINT offset;
    if (!OffsetInTopLevel(w.handle, &top, &offset))
        return false;
    auto t = FindWindowLocked(top);
    if (!t)
        return false;
    *at = POINT{t->rect.left + offset.x, t->rect.top + offset.y};
    return true;
}

bool ScreenRect(const Window& w, bool clientOnly, RECT* r)
{
    POINT at;
    if (!ScreenOrigin(w, &at))
        return false;
    // The client rectangle comes from the surface, relative to the window's top-left corner;
    // otherwise the whole window is taken from (0, 0).
    RECT own =
        clientOnly ? w.surface->client : RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    *r = Offset(own, at);
    return true;
}

bool Shows(const Window& w)
{
    // A minimized window counts as not showing, even with WS_VISIBLE set.
    return (w.style & WS_VISIBLE) && !w.minimized;
}

void IntersectAll(std::vector<RECT>& rects, const RECT& with)
{
    std::vector<RECT> kept;
    // Pieces that fall wholly outside are dropped rather than kept as empty rectangles.
    for (const RECT& r : rects)
        if (RECT i = Intersect(r, with); !IsEmpty(i))
            kept.push_back(i);
    rects.swap(kept);
}

// Subtracts every visible window of `siblings` in front of `self`.
void SubtractSiblingsAbove(std::vector<RECT>& rects, const std::vector<HWND>& siblings, HWND self)
{
    for (HWND s : siblings)
    {
        // Siblings before self in the list are in front of it; if self is not in the list, every
        // showing sibling is subtracted.
        if (s == self)
            break;
        auto o = FindWindowLocked(s);
        RECT r;
        if (o && Shows(*o) && ScreenRect(*o, false, &r))
            SubtractRect(rects, r);
    }
}

} // namespace

namespace detail {

void SubtractRect(std::vector<RECT>& rects, const RECT& cover)
{
    std::vector<RECT> out;
    // Splits each overlapped rectangle into at most four pieces that do not overlap. r {0, 0, 100,
    // 100} less {20, 30, 60, 50} leaves {0, 0, 100, 30}, {0, 50, 100, 100}, {0, 30, 20, 50} and
    // {60, 30, 100, 50}.
    for (const RECT& r : rects)
    {
        RECT i = Intersect(r, cover);
        if (IsEmpty(i))
        {
            out.push_back(r);
            continue;
        }
        // What is left: a band above, a band below, and the two sides between.
        if (r.top < i.top)
            out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom)
            out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right)
            out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    rects.swap(out);
}

bool VisibleRects(HWND hwnd, bool clientOnly, const RECT& screen, std::vector<RECT>* rects)
{
    // Holds UserLock() for the whole walk, so the window tree stays fixed while the pieces are
    // computed.
    std::lock_guard lock(UserLock());
    rects->clear();
    auto w = FindWindowLocked(hwnd);
    POINT origin;
    RECT own;
    if (!w || !ScreenOrigin(*w, &origin) || !ScreenRect(*w, clientOnly, &own))
        return false;
    // Starts from the window's own rectangle in screen coordinates. With WS_CLIPCHILDREN, the
    // whole rectangle of each showing child is cut out.
    rects->push_back(own);
    if (w->style & WS_CLIPCHILDREN)
        for (HWND c : w->children)
            if (auto child = FindWindowLocked(c); child && Shows(*child))
                if (RECT r; ScreenRect(*child, false, &r))
                    SubtractRect(*rects, r);
    for (auto cur = w; cur;)
    {
        // Any hidden or minimized window on the way up, this one included, leaves nothing visible.
        // That gives an empty list with true, not a failure.
        if (!Shows(*cur))
        {
            rects->clear();
            return true;
        }
        if (!cur->parent)
        {
            // At the top level, the pieces are clipped to the screen and cut by the top-level
            // windows in front.
            IntersectAll(*rects, screen);
            SubtractSiblingsAbove(*rects, TopLevelWindows(), cur->handle);
            break;
        }
        auto parent = FindWindowLocked(cur->parent);
        RECT parentClient;
        if (!parent || !ScreenRect(*parent, true, &parentClient))
            return false;
        // Each level clips to its parent's client area and loses what the siblings in front of it
        // cover.
        IntersectAll(*rects, parentClient);
        SubtractSiblingsAbove(*rects, parent->children, cur->handle);
        cur = parent;
    }
    // Pieces are converted back to coordinates relative to the window's top-left corner, not its
    // client area.
    for (RECT& r : *rects)
        r = Offset(r, POINT{-origin.x, -origin.y});
    return true;
}

} // namespace detail

} // namespace platform
