// The window tree: lookups, creation and destruction, and the queries on
// a window's place in the tree.

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/Gdi.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/Presenter.h"
#include "platform/detail/ThreadRecord.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Size of a window created with CW_USEDEFAULT.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

// Each new window takes this value as its handle and advances it by 4, so handles only increase.
uintptr_t g_nextWindow = 0x10010; // under the user lock

// A child leaves its parent's list and a top-level window leaves the top-level list; if the parent
// is already gone nothing is erased.
void RemoveFromTreeLocked(Window& w)
{
    if (w.parent)
    {
        if (auto p = FindWindowLocked(w.parent))
            std::erase(p->children, w.handle);
    }
    else
    {
        std::erase(TopLevelWindows(), w.handle);
    }
}

void DestroyTree(HWND hwnd);

} // namespace

namespace detail {

// Every live window by handle value; the shared_ptr lets a caller keep using a Window it found
// after the entry is erased.
std::map<uintptr_t, std::shared_ptr<Window>>& AllWindows()
{
    static auto* windows = new std::map<uintptr_t, std::shared_ptr<Window>>; // never destroyed
    return *windows;
}

std::shared_ptr<Window> FindWindowLocked(HWND hwnd)
{
    auto& all = AllWindows();
    auto it = all.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == all.end() ? nullptr : it->second;
}

// Newest first, since creation inserts at the front; GetWindow walks this order.
std::vector<HWND>& TopLevelWindows()
{
    static auto* windows = new std::vector<HWND>; // never destroyed
    return *windows;
}

// Null when the window or any ancestor met on the way is missing.
HWND TopLevelOfLocked(HWND hwnd)
{
    auto w = FindWindowLocked(hwnd);
    while (w && w->parent)
        w = FindWindowLocked(w->parent);
    return w ? w->handle : nullptr;
}

// Each level adds the window's position in its parent's client area plus where that client area
// starts in the parent; e.g. a child at (10, 5) in a top-level whose client area starts at (4, 30)
// gives (14, 35). Answers false, leaving top and offset untouched, when the window or an ancestor
// is missing.
bool OffsetInTopLevel(HWND hwnd, HWND* top, POINT* offset)
{
    auto w = FindWindowLocked(hwnd);
    if (!w)
        return false;
    POINT at{0, 0};
    while (w->parent)
    {
        auto p = FindWindowLocked(w->parent);
        if (!p)
            return false;
        at.x += w->rect.left + p->surface->client.left;
        at.y += w->rect.top + p->surface->client.top;
        w = p;
    }
    *top = w->handle;
    *offset = at;
    return true;
}

void NotifyPresenter(HWND topLevel)
{
    ThePresenter().WindowChanged(topLevel);
}

// Keeps the window's buffer the size of the window and its client rectangle
// in step with the styles. Called with the user lock held.
void SyncSurfaceLocked(Window& w)
{
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    RECT client = ClientInWindow(w.style, w.exStyle, w.menu && !(w.style & WS_CHILD), width, height);
    // The GDI lock is taken while the user lock is held, the same order creation uses.
    std::lock_guard lock(GdiLock());
    // A zero width or height, which creation allows, still gets a one-pixel buffer.
    w.surface->resize(std::max(width, 1), std::max(height, 1), 0xFFFFFF);
    w.surface->client = client;
    w.surface->dirty = true;
}

POINT ClientOriginInParent(const Window& w)
{
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    RECT client = ClientInWindow(w.style, w.exStyle, w.menu && !(w.style & WS_CHILD), width, height);
    return POINT{w.rect.left + client.left, w.rect.top + client.top};
}

// Activates the first top-level window other than `leaving` that is visible
// and not minimised (none: no window is active). Called without the user lock.
void ActivateAnotherTopLevel(HWND leaving)
{
    HWND next = nullptr;
    {
        std::lock_guard lock(UserLock());
        // List order, so the most recently created window that qualifies wins.
        for (HWND t : TopLevelWindows())
            if (auto o = FindWindowLocked(t); t != leaving && o && (o->style & WS_VISIBLE) && !o->minimized)
            {
                next = t;
                break;
            }
    }
    SetActiveWindow(next);
}

} // namespace detail

