// Mouse and keyboard input, from a presenter or injected by tests, turned
// into posted messages for the window under the pointer or with the focus.

#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/Display.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Two presses of a button count as a double click when this close in time
// and place.
constexpr DWORD kDoubleClickMs = 500;
// Each axis is checked on its own, so the allowed area is a square. A second press 4 pixels right
// and 4 down still counts.
constexpr int kDoubleClickDistance = 4;

// There is one byte per virtual key, indexed by vk & 0xFF. DeliverKey stores 0x80 or 0, and
// GetKeyState and KeyFlags read it without any lock.
std::array<std::atomic<uint8_t>, 256> g_keys{}; // bit 7: down
// This is the last position given to DeliverMouse or DeliverWheel. GetCursorPos and
// TrackMouseEvent read it.
std::atomic<int> g_cursorX{0}, g_cursorY{0};

// State that spans several mouse messages: a caption drag, a press on a menu bar item, the last
// press for double-click detection, and the buttons held.
struct PointerState
{
    // While this is set, each mouse message only moves this window. It is set by a left press on a
    // caption and cleared by the left release.
    HWND dragging = nullptr; // caption drag in progress
    POINT dragStart{};
    RECT dragRect{};
    HWND menuWindow = nullptr; // menu bar press
    // -1 means no item; otherwise it is the index MenuItemAt returned for the press.
    int menuItem = -1;
    HWND ncPressed = nullptr; // caption button press
    LRESULT ncHit = HTNOWHERE;
    // This is cleared after a double click, so a third press starts a new pair.
    HWND lastClickWindow = nullptr;
    UINT lastClickMessage = 0;
    DWORD lastClickTime = 0;
    POINT lastClick{};
    // These are the MK_ bits of the buttons now held, updated on every button message.
    WPARAM buttons = 0;
};

// Guards g_pointer and g_leaveTracked. DeliverMouse drops it around SetWindowPos and MenuItemAt.
std::mutex g_pointerMutex;
PointerState g_pointer; // under g_pointerMutex
// Windows armed with TrackMouseEvent(TME_LEAVE); under g_pointerMutex.
std::vector<HWND> g_leaveTracked;

// Every window armed for mouse leave that the pointer at (x, y) is not over gets its
// WM_MOUSELEAVE and is disarmed. Called with g_pointerMutex held.
void PostMouseLeaves(int x, int y)
{
    if (g_leaveTracked.empty())
        return;
    const HWND under = WindowFromPoint(POINT{x, y});
    // Only the exact window under the pointer stays armed. Every other armed window, even the
    // parent of the window now under the pointer, gets the message and is removed.
    std::erase_if(g_leaveTracked, [&](HWND tracked) {
        if (tracked == under)
            return false;
        PostMessageA(tracked, WM_MOUSELEAVE, 0, 0);
        return true;
    });
}

