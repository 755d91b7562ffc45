#pragma once
// The window tree, window classes and message queues. Every field here is
// under the user lock (UserLock()); window procedures are always called
// without it.

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/User.h"
#include "platform/detail/Surface.h"

namespace platform::detail {

struct ThreadRecord;

// The one lock of the window system. GdiLock() may be taken inside it.
std::mutex& UserLock();

struct WindowClass
{
    WNDCLASSEXA info{};
    std::string name;
    bool system = false;
};

struct SentMessage
{
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<struct MessageQueue> sender;
};

struct Timer
{
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;
};

struct MessageQueue
{
    DWORD threadId = 0;
    std::condition_variable wake;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool dead = false; // the thread ended; sends to it fail
    int inSend = 0;    // depth of sent messages being handled
    MSG last{};
};

struct MenuItem
{
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    HMENU popup = nullptr;
};

struct Menu
{
    std::vector<MenuItem> items;
    bool popup = false;
};

struct Window
{
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;      // child windows
    HWND owner = nullptr;       // top-level windows
    std::vector<HWND> children; // front (topmost) first
    RECT rect{};                // parent's client coordinates (children) or screen (top-level)
    std::string text;
    LONG_PTR userData = 0;
    UINT_PTR id = 0; // child id
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    HFONT font = nullptr; // WM_SETFONT of the system controls
    DWORD threadId = 0;
    std::shared_ptr<MessageQueue> queue;
    std::shared_ptr<Surface> surface;
    bool hasUpdate = false;
    bool erase = false;
    RECT update{};       // client coordinates
    bool ncDirty = true; // frame needs drawing
    bool active = false; // caption drawn active
    bool minimized = false;
    bool destroying = false;
    int hotMenuItem = -1;
    std::vector<unsigned char> extra; // cbWndExtra bytes
    std::shared_ptr<void> control;    // state of a system control
};

// Lookups; callers hold UserLock().
std::map<uintptr_t, std::shared_ptr<Window>>& AllWindows(); // by handle, in creation order
std::shared_ptr<Window> FindWindowLocked(HWND hwnd);

// The user lock, held while one window is looked up and used: the usual start
// of a call on a window.
//
//     LockedWindow w(hwnd);
//     if (!w)
//         return FALSE;
class LockedWindow
{
public:
    explicit LockedWindow(HWND hwnd) : m_lock(UserLock()), m_window(FindWindowLocked(hwnd)) {}

    explicit operator bool() const { return m_window != nullptr; }
    Window* operator->() const { return m_window.get(); }
    Window& operator*() const { return *m_window; }

private:
    std::lock_guard<std::mutex> m_lock;
    std::shared_ptr<Window> m_window;
};
std::vector<HWND>& TopLevelWindows();                 // front (topmost) first
std::shared_ptr<MessageQueue> QueueOfCurrentThread(); // made on first use; takes the lock itself
std::shared_ptr<MessageQueue> QueueLocked(ThreadRecord& thread);
// The queue of the window, or of the calling thread when hwnd is null (made on
// first use); takes the user lock into `lock`. Null for an unknown window.
std::shared_ptr<MessageQueue> WindowOrThreadQueue(HWND hwnd, std::unique_lock<std::mutex>& lock);

// Window classes (WindowClass.cpp); callers of FindClassLocked hold UserLock().
void EnsureSystemClasses();
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name);
// The class's background colour; false in *has when it has no brush.
COLORREF ClassBackground(const WindowClass& c, bool* has);

// Keeps the window's buffer the size of the window and its client rectangle
// in step with the styles; callers hold UserLock().
void SyncSurfaceLocked(Window& w);
// The client area's top-left corner in the parent's client coordinates.
POINT ClientOriginInParent(const Window& w);
// Activates another visible top-level window; called without UserLock().
void ActivateAnotherTopLevel(HWND leaving);

// Frame geometry from the styles: the client rectangle inside a window of
// the given size (window coordinates).
RECT ClientInWindow(DWORD style, DWORD exStyle, bool hasMenu, int width, int height);
// Paints the non-client area (frame, caption, menu bar) into the buffer.
void PaintNonClient(HWND hwnd);
// The window's position in its top-level window's buffer, and the top-level.
bool OffsetInTopLevel(HWND hwnd, HWND* top, POINT* offset);
// The presenter is told that a top-level window changed (shown, moved...).
void NotifyPresenter(HWND topLevel);

// The system window classes (registered on first use of the class table).
void RegisterSystemClasses();
ATOM RegisterClassInternal(const WNDCLASSEXA* wc, bool system);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

// Menu bar layout and drawing (Menu.cpp).
int MenuBarHeight();
void PaintMenuBar(HDC windowDc, HMENU menu, const RECT& bar, int hot);
int MenuItemAt(HMENU menu, const RECT& bar, POINT windowPoint);
bool MenuItemBox(HMENU menu, const RECT& bar, int index, RECT* box);
UINT_PTR MenuItemId(HMENU menu, int index);
// The menu bar of a window in window coordinates; callers hold UserLock().
bool MenuBarOf(HWND hwnd, RECT* bar, HMENU* menu);
// DefWindowProc's text handling (Window.cpp).
void StoreWindowText(HWND hwnd, LPCSTR text);
int CopyWindowText(HWND hwnd, LPSTR buffer, int size);

// Input from a presenter or a test (Input.cpp).
void DeliverMouse(int screenX, int screenY, UINT message);
void DeliverKey(UINT virtualKey, bool down, unsigned char character);
// A wheel turn of `delta` (WHEEL_DELTA a notch, positive away from the user) at a
// screen position: WM_MOUSEWHEEL to the focus window.
void DeliverWheel(int screenX, int screenY, int delta);
// Posted to a window to activate it on its own thread.
constexpr UINT kActivateMessage = WM_USER - 1;
// Active, focus and capture windows; under UserLock().
struct FocusState
{
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
};
FocusState& Focus();
HWND TopLevelOfLocked(HWND hwnd);
// The part of a window (its client area, or the whole window) that shows on
// the screen, as disjoint rectangles in the window's buffer coordinates: cut
// by every ancestor's client area and by the screen (a `screen` rectangle),
// minus the visible siblings above the window and above each ancestor, and
// minus its visible children when it has WS_CLIPCHILDREN. Empty for a hidden
// or minimised window. False for an unknown window. Takes the user lock.
bool VisibleRects(HWND hwnd, bool clientOnly, const RECT& screen, std::vector<RECT>* rects);
// Removes `cover` from a set of disjoint rectangles.
void SubtractRect(std::vector<RECT>& rects, const RECT& cover);
bool HitTestLocked(HWND hwnd, POINT screen, LRESULT* hit);

} // namespace platform::detail
