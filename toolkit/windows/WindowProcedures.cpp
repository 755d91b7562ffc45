// The window procedures of the hidden main window ("ce_VerEdiWin", where requests
// arrive) and of user windows ("ce_UserWin"): creation and painting, the switches
// between focus and bypass mode, keys into the key buffer, mouse and control
// notifications that become events, and their diagnostics.

#include "toolkit/windows/WindowManager.h"

#include "platform/Gdi.h"
#include "platform/User.h"
#include "toolkit/controls/Events.h"
#include "toolkit/windows/MessageNames.h"
#include "toolkit/windows/Request.h"

#include <algorithm>
#include <cstdio>

namespace toolkit {

using namespace platform;

namespace {

// How far a scroll bar moves for a line and for a page.
constexpr int kScrollLine = 1;
// Line and page steps are counted in scroll positions. Starting at 3, a page up gives -7, which
// ScrollBarMessage then clamps to 0.
constexpr int kScrollPage = 10;

// Formats a handle with %p for diagnostic text only; snprintf truncates to the 32-byte buffer
// instead of writing past it.
std::string HandleText(const void* handle)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", handle);
    return text;
}

} // namespace

// Handles the main window's messages. Creation sets up its screen and off-screen drawing surfaces,
// and focus messages switch focus mode on and off. Commands and scroll-bar controls are handled
// here, mouse input goes to the main user window, and kRequestMessage goes to HandleRequest. Every
// other message gets default handling.
LRESULT WindowManager::MainWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE: {
        m_hMainWindow.store(hwnd, std::memory_order_release);
        m_hMainScreen = GetDC(hwnd);
        // The off-screen bitmap is a kMainOffScreenSize square made compatible with the window's
        // DC. SelectObject returns the bitmap it displaced, and that bitmap is kept in
        // m_hMainOldBitmap.
        m_hMainOffScreen = CreateCompatibleDC(m_hMainScreen);
        m_hMainOffScreenBitmap =
            CreateCompatibleBitmap(m_hMainScreen, kMainOffScreenSize, kMainOffScreenSize);
        m_hMainOldBitmap = SelectObject(m_hMainOffScreen, m_hMainOffScreenBitmap);
        const RECT area{0, 0, kMainOffScreenSize, kMainOffScreenSize};
        // Both surfaces get the same font and colours, so text drawn straight to the screen
        // matches text copied from the off-screen picture.
        for (HDC surface : {m_hMainScreen, m_hMainOffScreen})
        {
            SelectObject(surface, m_pSystem->DefaultFont());
            SetTextColor(surface, WindowSystem::kOwnText);
            SetBkColor(surface, WindowSystem::kOwnBackground);
        }
        FillRect(m_hMainOffScreen, &area, m_pSystem->OwnBackgroundBrush());
        SIZE size{};
        // "gH" pairs a capital with a descender, so cy spans a full text line. If the call fails,
        // m_iMainLineHeight keeps its earlier value.
        if (GetTextExtentPoint32A(m_hMainScreen, "gH", 2, &size))
            m_iMainLineHeight = size.cy;
        // The drawing target is published with release only after both DCs are configured, so a
        // reader that acquires it sees them ready. Drawing starts on the screen, not off-screen.
        m_hMainDrawingTarget.store(m_hMainScreen, std::memory_order_release);
        m_bMainOffScreen.store(false, std::memory_order_release);
        return 0;
    }
    case WM_MOVE:
        // GET_X_LPARAM sign-extends, so a client origin left of or above the primary screen stays
        // negative.
        m_ptMainClient = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // While the caption is being dragged, focus is not toggled on every move. The drag flag is
        // cleared on button-up or the next hit test, and that path turns focus mode back on.
        if (!m_bMainCaptionDrag.load(std::memory_order_acquire))
        {
            UserWindow* main = MainUserWindow();
            if (main && IsClipped(*main))
                KillMainFocus();
            else
                SetMainFocus();
        }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            KillMainFocus();
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
        SetMainFocus();
        return 0;
    case WM_KILLFOCUS:
        Diagnostic("XKillFocus");
        return 0;
    case WM_ERASEBKGND:
        // Returning nonzero reports the background as erased, so Windows does not clear it and the
        // paint below draws every pixel itself.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        BeginPaint(hwnd, &paint);
        // The first paint clears the client area to the own background. Later paints copy the
        // off-screen picture only while off-screen mode is on, and otherwise leave the screen as
        // it is.
        if (!m_bMainFirstPaintDone)
        {
            m_bMainFirstPaintDone = true;
            RECT client{};
            GetClientRect(hwnd, &client);
            FillRect(m_hMainScreen, &client, m_pSystem->OwnBackgroundBrush());
        }
        else if (MainOffScreen())
        {
            // The whole square is copied from the origin, whatever the update rectangle is.
            BitBlt(m_hMainScreen, 0, 0, kMainOffScreenSize, kMainOffScreenSize, m_hMainOffScreen, 0, 0,
                   SRCCOPY);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ACTIVATEAPP:
        if (wParam)
        {
            SetMainFocus();
            Diagnostic("Activate App (ON)");
        }
        else
        {
            KillMainFocus();
            Diagnostic("Activate App (OFF)");
        }
        return 0;
    case WM_NCACTIVATE:
        KillMainFocus();
        Diagnostic("@ XNC_ACTIVATE");
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        KillMainFocus();
        m_bMainCaptionDrag.store(true, std::memory_order_release);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONUP:
    case WM_NCHITTEST:
        // A hit test arrives with every mouse move over the window, so the first one after a drag
        // ends the drag, just as a button-up does.
        if (message == WM_NCLBUTTONUP || m_bMainCaptionDrag.load(std::memory_order_acquire))
        {
            m_bMainCaptionDrag.store(false, std::memory_order_release);
            SetMainFocus();
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_COMMAND:
        CommandMessage(nullptr, wParam, lParam);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A zero lParam means the window's own scroll bar, not a scroll-bar control, and
        // SB_ENDSCROLL carries no new position. Both cases get default handling.
        if (lParam && LOWORD(wParam) != SB_ENDSCROLL)
        {
            ScrollBarMessage(hwnd, wParam, lParam);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_MENUSELECT:
        MenuSelectMessage(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (UserWindow* main = MainUserWindow())
            main->m_mouse.MoveTo(LOWORD(static_cast<uintptr_t>(lParam)),
                                 HIWORD(static_cast<uintptr_t>(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        if (UserWindow* main = MainUserWindow())
            main->m_mouse.Click();
        return 0;
    case kRequestMessage:
        return HandleRequest(wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Finds the registry entry for the handle. Before a window is registered, only a WM_CREATE
// carrying a Request with a pending window is handled, by adopting the window. After that,
// messages update size, focus and painting, turn keys into key-buffer entries, and raise events
// for mouse, scroll and close.
LRESULT WindowManager::UserWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    RegistryEntry* entry = m_registry.LookupByHandle(hwnd);
    if (!entry)
    {
        // Not registered yet: the creation message registers it.
        if (message == WM_CREATE)
        {
            // The creation parameter is read as a Request, and only a request that holds a pending
            // window is adopted. Anything else gets default handling.
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            auto* request = create ? static_cast<Request*>(create->lpCreateParams) : nullptr;
            if (request && request->m_pPendingWindow)
            {
                AdoptUserWindow(hwnd, *request);
                return 0;
            }
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    // An entry with no UserWindow attached gets default handling.
    if (!entry->m_pUserWindow)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    UserWindow& window = *entry->m_pUserWindow;
    if (DiagnosticsWanted())
        Diagnostic("{green}{italic}Window Message{/}{/} = " + MessageNameOf(message));

    switch (message)
    {
    // An already registered window has nothing left to do at creation.
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        // Waits on this handle are dropped before the entry is torn down and marked removed.
        ForgetWaits(hwnd);
        UserWindowDestroyed(*entry);
        return 0;
    case WM_MOVE:
        window.m_ptClient = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!window.m_bCaptionDrag.load(std::memory_order_acquire))
        {
            if (IsClipped(window))
                KillFocus(window);
            else
                SetFocus(window);
        }
        Refresh(window);
        return 0;
    case WM_SIZE: {
        Diagnostic("SIZE");
        const int width = LOWORD(static_cast<uintptr_t>(lParam));
        const int height = HIWORD(static_cast<uintptr_t>(lParam));
        // A window never grows beyond the size it was made with: its pictures have that size.
        if (width > entry->m_iWidth || height > entry->m_iHeight)
            SetWindowPos(hwnd, nullptr, 0, 0, entry->m_iWidth, entry->m_iHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        else if (wParam != SIZE_MINIMIZED && width > 0 && height > 0)
        {
            // Drawing, clearing and GetWindowSize see the area that shows.
            window.m_iClientWidth.store(width, std::memory_order_release);
            window.m_iClientHeight.store(height, std::memory_order_release);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
        {
            KillMainFocus();
            Diagnostic("@ ACTIVATE");
        }
        // The default handling gives an activated window the keyboard focus.
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
        SetFocus(window);
        return 0;
    case WM_KILLFOCUS:
        // Only the main user window leaves focus mode when it loses keyboard focus. For any other
        // window the loss is only logged.
        if (&window == MainUserWindow())
        {
            KillMainFocus();
            Diagnostic("@ KILLFOCUS (main)");
            return 0;
        }
        Diagnostic("@ KILLFOCUS (deferred)");
        return 0;
    case WM_PAINT:
        PaintUserWindow(window);
        return 0;
    case WM_ERASEBKGND:
    case WM_SYNCPAINT:
        return 1;
    // The close callback runs with its stored argument before the keep-open check. When keep-open
    // is set, WM_CLOSE is swallowed here, because default handling would destroy the window.
    case WM_CLOSE:
        if (UserWindow::Callback callback = window.m_pCloseCallback.load(std::memory_order_acquire))
            callback(window.m_pCloseArgument.load(std::memory_order_acquire));
        if (window.m_bKeepOpen.load(std::memory_order_acquire))
            return 0;
        DestroyWindow(hwnd);
        return 0;
    case WM_CANCELMODE:
        KillFocus(window);
        Diagnostic("@CANCEL MODE");
        // A cancel-mode message arms m_bPendingMove. The next position change on a user window
        // starts a timer, and its first tick resets focus on that window if it still holds the
        // keyboard focus.
        m_bPendingMove = true;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
        KillMainFocus();
        if (m_bPendingMove)
        {
            m_bPendingMove = false;
            m_hPendingMoveWindow = hwnd;
            // Calling SetTimer again with the same id on the same window restarts that timer
            // rather than adding a second one.
            SetTimer(hwnd, kPendingMoveTimer, kPendingMoveMilliseconds, nullptr);
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kPendingMoveTimer)
        {
            // The timer is killed on its first tick, so it acts once.
            KillTimer(hwnd, kPendingMoveTimer);
            m_bPendingMove = false;
            if (GetFocus() == hwnd)
            {
                KillFocus(window);
                SetFocus(window);
            }
            Diagnostic("@WindowPosTimer");
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        KillMainFocus();
        window.m_bCaptionDrag.store(true, std::memory_order_release);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONUP:
    case WM_NCHITTEST:
        if (message == WM_NCLBUTTONUP || window.m_bCaptionDrag.load(std::memory_order_acquire))
        {
            window.m_bCaptionDrag.store(false, std::memory_order_release);
            SetMainFocus();
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCRBUTTONDOWN:
        Diagnostic("@NCR BUTTON");
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCACTIVATE:
        KillMainFocus();
        Diagnostic("@ NC_ACTIVATE");
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
        switch (wParam)
        {
        case VK_SHIFT:
            // Shift is tracked between key-down and key-up. Only the up and down arrows have
            // shifted codes; the other arrows and the page keys ignore it.
            window.m_bShift = true;
            return 0;
        case VK_UP:
            PushKey(window, window.m_bShift ? kKeyShiftUp : kKeyUp);
            break;
        case VK_DOWN:
            PushKey(window, window.m_bShift ? kKeyShiftDown : kKeyDown);
            break;
        case VK_RIGHT:
            PushKey(window, kKeyRight);
            break;
        case VK_LEFT:
            PushKey(window, kKeyLeft);
            break;
        case VK_PRIOR:
            PushKey(window, kKeyPageUp);
            break;
        case VK_NEXT:
            PushKey(window, kKeyPageDown);
            break;
        // Other virtual keys push nothing here; character input arrives separately as WM_CHAR.
        default:
            break;
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SHIFT)
            window.m_bShift = false;
        return 0;
    case WM_CHAR:
        PushKey(window, static_cast<int>(wParam));
        return 0;
    case WM_COMMAND:
        CommandMessage(&window, wParam, lParam);
        return 0;
    case WM_DRAWITEM:
        // TRUE tells Windows the owner-drawn button was drawn. If DrawButton declines, default
        // handling takes over.
        if (lParam && DrawButton(window, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)))
            return TRUE;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (lParam && LOWORD(wParam) != SB_ENDSCROLL)
        {
            ScrollBarMessage(hwnd, wParam, lParam);
            // Unlike the main window, a user window also raises kEventAnyScroll after the bar
            // moves.
            DeliverEvent(kEventAnyScroll, hwnd);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_MENUSELECT:
        MenuSelectMessage(wParam, lParam);
        return 0;
    case WM_INITMENUPOPUP:
        KillFocus(window);
        Diagnostic("@INITPOPUP");
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_UNINITMENUPOPUP:
        SetFocus(window);
        Diagnostic("@KILLPOPUP");
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CTLCOLORLISTBOX: {
        LRESULT brush = 0;
        // The LRESULT returned is the brush Windows paints the list box with, and it is used only
        // when ListBoxColours reports that it set one.
        if (ListBoxColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), &brush))
            return brush;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
        // Mouse events are raised only when MoveTo returns true.
        if (window.m_mouse.MoveTo(LOWORD(static_cast<uintptr_t>(lParam)),
                                  HIWORD(static_cast<uintptr_t>(lParam))))
        {
            DeliverEvent(kEventAnyMouse, hwnd);
            DeliverEvent(kEventMouseMove, hwnd);
        }
        return 0;
    // One left press raises three events, in this order: any mouse, mouse click, left mouse click.
    case WM_LBUTTONDOWN:
        window.m_mouse.Click();
        DeliverEvent(kEventAnyMouse, hwnd);
        DeliverEvent(kEventMouseClick, hwnd);
        DeliverEvent(kEventLeftMouseClick, hwnd);
        return 0;
    case WM_LBUTTONUP:
        DeliverEvent(kEventMouseUp, hwnd);
        Diagnostic("Mouse Up!");
        return 0;
    // A middle double-click records a click on the mouse state but raises no event.
    case WM_MBUTTONDBLCLK:
        window.m_mouse.Click();
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// `window` is null for commands reaching the main window. List-box and edit-box notifications are
// handled only for user windows, while button presses are handled for both. The diagnostic line is
// written in every case.
void WindowManager::CommandMessage(UserWindow* window, WPARAM wParam, LPARAM lParam)
{
    const WORD notification = HIWORD(wParam);
    const HWND control = reinterpret_cast<HWND>(lParam);
    RegistryEntry* entry = control ? m_registry.LookupByHandle(control) : nullptr;
    if (entry && window && entry->m_iKind == ObjectKind::ListBox)
    {
        ListBoxCommand(*window, *entry, notification);
    }
    else if (entry && window && entry->m_iKind == ObjectKind::EditBox)
    {
        Diagnostic("EditBox Message = " + std::to_string(notification));
    }
    else if (entry && entry->m_iKind == ObjectKind::Button && entry->m_pButton)
    {
        // Xor with ~0 inverts every bit, so the word flips between two values on each press: 0
        // becomes -1 and -1 becomes 0.
        entry->m_pButton->m_iStateWord.fetch_xor(~0, std::memory_order_acq_rel);
        // A quick second press is a press too.
        if (notification == BN_DOUBLECLICKED)
            SendMessageA(control, WM_LBUTTONDOWN, 0, 0);
    }
    if (DiagnosticsWanted())
        Diagnostic("Command = " + std::to_string(notification) +
                   " -- LO = " + std::to_string(LOWORD(wParam)) + " -- " + HandleText(control));
}

// lParam is the scroll-bar control; the owning window is not needed. The new position is worked
// out from the bar's current one.
void WindowManager::ScrollBarMessage(HWND, WPARAM wParam, LPARAM lParam)
{
    const HWND bar = reinterpret_cast<HWND>(lParam);
    int position = GetScrollPos(bar, SB_CTL);
    switch (LOWORD(wParam))
    {
    case SB_LINEUP:
        position -= kScrollLine;
        break;
    case SB_LINEDOWN:
        position += kScrollLine;
        break;
    case SB_PAGEUP:
        position -= kScrollPage;
        break;
    case SB_PAGEDOWN:
        position += kScrollPage;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // For thumb moves the position travels in HIWORD(wParam), so it is limited to 16 bits.
        position = HIWORD(wParam);
        break;
    default:
        break;
    }
    // Only the lower bound is enforced here. Example: 5 minus a page of 10 gives -5, which is
    // stored as 0.
    position = std::max(position, 0);
    SetScrollPos(bar, SB_CTL, position, TRUE);
    if (DiagnosticsWanted())
        Diagnostic("Scroll = " + std::to_string(position) + " -- code = " + std::to_string(LOWORD(wParam)) +
                   " -- " + HandleText(bar));
}

void WindowManager::MenuSelectMessage(WPARAM wParam, LPARAM lParam)
{
    // Menu selection is only logged, so nothing is done when diagnostics are off.
    if (!DiagnosticsWanted())
        return;
    const WORD flags = HIWORD(wParam);
    std::string text = "MENU: item = " + std::to_string(LOWORD(wParam)) +
                       " menu = " + HandleText(reinterpret_cast<const void*>(lParam));
    if (flags & MF_MOUSESELECT)
        text += "  Selected flags = " + std::to_string(flags);
    else
        text += "  NOT Selected";
    Diagnostic(text);
}

void WindowManager::PaintUserWindow(UserWindow& window)
{
    PAINTSTRUCT paint{};
    RECT update{};
    // exchange reads and clears the pending flag in one step, so a request that arrives after this
    // point stays set for the next paint.
    const bool pending = window.m_bPaintPending.exchange(false, std::memory_order_acq_rel);
    // The update rectangle must be read before BeginPaint, because BeginPaint validates the region
    // and empties it.
    const bool hasUpdate = GetUpdateRect(window.m_hWnd, &update, FALSE) != FALSE;
    BeginPaint(window.m_hWnd, &paint);
    // A hidden window's first paint does not count, so the clearing happens on the first paint
    // after it is shown.
    if (!window.m_bFirstPaintDone && IsWindowVisible(window.m_hWnd))
    {
        // The first paint of a shown window clears it to its background.
        window.m_bFirstPaintDone = true;
        window.FillBackground();
    }
    else if (pending || hasUpdate || paint.fErase)
    {
        if (window.m_bOffScreen.load(std::memory_order_acquire))
            window.CopyOffScreenToScreen();
        else
            Refresh(window);
    }
    EndPaint(window.m_hWnd, &paint);
}

// Drops the window from the window list and from the main-window slot, releases its surfaces and
// marks its entry removed. Closing window id 1 outside teardown then ends the program.
void WindowManager::UserWindowDestroyed(RegistryEntry& entry)
{
    UserWindow* window = entry.m_pUserWindow.get();
    // std::erase removes every occurrence of the pointer from the list.
    std::erase(m_userWindows, window);
    if (m_pMainUserWindow.load(std::memory_order_acquire) == window)
        m_pMainUserWindow.store(nullptr, std::memory_order_release);
    if (window)
        window->ReleaseSurfaces();
    m_registry.MarkRemoved(entry);

    // Closing the first window ends the program.
    constexpr int kFirstId = 1;
    if (entry.Id() == kFirstId && !m_bTearingDown)
    {
        // With an application window, the close is posted to it. Without one, the message loop is
        // asked to quit.
        if (HWND application = m_pSystem->ApplicationWindow())
            PostMessageA(application, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
    }
}

} // namespace toolkit