// ---- Creation and destruction ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    EnsureSystemClasses();
    auto self = CurrentThread();
    std::shared_ptr<Window> w = std::make_shared<Window>();
    HWND hwnd;
    {
        std::lock_guard lock(UserLock());
        auto cls = FindClassLocked(className);
        if (!cls)
            return nullptr;
        // A child must name a live parent; a top-level window may have no owner, but one it names
        // must exist.
        if ((style & WS_CHILD) && !FindWindowLocked(parent))
            return nullptr;
        if (!(style & WS_CHILD) && parent && !FindWindowLocked(parent))
            return nullptr;
        // CW_USEDEFAULT in x also zeroes y, and in width also sets height, whatever those
        // arguments held.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
        {
            width = kDefaultWidth;
            height = kDefaultHeight;
        }
        width = std::clamp(width, 0, kMaxSurfaceSide);
        height = std::clamp(height, 0, kMaxSurfaceSide);
        // Overlapped windows always have a caption, as on the host.
        if (!(style & (WS_CHILD | WS_POPUP)))
            style |= WS_CAPTION | WS_CLIPSIBLINGS;
        hwnd = reinterpret_cast<HWND>(g_nextWindow);
        g_nextWindow += 4;
        w->handle = hwnd;
        w->cls = cls;
        w->proc = cls->info.lpfnWndProc;
        w->style = style;
        w->exStyle = exStyle;
        w->instance = instance;
        w->threadId = self->id;
        w->queue = QueueLocked(*self);
        w->rect = RECT{x, y, x + width, y + height};
        w->extra.assign(static_cast<size_t>(cls->info.cbWndExtra), 0);
        // A child's menuOrId is its control id and it goes at the front of its parent's children;
        // a top-level window's is its menu, and its parent argument becomes the owner.
        if (style & WS_CHILD)
        {
            w->parent = parent;
            w->id = reinterpret_cast<UINT_PTR>(menuOrId);
            auto p = FindWindowLocked(parent);
            p->children.insert(p->children.begin(), hwnd);
        }
        else
        {
            w->owner = parent;
            w->menu = menuOrId;
            TopLevelWindows().insert(TopLevelWindows().begin(), hwnd);
        }
        w->surface = std::make_shared<Surface>(std::max(width, 1), std::max(height, 1));
        // Entered in the map before any message is sent, so the lookups made by the calls below
        // find it.
        AllWindows()[reinterpret_cast<uintptr_t>(hwnd)] = w;
        bool hasBackground;
        COLORREF background = ClassBackground(*cls, &hasBackground);
        // Only the stored style loses WS_VISIBLE; the local style keeps it for the CREATESTRUCT
        // and the ShowWindow at the end.
        w->style &= ~WS_VISIBLE; // shown after creation, below
        SyncSurfaceLocked(*w);
        std::lock_guard gdi(GdiLock());
        w->surface->fill(hasBackground ? background : GetSysColor(COLOR_BTNFACE));
    }
    // Fields follow CREATESTRUCTA's order, cy before cx and y before x; WM_NCCREATE and WM_CREATE
    // get the same struct, which lives only for this call.
    CREATESTRUCTA cs{param,      instance,  menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
    {
        // Undone through DestroyTree alone, so WM_DESTROY and WM_NCDESTROY are sent but
        // DestroyWindow's owned-window, activation and presenter steps are skipped.
        DestroyTree(hwnd);
        return nullptr;
    }
    PaintNonClient(hwnd);
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed the window while handling WM_CREATE.
    if (!IsWindow(hwnd))
        return nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
    // Client width and height go in the low and high words of lParam, cut to 16 bits.
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    POINT origin;
    {
        std::lock_guard lock(UserLock());
        auto created = FindWindowLocked(hwnd);
        if (!created)
            return nullptr;
        origin = ClientOriginInParent(*created);
    }
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    // Showing sends more messages, so the handle is checked once more before it is returned.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

namespace {

// Sends the destruction messages and takes the window and its children out
// of the tree. Runs on the owning thread.
void DestroyTree(HWND hwnd)
{
    std::vector<HWND> children;
    {
        LockedWindow w(hwnd);
        if (!w)
            return;
        // Copied so the messages below run outside the lock scope, and a child that removes itself
        // does not change the loop's list.
        children = w->children;
    }
    // A window gets WM_DESTROY before its children are destroyed and WM_NCDESTROY after, so its
    // procedure still sees its children during WM_DESTROY.
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : children)
        DestroyTree(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    HMENU menu = nullptr;
    {
        LockedWindow w(hwnd);
        // The window may already be gone after those messages; then nothing more is done, the menu
        // included.
        if (!w)
            return;
        RemoveFromTreeLocked(*w);
        auto& q = *w->queue;
        // Pending timers and posted messages for the handle are dropped, and focus, capture and
        // activation pointing at it are cleared below.
        std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
        std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
        FocusState& f = Focus();
        if (f.focus == hwnd)
            f.focus = nullptr;
        if (f.capture == hwnd)
            f.capture = nullptr;
        if (f.active == hwnd)
            f.active = nullptr;
        // Only a top-level window's menu is destroyed, after the lock scope ends.
        if (!w->parent)
            menu = w->menu;
        AllWindows().erase(reinterpret_cast<uintptr_t>(hwnd));
    }
    if (menu)
        DestroyMenu(menu);
}

} // namespace

BOOL DestroyWindow(HWND hwnd)
{
    HWND top = nullptr;
    std::vector<HWND> owned;
    bool wasActive = false, hadFocus = false;
    {
        LockedWindow w(hwnd);
        // Only the creating thread can destroy; the destroying flag makes a second call on the
        // same window, e.g. from its own WM_DESTROY handler, answer FALSE.
        if (!w || w->threadId != GetCurrentThreadId() || w->destroying)
            return FALSE;
        w->destroying = true;
        for (HWND t : TopLevelWindows())
            if (auto o = FindWindowLocked(t); o && o->owner == hwnd)
                owned.push_back(t);
        wasActive = Focus().active == hwnd;
        HWND f = Focus().focus;
        // Walks up from the focused window through its parents to learn whether the focus lies
        // inside the window being destroyed.
        while (f && f != hwnd)
        {
            auto fw = FindWindowLocked(f);
            f = fw ? fw->parent : nullptr;
        }
        hadFocus = f == hwnd;
        // Found before the tree is taken apart, so the presenter can be told about it at the end.
        top = TopLevelOfLocked(hwnd);
        w->style &= ~WS_VISIBLE;
    }
    // Owned windows go first, each through the full DestroyWindow; then focus and activation move
    // away before any destruction message reaches this window.
    for (HWND o : owned)
        DestroyWindow(o);
    if (hadFocus)
        SetFocus(nullptr);
    if (wasActive)
        ActivateAnotherTopLevel(hwnd);
    DestroyTree(hwnd);
    NotifyPresenter(top);
    return TRUE;
}

// ---- Queries ----

BOOL IsWindow(HWND hwnd)
{
    std::lock_guard lock(UserLock());
    return FindWindowLocked(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard lock(UserLock());
    auto w = FindWindowLocked(hwnd);
    // Visible only when the window and every ancestor carry WS_VISIBLE; a missing ancestor answers
    // FALSE.
    while (w)
    {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->parent)
            return TRUE;
        w = FindWindowLocked(w->parent);
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    LockedWindow w(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled;
    {
        LockedWindow w(hwnd);
        if (!w)
            return FALSE;
        // The answer is the earlier disabled state, not success: TRUE when the window was
        // disabled.
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // An unchanged state sends no WM_ENABLE and no repaint; e.g. enabling an enabled window
    // returns FALSE at once.
    if (wasDisabled == !enable)
        return wasDisabled;
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
    return wasDisabled;
}

BOOL IsIconic(HWND hwnd)
{
    LockedWindow w(hwnd);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    std::lock_guard lock(UserLock());
    auto w = FindWindowLocked(hwnd);
    while (w && w->parent)
    {
        // Any depth counts; owner links are not followed, and a window is not its own child.
        if (w->parent == parent)
            return TRUE;
        w = FindWindowLocked(w->parent);
    }
    return FALSE;
}

HWND GetParent(HWND hwnd)
{
    LockedWindow w(hwnd);
    if (!w)
        return nullptr;
    // A top-level window answers its owner, which may be null.
    return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    LockedWindow w(hwnd);
    if (!w)
        return nullptr;
    // Children are stored newest first, so this gives the most recently created child.
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
    // The parent's children or, for a top-level window, the top-level list; GW_HWNDNEXT moves
    // toward older windows.
    std::vector<HWND>* siblings = &TopLevelWindows();
    if (w->parent)
        siblings = &FindWindowLocked(w->parent)->children;
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    switch (cmd)
    {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return it + 1 < siblings->end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it > siblings->begin() ? *(it - 1) : nullptr;
    default:
        return nullptr;
    }
}

HWND GetDesktopWindow()
{
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    // The process id is written as 1 even when the window does not exist; the return is 0 then.
    if (processId)
        *processId = 1;
    LockedWindow w(hwnd);
    return w ? w->threadId : 0;
}

int GetDlgCtrlID(HWND hwnd)
{
    LockedWindow w(hwnd);
    // A top-level window answers 0, since its menuOrId went to menu, not id.
    return w && w->parent ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id)
{
    std::lock_guard lock(UserLock());
    auto p = FindWindowLocked(parent);
    if (!p)
        return nullptr;
    // Direct children only, in stored order, so with duplicate ids the newest child wins.
    for (HWND c : p->children)
        if (auto w = FindWindowLocked(c); w && static_cast<int>(w->id) == id)
            return c;
    return nullptr;
}

} // namespace platform
