// A window's data: the window longs, the extra bytes and the window text.

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Threads.h"
#include "platform/User.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Largest window text kept; longer texts are cut.
constexpr size_t kMaxWindowText = 1u << 16;

} // namespace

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
        // Goes through LONG so the 32-bit style sign-extends: a style with bit 31 set reads back
        // negative when LONG_PTR is 64 bits wide.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        // A top-level window has no parent, so its owner is reported instead.
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default:
        // Any other index is a byte offset into the extra bytes, and it reads only when a whole
        // LONG_PTR fits. With 16 extra bytes and an 8-byte LONG_PTR, offset 8 reads and offset 12
        // returns 0. memcpy lets the offset be unaligned.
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
        // GWLP_HINSTANCE and GWLP_HWNDPARENT have no case here, so they fall to the extra-byte
        // branch like any other index.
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
            // A style change can move the frame, so the surface is resized while the window is
            // still locked, and the frame is repainted afterwards.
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
    // Runs after the LockedWindow scope has ended, so no lock on the window is held while the
    // non-client area paints.
    if (frameChanged)
        PaintNonClient(hwnd);
    return old;
}

// ---- Text ----

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // Going through WM_SETTEXT lets the window procedure see or refuse the new text;
    // StoreWindowText is what DefWindowProc does with it.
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
            // An unknown window still leaves an empty string in the buffer.
            buffer[0] = 0;
            return 0;
        }
        // Only the calling thread's own windows are asked through WM_GETTEXT. The lock is dropped
        // first so the procedure can run.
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
    // Reads the stored text's size directly, without sending a message.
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
        // Keeps at most kMaxWindowText (65536) bytes. strnlen stops there, so a longer text is cut
        // rather than measured in full; a null text stores an empty one.
        w->text.assign(text ? text : "", text ? strnlen(text, kMaxWindowText) : 0);
    }
    // The text is stored and the window unlocked before painting, and before the presenter is
    // told, under UserLock(), about the top-level window.
    PaintNonClient(hwnd);
    std::lock_guard lock(UserLock());
    NotifyPresenter(TopLevelOfLocked(hwnd));
}

int CopyWindowText(HWND hwnd, LPSTR buffer, int size)
{
    LockedWindow w(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Same truncation as the direct path in GetWindowTextA: size 1 copies nothing, writes the
    // terminator and returns 0.
    size_t n = std::min(w->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
} // namespace detail

} // namespace platform