// WM_MOUSEMOVE maps to 0. The caller then does buttons &= ~0, which leaves the held buttons
// unchanged.
WPARAM ButtonBit(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return MK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return MK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

bool IsDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// Builds a mouse message's wParam by adding MK_SHIFT and MK_CONTROL, taken from g_keys, to the
// button bits.
WPARAM KeyFlags(WPARAM buttons)
{
    WPARAM flags = buttons;
    if (g_keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (g_keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PostMessageA(hwnd, message, wParam, lParam);
}

} // namespace

namespace detail {

// x and y are screen coordinates, and message is WM_MOUSEMOVE or a button press or release. Every
// message first updates the cursor, the held buttons and the leave tracking. It then either moves
// a dragged window, or goes to the capture window or the window under the point as a client or
// non-client message.
void DeliverMouse(int x, int y, UINT message)
{
    g_cursorX = x;
    g_cursorY = y;
    // This is a unique_lock because the drag and menu paths release it before calling out.
    std::unique_lock pointer(g_pointerMutex);
    WPARAM bit = ButtonBit(message);
    if (IsDown(message))
        g_pointer.buttons |= bit;
    else
        g_pointer.buttons &= ~bit;
    PostMouseLeaves(x, y);

    if (g_pointer.dragging)
    {
        HWND hwnd = g_pointer.dragging;
        POINT start = g_pointer.dragStart;
        // Copies are taken so that SetWindowPos runs after the unlock without touching g_pointer.
        RECT r = g_pointer.dragRect;
        if (message == WM_LBUTTONUP)
            g_pointer.dragging = nullptr;
        pointer.unlock();
        // For example, a press at (100,50) on a window whose left-top was (10,20), with the
        // pointer now at (130,45), moves the window to (40,15).
        SetWindowPos(hwnd, nullptr, r.left + x - start.x, r.top + y - start.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (message == WM_LBUTTONUP)
        {
            Post(hwnd, WM_EXITSIZEMOVE, 0, 0);
            Post(hwnd, WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        }
        return;
    }

    HWND target, top;
    LRESULT hit = HTCLIENT;
    bool captured;
    UINT classStyle = 0;
    RECT menuBar{};
    HMENU menu = nullptr;
    POINT windowPoint{};
    {
        // A captured window gets the message wherever the pointer is. It skips the disabled check
        // and the hit test, so hit stays HTCLIENT.
        std::lock_guard lock(UserLock());
        captured = Focus().capture != nullptr;
        target = captured ? Focus().capture : nullptr;
    }
    if (!target)
        target = WindowFromPoint(POINT{x, y});
    // With no window at the point, the message is dropped, although the button bits were already
    // updated.
    if (!target)
        return;
    {
        std::lock_guard lock(UserLock());
        auto w = FindWindowLocked(target);
        // The window may have been destroyed between the two UserLock sections.
        if (!w)
            return;
        if (!captured)
        {
            // A disabled window, or one inside a disabled window (a
            // top-level window under a modal dialog), takes no input.
            for (auto a = w; a; a = FindWindowLocked(a->parent))
                if (a->style & WS_DISABLED)
                    return;
            HitTestLocked(target, POINT{x, y}, &hit);
        }
        classStyle = w->cls->info.style;
        top = TopLevelOfLocked(target);
        auto t = FindWindowLocked(top);
        // This point is relative to the top-level window's rectangle and is what MenuItemAt takes.
        windowPoint = POINT{x - t->rect.left, y - t->rect.top};
        if (hit == HTMENU)
            MenuBarOf(top, &menuBar, &menu);
    }

    // Every mouse message is preceded by a hit test, as on the host (where
    // it is sent; posting it keeps the input path free of waits). Its answer
    // is ours already, so the window's own answer is not used.
    if (!captured)
    {
        Post(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        // Then the window under the pointer may choose its cursor.
        Post(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
             MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    }

    // A press in an inactive top-level window activates it, on its own thread.
    if (IsDown(message) && GetActiveWindow() != top)
        Post(top, kActivateMessage, 0, 0);

    if (hit == HTCLIENT)
    {
        POINT client{x, y};
        ScreenToClient(target, &client);
        UINT sent = message;
        // Only classes with CS_DBLCLKS get double clicks; others get two plain presses.
        // g_pointerMutex is still held here.
        if (IsDown(message) && (classStyle & CS_DBLCLKS))
        {
            DWORD now = GetTickCount();
            // The second press must be on the same window, with the same button, within 500 ms and
            // within 4 pixels on each axis. The DWORD subtraction stays correct when the tick
            // count wraps.
            if (g_pointer.lastClickWindow == target && g_pointer.lastClickMessage == message &&
                now - g_pointer.lastClickTime <= kDoubleClickMs &&
                std::abs(g_pointer.lastClick.x - x) <= kDoubleClickDistance &&
                std::abs(g_pointer.lastClick.y - y) <= kDoubleClickDistance)
            {
                // Each press message plus 2 is its double-click message; for example,
                // WM_LBUTTONDOWN 0x201 becomes WM_LBUTTONDBLCLK 0x203.
                sent = message + 2; // WM_xBUTTONDBLCLK
                g_pointer.lastClickWindow = nullptr;
            }
            else
            {
                g_pointer.lastClickWindow = target;
                g_pointer.lastClickMessage = message;
                g_pointer.lastClickTime = now;
                g_pointer.lastClick = POINT{x, y};
            }
        }
        // For a press, the wParam bits already include the pressed button. Client coordinates are
        // cut to 16 bits each, so negative values arrive as two's complement.
        Post(target, sent, KeyFlags(g_pointer.buttons),
             MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
        return;
    }

    // Non-client: WM_NCxxx with the hit code and the screen position.
    LPARAM screen = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    // The client and non-client mouse messages come in the same order, so WM_LBUTTONDOWN 0x201
    // maps to WM_NCLBUTTONDOWN 0xA1. Non-client areas never get double clicks here.
    Post(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), screen);
    if (message == WM_LBUTTONDOWN)
    {
        if (hit == HTCAPTION)
        {
            RECT r;
            GetWindowRect(top, &r);
            g_pointer.dragging = top;
            g_pointer.dragStart = POINT{x, y};
            g_pointer.dragRect = r;
            Post(top, WM_ENTERSIZEMOVE, 0, 0);
        }
        else if (hit == HTMENU && menu)
        {
            // MenuItemAt runs without g_pointerMutex held. The menu press is recorded after the
            // lock is taken again.
            pointer.unlock();
            int item = MenuItemAt(menu, menuBar, windowPoint);
            pointer.lock();
            g_pointer.menuWindow = top;
            g_pointer.menuItem = item;
            // A press outside every item still records menuWindow with item -1, so the later
            // release sends no command.
            if (item >= 0)
                Post(top, WM_MENUSELECT,
                     MAKEWPARAM(static_cast<WORD>(MenuItemId(menu, item)), MF_HILITE | MF_MOUSESELECT),
                     reinterpret_cast<LPARAM>(menu));
        }
        g_pointer.ncPressed = target;
        g_pointer.ncHit = hit;
    }
    else if (message == WM_LBUTTONUP)
    {
        // A command fires only when the press was on an item of this same window's menu bar and
        // the release lands on that same item. The press state is cleared before the unlock.
        if (hit == HTMENU && menu && g_pointer.menuWindow == top && g_pointer.menuItem >= 0)
        {
            int pressed = g_pointer.menuItem;
            g_pointer.menuWindow = nullptr;
            g_pointer.menuItem = -1;
            pointer.unlock();
            if (MenuItemAt(menu, menuBar, windowPoint) == pressed)
            {
                // WM_MENUSELECT with 0xFFFF flags and no menu marks the end of menu selection.
                // WM_COMMAND then carries the item id with notify code 0.
                Post(top, WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
                Post(top, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(MenuItemId(menu, pressed)), 0), 0);
            }
        }
    }
}

// The key state is updated even when no window has the focus or is active. Masking vk keeps the
// index inside g_keys.
void DeliverKey(UINT vk, bool down, unsigned char character)
{
    vk &= 0xFF;
    g_keys[vk] = down ? 0x80 : 0;
    HWND target;
    {
        std::lock_guard lock(UserLock());
        target = Focus().focus ? Focus().focus : Focus().active;
    }
    if (!target)
        return;
    // Bits 0 to 15 hold a repeat count of 1, and the character sits in bits 16 to 23. A release
    // also sets bit 30 (previous state down) and bit 31 (transition).
    LPARAM lParam = 1 | (static_cast<LPARAM>(character) << 16);
    if (!down)
        lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    Post(target, down ? WM_KEYDOWN : WM_KEYUP, vk, lParam);
}

// Unlike DeliverMouse, the wheel goes to the focus or active window first and to the window under
// the pointer only when there is neither. It leaves the buttons and leave tracking unchanged.
void DeliverWheel(int x, int y, int delta)
{
    g_cursorX = x;
    g_cursorY = y;
    HWND target;
    {
        std::lock_guard lock(UserLock());
        target = Focus().focus ? Focus().focus : Focus().active;
    }
    if (!target)
        target = WindowFromPoint(POINT{x, y});
    if (!target)
        return;
    WPARAM buttons;
    {
        std::lock_guard pointer(g_pointerMutex);
        buttons = g_pointer.buttons;
    }
    // The delta goes in the high word as a signed 16-bit value; for example, -120 becomes 0xFF88.
    // lParam holds screen coordinates.
    Post(target, WM_MOUSEWHEEL,
         MAKEWPARAM(static_cast<WORD>(KeyFlags(buttons)), static_cast<WORD>(static_cast<SHORT>(delta))),
         MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

} // namespace detail

// Any earlier arming of hwnd is removed first, so repeated calls never arm it twice, and
// TME_CANCEL only disarms. Flags other than TME_LEAVE change nothing but still return TRUE.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || !IsWindow(track->hwndTrack))
        return FALSE;
    const HWND hwnd = track->hwndTrack;
    std::lock_guard pointer(g_pointerMutex);
    std::erase(g_leaveTracked, hwnd);
    if (track->dwFlags & TME_CANCEL)
        return TRUE;
    if (track->dwFlags & TME_LEAVE)
    {
        // Not under the pointer now: it has left already.
        if (WindowFromPoint(POINT{g_cursorX, g_cursorY}) != hwnd)
            PostMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
        else
            g_leaveTracked.push_back(hwnd);
    }
    return TRUE;
}

// Returns the last delivered position, not a live query.
BOOL GetCursorPos(POINT* pt)
{
    if (!pt)
        return FALSE;
    *pt = POINT{g_cursorX, g_cursorY};
    return TRUE;
}

// Only the down bit 0x8000 is reported, never a toggle bit. Keys outside 0 to 255 read as up.
SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    return (g_keys[static_cast<size_t>(virtualKey)] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    return GetKeyState(virtualKey);
}

// ---- Injected input ----

namespace {
// Any other button value maps to WM_MOUSEMOVE, so its injection only moves the pointer.
UINT MessageFor(MouseButton button, bool down)
{
    switch (button)
    {
    case MouseButton::Left:
        return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right:
        return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::Middle:
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
        return WM_MOUSEMOVE;
    }
}

// The character a key types, given the shift state; 0 for none.
unsigned char CharacterOf(UINT vk)
{
    // Letter keys come as upper-case codes and are lowered without shift. Shifted digits and every
    // key not listed give 0.
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<unsigned char>(shift ? vk : std::tolower(static_cast<int>(vk)));
    if (vk >= '0' && vk <= '9' && !shift)
        return static_cast<unsigned char>(vk);
    switch (vk)
    {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}
} // namespace

void InjectMouseMove(int x, int y)
{
    DeliverMouse(x, y, WM_MOUSEMOVE);
}

void InjectMouseButton(int x, int y, MouseButton button, bool down)
{
    DeliverMouse(x, y, MessageFor(button, down));
}

// Move, press and release all happen at one point. Two calls within 500 ms on a CS_DBLCLKS window
// make a double click.
void InjectClick(int x, int y, MouseButton button)
{
    InjectMouseMove(x, y);
    InjectMouseButton(x, y, button, true);
    InjectMouseButton(x, y, button, false);
}

void InjectMouseWheel(int x, int y, int delta)
{
    DeliverWheel(x, y, delta);
}

void InjectKey(UINT virtualKey, bool down)
{
    // A release carries character 0.
    DeliverKey(virtualKey, down, down ? CharacterOf(virtualKey) : 0);
}

void InjectChar(unsigned char code)
{
    HWND target;
    {
        std::lock_guard lock(UserLock());
        target = Focus().focus ? Focus().focus : Focus().active;
    }
    if (target)
        PostMessageA(target, WM_CHAR, code, 1);
}

} // namespace platform
