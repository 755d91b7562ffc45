// The window tree: classes, creation and destruction, geometry, text and
// window data.

#include <algorithm>
#include <utility>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/Gdi.h"
#include "platform/User.h"
#include "platform/Threads.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/Presenter.h"
#include "platform/detail/ThreadRecord.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Largest window text kept; longer texts are cut.
constexpr size_t kMaxWindowText = 1u << 16;
// Largest number of extra window bytes a class may ask for.
constexpr int kMaxExtraBytes = 1024;
// Size of a window created with CW_USEDEFAULT.
constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

uintptr_t g_nextWindow = 0x10010; // under the user lock

std::string Lower(const char* s)
{
    std::string out(s ? s : "");
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::map<std::string, std::shared_ptr<WindowClass>>& Classes()
{
    static auto* classes = new std::map<std::string, std::shared_ptr<WindowClass>>; // never destroyed
    return *classes;
}

std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name)
{
    if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000)
        return nullptr;
    auto& classes = Classes();
    auto it = classes.find(Lower(name));
    return it == classes.end() ? nullptr : it->second;
}

void EnsureSystemClasses()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterSystemClasses(); });
}

COLORREF ClassBackground(const WindowClass& c, bool* has)
{
    COLORREF colour = 0xFFFFFF;
    std::lock_guard lock(GdiLock());
    *has = BrushColour(c.info.hbrBackground, &colour);
    return colour;
}

// Keeps the window's buffer the size of the window and its client rectangle
// in step with the styles. Called with the user lock held.
void SyncSurfaceLocked(Window& w)
{
    int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    RECT client = ClientInWindow(w.style, w.exStyle, w.menu && !(w.style & WS_CHILD), width, height);
    std::lock_guard lock(GdiLock());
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

// Activates the first top-level window other than `leaving` that is visible
// and not minimised (none: no window is active). Called without the user lock.
void ActivateAnotherTopLevel(HWND leaving)
{
    HWND next = nullptr;
    {
        std::lock_guard lock(UserLock());
        for (HWND t : TopLevelWindows())
            if (auto o = FindWindowLocked(t); t != leaving && o && (o->style & WS_VISIBLE) && !o->minimized)
            {
                next = t;
                break;
            }
    }
    SetActiveWindow(next);
}

} // namespace

namespace detail {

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

std::vector<HWND>& TopLevelWindows()
{
    static auto* windows = new std::vector<HWND>; // never destroyed
    return *windows;
}

HWND TopLevelOfLocked(HWND hwnd)
{
    auto w = FindWindowLocked(hwnd);
    while (w && w->parent)
        w = FindWindowLocked(w->parent);
    return w ? w->handle : nullptr;
}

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
    ThePresenter().windowChanged(topLevel);
}

} // namespace detail

// ---- Classes ----

namespace detail {
ATOM RegisterClassInternal(const WNDCLASSEXA* wc, bool system)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::lock_guard lock(UserLock());
    std::string key = Lower(wc->lpszClassName);
    auto& classes = Classes();
    auto existing = classes.find(key);
    if (existing != classes.end() && !existing->second->system)
        return 0;
    auto c = std::make_shared<WindowClass>();
    c->info = *wc;
    c->name = wc->lpszClassName;
    c->info.lpszClassName = nullptr; // the copy above owns the name
    c->info.cbWndExtra = std::clamp(wc->cbWndExtra, 0, kMaxExtraBytes);
    c->system = system;
    classes[key] = c;
    static ATOM nextAtom = 0xC000;
    return nextAtom++;
}
} // namespace detail

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    EnsureSystemClasses();
    return RegisterClassInternal(wc, false);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    std::lock_guard lock(UserLock());
    auto c = FindClassLocked(className);
    if (!c || c->system)
        return FALSE;
    Classes().erase(Lower(className));
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* out)
{
    EnsureSystemClasses();
    std::lock_guard lock(UserLock());
    auto c = FindClassLocked(className);
    if (!c || !out)
        return FALSE;
    *out = c->info;
    out->cbSize = sizeof(WNDCLASSEXA);
    out->lpszClassName = className;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    LockedWindow w(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

HINSTANCE GetModuleHandleA(LPCSTR)
{
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}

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
        if ((style & WS_CHILD) && !FindWindowLocked(parent))
            return nullptr;
        if (!(style & WS_CHILD) && parent && !FindWindowLocked(parent))
            return nullptr;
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
        AllWindows()[reinterpret_cast<uintptr_t>(hwnd)] = w;
        bool hasBackground;
        COLORREF background = ClassBackground(*cls, &hasBackground);
        w->style &= ~WS_VISIBLE; // shown after creation, below
        SyncSurfaceLocked(*w);
        std::lock_guard gdi(GdiLock());
        w->surface->fill(hasBackground ? background : GetSysColor(COLOR_BTNFACE));
    }
    CREATESTRUCTA cs{param,      instance,  menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
    {
        DestroyTree(hwnd);
        return nullptr;
    }
    PaintNonClient(hwnd);
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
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
        children = w->children;
    }
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : children)
        DestroyTree(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    HMENU menu = nullptr;
    {
        LockedWindow w(hwnd);
        if (!w)
            return;
        RemoveFromTreeLocked(*w);
        auto& q = *w->queue;
        std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
        std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
        FocusState& f = Focus();
        if (f.focus == hwnd)
            f.focus = nullptr;
        if (f.capture == hwnd)
            f.capture = nullptr;
        if (f.active == hwnd)
            f.active = nullptr;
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
        if (!w || w->threadId != GetCurrentThreadId() || w->destroying)
            return FALSE;
        w->destroying = true;
        for (HWND t : TopLevelWindows())
            if (auto o = FindWindowLocked(t); o && o->owner == hwnd)
                owned.push_back(t);
        wasActive = Focus().active == hwnd;
        HWND f = Focus().focus;
        while (f && f != hwnd)
        {
            auto fw = FindWindowLocked(f);
            f = fw ? fw->parent : nullptr;
        }
        hadFocus = f == hwnd;
        top = TopLevelOfLocked(hwnd);
        w->style &= ~WS_VISIBLE;
    }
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
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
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
    return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    LockedWindow w(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->owner;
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
    if (processId)
        *processId = 1;
    LockedWindow w(hwnd);
    return w ? w->threadId : 0;
}

int GetDlgCtrlID(HWND hwnd)
{
    LockedWindow w(hwnd);
    return w && w->parent ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id)
{
    std::lock_guard lock(UserLock());
    auto p = FindWindowLocked(parent);
    if (!p)
        return nullptr;
    for (HWND c : p->children)
        if (auto w = FindWindowLocked(c); w && static_cast<int>(w->id) == id)
            return c;
    return nullptr;
}

// ---- Window data ----

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    LockedWindow w(hwnd);
    if (!w)
        return 0;
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
        {
            LONG_PTR v;
            std::memcpy(&v, &w->extra[index], sizeof v);
            return v;
        }
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    LONG_PTR old = 0;
    bool frameChanged = false;
    {
        LockedWindow w(hwnd);
        if (!w)
            return 0;
        switch (index)
        {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_USERDATA:
            old = std::exchange(w->userData, value);
            break;
        case GWL_STYLE:
            old = static_cast<LONG>(w->style);
            w->style = static_cast<DWORD>(value);
            frameChanged = true;
            break;
        case GWL_EXSTYLE:
            old = w->exStyle;
            w->exStyle = static_cast<DWORD>(value);
            frameChanged = true;
            break;
        case GWLP_ID:
            old = static_cast<LONG_PTR>(w->id);
            w->id = static_cast<UINT_PTR>(value);
            break;
        default:
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size())
            {
                std::memcpy(&old, &w->extra[index], sizeof old);
                std::memcpy(&w->extra[index], &value, sizeof value);
            }
            break;
        }
        if (frameChanged)
            SyncSurfaceLocked(*w);
    }
    if (frameChanged)
        PaintNonClient(hwnd);
    return old;
}

// ---- Text ----

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    bool own;
    {
        LockedWindow w(hwnd);
        if (!w)
        {
            buffer[0] = 0;
            return 0;
        }
        own = w->threadId == GetCurrentThreadId();
        if (!own)
        {
            // Another thread's window: read the text without a message, so
            // a worker never waits for a busy window.
            size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
            std::memcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<int>(n);
        }
    }
    return static_cast<int>(
        SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    LockedWindow w(hwnd);
    return w ? static_cast<int>(w->text.size()) : 0;
}

namespace detail {
// DefWindowProc's WM_SETTEXT.
void StoreWindowText(HWND hwnd, LPCSTR text)
{
    {
        LockedWindow w(hwnd);
        if (!w)
            return;
        w->text.assign(text ? text : "", text ? strnlen(text, kMaxWindowText) : 0);
    }
    PaintNonClient(hwnd);
    std::lock_guard lock(UserLock());
    NotifyPresenter(TopLevelOfLocked(hwnd));
}

int CopyWindowText(HWND hwnd, LPSTR buffer, int size)
{
    LockedWindow w(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
} // namespace detail

// ---- Showing, moving, sizing ----

BOOL ShowWindow(HWND hwnd, int cmd)
{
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
            deactivate = Focus().active == hwnd;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            w->style |= WS_VISIBLE;
            minimize = !w->minimized;
            w->minimized = true;
            deactivate = Focus().active == hwnd;
            break;
        default:
            w->style |= WS_VISIBLE;
            restore = w->minimized;
            w->minimized = false;
            activate = isTop && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE;
            break;
        }
    }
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
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
    }
    if (deactivate)
        ActivateAnotherTopLevel(hwnd);
    if (activate)
        SetActiveWindow(hwnd);
    NotifyPresenter(top);
    return wasVisible ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    {
        LockedWindow w(hwnd);
        if (!w)
            return FALSE;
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
        LockedWindow w(hwnd);
        if (!w)
            return FALSE;
        RECT oldClient = w->surface->client;
        wp.cx = std::clamp(wp.cx, 0, kMaxSurfaceSide);
        wp.cy = std::clamp(wp.cy, 0, kMaxSurfaceSide);
        RECT r{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        moved = r.left != w->rect.left || r.top != w->rect.top;
        sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
        w->rect = r;
        if (sized || (flags & SWP_FRAMECHANGED))
            SyncSurfaceLocked(*w);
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
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW) && top == hwnd && IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    NotifyPresenter(top);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    LockedWindow w(hwnd);
    if (!w || !rect)
        return FALSE;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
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
    POINT a{0, 0}, b{0, 0};
    if (from)
        ClientToScreen(from, &a);
    if (to)
        ClientToScreen(to, &b);
    for (UINT i = 0; points && i < count; ++i)
    {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return MAKELPARAM(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

HWND WindowFromPoint(POINT pt)
{
    std::lock_guard lock(UserLock());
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
            if (local.x < c.left || local.x >= c.right || local.y < c.top || local.y >= c.bottom)
                return w->handle;
            POINT inClient{local.x - c.left, local.y - c.top};
            std::shared_ptr<Window> hit;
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
    constexpr int kProbe = 1000;
    RECT c = ClientInWindow(style, exStyle, menu != FALSE, kProbe, kProbe);
    rect->left -= c.left;
    rect->top -= c.top;
    rect->right += kProbe - c.right;
    rect->bottom += kProbe - c.bottom;
    return TRUE;
}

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
