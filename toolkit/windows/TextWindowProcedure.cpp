// The text window's Win32 side: its window class and procedure, making the text window
// when a "textonly" user window is created, and the shared refresh timer.

#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/User.h"
#include "toolkit/windows/Protocol.h"
#include "toolkit/windows/RegistryEntry.h"
#include "toolkit/windows/TextWindow.h"
#include "toolkit/windows/TextWindowOperations.h"
#include "toolkit/windows/UserWindow.h"
#include "toolkit/windows/WindowManager.h"
#include "toolkit/windows/WindowOptions.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace toolkit {

using namespace platform;

namespace {

// AttachTextWindow adds one for each text window it makes, and TextWindowsCreated reports the
// total.
std::atomic<int> g_iTextWindowsCreated{0};
// AttachTextWindow swaps the main window in here and starts the timer only when the previous value
// was a different window, so attaching more text windows under the same main window does not call
// SetTimer again.
std::atomic<HWND> g_hTimerWindow{nullptr}; // the main window the refresh timer runs on
// Guards RefreshTextWindows against being entered again while its loop runs. It needs no atomic
// because only the user-interface thread touches it.
bool g_bRefreshRunning = false;            // user-interface thread only

// One wheel notch is 120 units and scrolls kWheelLines lines. For example, a delta of -240 gives
// -240 / 120 * 3 = -6, and subtracting that moves 6 lines down. Partial notches under 120 divide
// to 0 and scroll nothing.
constexpr int kWheelDelta = 120;
constexpr int kWheelLines = 3;

// Returns null when the handle has no registry entry or the entry has no user window. When owner
// is given, it is filled in whenever a user window exists, even if that window has no text window.
TextWindow* TextWindowOf(WindowManager& manager, HWND hwnd, UserWindow** owner = nullptr)
{
    RegistryEntry* entry = manager.LookupByHandle(hwnd);
    if (!entry || !entry->m_pUserWindow)
        return nullptr;
    if (owner)
        *owner = entry->m_pUserWindow.get();
    return entry->m_pUserWindow->m_pTextWindow.get();
}

// A weight of 0 keeps the base weight, while italic is always set from the argument. The caller
// owns the new font.
HFONT Derived(const LOGFONTA& base, LONG weight, bool italic)
{
    LOGFONTA font = base;
    if (weight)
        font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    return CreateFontIndirectA(&font);
}

// Nulls all four handles after deleting the ones that exist, so a later call (RebuildTextFonts
// after WM_DESTROY, say) never deletes a font twice.
void DeleteFonts(TextWindow& text)
{
    for (HFONT* font : {&text.m_hNormal, &text.m_hItalic, &text.m_hBold, &text.m_hBoldItalic})
    {
        if (*font)
            DeleteObject(*font);
        *font = nullptr;
    }
}

// Keeps the bar flush with the right edge at full client height. The max with 0 stops its left
// edge going negative when the window is narrower than the bar.
void PlaceScrollBar(TextWindow& text, int width, int height)
{
    if (text.m_hScrollBar)
        MoveWindow(text.m_hScrollBar, std::max(width - text.m_iScrollBarWidth, 0), 0, text.m_iScrollBarWidth,
                   height, FALSE);
}

// The upper bound is the first line of the last page. With m_iScrollMaximum 99 and 20 lines per
// page, the position stops at 80. When there are fewer lines than a page, the bound is 0.
void Scroll(TextWindow& text, HWND hwnd, int position)
{
    if (!text.m_hScrollBar || !text.m_bScrollShown)
        return;
    // No further than the last page.
    position = std::clamp(position, 0, std::max(text.m_iScrollMaximum - text.m_iLinesPerPage + 1, 0));
    // When m_bScrollAllowed is false ("noscrollbar"), the position still changes but the thumb is
    // not redrawn and no repaint is requested here.
    SetScrollPos(text.m_hScrollBar, SB_CTL, position, text.m_bScrollAllowed);
    if (text.m_bScrollAllowed)
        InvalidateRect(hwnd, nullptr, FALSE);
}

// While no text window is attached to the handle, every message goes to the manager's ordinary
// user-window handling. This includes messages that arrive during CreateWindowExA before
// AdoptUserWindow calls AttachTextWindow.
LRESULT TextWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager* manager = WindowManager::Current();
    if (!manager)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    UserWindow* window = nullptr;
    TextWindow* text = TextWindowOf(*manager, hwnd, &window);
    if (!text)
        return manager->UserWindowMessage(hwnd, message, wParam, lParam);

    switch (message)
    {
    case WM_DESTROY:
        text->CloseLog();
        // Cleared with release before the fonts are deleted, so PaintTextWindowNow, which checks
        // it with acquire, stops painting before the fonts go. The message is still forwarded so
        // the user window's own teardown runs.
        text->m_bCreated.store(false, std::memory_order_release);
        DeleteFonts(*text);
        return manager->UserWindowMessage(hwnd, message, wParam, lParam);
    case WM_SIZE: {
        const LRESULT result = manager->UserWindowMessage(hwnd, message, wParam, lParam);
        RECT client{};
        GetClientRect(hwnd, &client);
        // Metrics are recomputed from the new height before UpdateScrollBar, because the lines per
        // page that the scroll bar uses come from them.
        text->RecomputeMetrics(window->m_hOffScreen, client.bottom - client.top);
        PlaceScrollBar(*text, client.right - client.left, client.bottom - client.top);
        text->UpdateScrollBar();
        return result;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased so the system fills nothing before WM_PAINT.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // BeginPaint and EndPaint validate the update region even when PaintTextWindowNow returns
        // early, so WM_PAINT is not posted again for it.
        BeginPaint(hwnd, &paint);
        PaintTextWindowNow(*window);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_VSCROLL: {
        // Only messages from this window's own scroll bar are handled here. The second test
        // matters when there is no bar: a null lParam would otherwise equal the null m_hScrollBar.
        if (reinterpret_cast<HWND>(lParam) != text->m_hScrollBar || !text->m_hScrollBar)
            return manager->UserWindowMessage(hwnd, message, wParam, lParam);
        int position = GetScrollPos(text->m_hScrollBar, SB_CTL);
        switch (LOWORD(wParam))
        {
        case SB_LINEUP:
            --position;
            break;
        case SB_LINEDOWN:
            ++position;
            break;
        case SB_PAGEUP:
            position -= text->m_iLinesPerPage;
            break;
        case SB_PAGEDOWN:
            position += text->m_iLinesPerPage;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The thumb position arrives as 16 bits in the high word. The short cast sign-extends
            // it, and Scroll clamps the result.
            position = static_cast<short>(HIWORD(wParam));
            break;
        default:
            // Codes such as SB_TOP, SB_BOTTOM and SB_ENDSCROLL move nothing and go to the default
            // procedure.
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
        Scroll(*text, hwnd, position);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<short>(HIWORD(wParam));
        Scroll(*text, hwnd, GetScrollPos(text->m_hScrollBar, SB_CTL) - delta / kWheelDelta * kWheelLines);
        return 0;
    }
    default:
        return manager->UserWindowMessage(hwnd, message, wParam, lParam);
    }
}

void RefreshTimerProcedure(HWND, UINT, UINT_PTR, DWORD)
{
    if (WindowManager* manager = WindowManager::Current())
        RefreshTextWindows(*manager);
}

} // namespace

// Registers the class on each call and ignores a failed RegisterClassExA, so MakeUserWindow can
// call it for every "textonly" window and still get the class name. No background brush is set;
// WM_ERASEBKGND returns 1 instead.
const char* RegisterTextWindowClass(WindowManager& manager)
{
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    info.style = CS_HREDRAW | CS_VREDRAW;
    info.hInstance = manager.System().Instance();
    info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    info.lpfnWndProc = &TextWindowProcedure;
    info.lpszClassName = kTextWindowClass;
    RegisterClassExA(&info); // already there is as good
    return kTextWindowClass;
}

// Runs at the end of AdoptUserWindow, after the user window has surfaces and a registry entry,
// which this reads for the parent and marks with the text-window subtype.
void AttachTextWindow(WindowManager& manager, UserWindow& window, const WindowOptions& options)
{
    auto text = std::make_unique<TextWindow>(&window, kTextOnlyWindowLines);
    text->m_hWnd = window.m_hWnd;
    if (options.m_bUseDefaultColours)
    {
        text->m_rgbBackground = GetSysColor(COLOR_WINDOW);
        text->m_rgbText = GetSysColor(COLOR_WINDOWTEXT);
    }
    else
    {
        text->m_rgbBackground = window.m_rgbBackground;
        text->m_rgbText = window.m_rgbText;
    }
    text->m_hBackgroundBrush = CreateSolidBrush(text->m_rgbBackground);
    if (options.m_bUseDefaultFont)
        text->m_hNormal = CreateFontA(-14, 8, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
    else
        RebuildTextFonts(*text, window.m_hFont);
    text->m_bTransparent = options.m_bTransparent;
    // Out-of-range opacities are clamped, so 300 becomes 255 and -5 becomes 0.
    text->m_iBackgroundOpacity = std::clamp(options.m_iTransparencyA, 0, 255);
    text->m_iTextOpacity = std::clamp(options.m_iTransparencyB, 0, 255);

    RECT client{};
    GetClientRect(window.m_hWnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    // See-through windows keep the parent's picture under them.
    UserWindow* parent = window.m_pEntry ? window.m_pEntry->m_pOwner : nullptr;
    if (text->m_bTransparent && parent && parent->m_hOffScreen && width > 0 && height > 0)
    {
        POINT origin{};
        ClientToScreen(window.m_hWnd, &origin);
        text->m_hSaved = CreateCompatibleDC(window.m_hOffScreen);
        text->m_hSavedBitmap = CreateCompatibleBitmap(window.m_hOffScreen, width, height);
        text->m_hOldSavedBitmap = SelectObject(text->m_hSaved, text->m_hSavedBitmap);
        // The source offset is this client origin in screen coordinates minus the parent's client
        // origin. A child at (300, 200) under a parent client at (100, 50) copies from (200, 150)
        // in the parent's picture.
        BitBlt(text->m_hSaved, 0, 0, width, height, parent->m_hOffScreen, origin.x - parent->m_ptClient.x,
               origin.y - parent->m_ptClient.y, SRCCOPY);
    }

    text->m_iScrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    // Created without WS_VISIBLE, at the right edge and full height, like PlaceScrollBar does on
    // resize.
    text->m_hScrollBar = CreateWindowExA(
        0, "ScrollBar", "", WS_CHILD | SBS_VERT, std::max(width - text->m_iScrollBarWidth, 0), 0,
        text->m_iScrollBarWidth, height, window.m_hWnd, nullptr, manager.System().Instance(), nullptr);
    text->m_bScrollAllowed = !options.m_bNoScrollBar;
    text->RecomputeMetrics(window.m_hOffScreen, height);
    // Set last, with release, so a painter that reads true also sees the fonts, brush and metrics
    // set above.
    text->m_bCreated.store(true, std::memory_order_release);
    window.m_pTextWindow = std::move(text);
    if (window.m_pEntry)
        window.m_pEntry->m_iSubtype = kSubtypeTextWindow;
    g_iTextWindowsCreated.fetch_add(1, std::memory_order_relaxed);

    HWND main = manager.MainWindow();
    // exchange returns the previous timer window. The first text window (previous value null)
    // starts the timer, and later ones under the same main window skip SetTimer.
    if (main && g_hTimerWindow.exchange(main, std::memory_order_acq_rel) != main)
        SetTimer(main, kTextRefreshTimer, kTextRefreshMilliseconds, &RefreshTimerProcedure);
}

void RebuildTextFonts(TextWindow& text, HFONT from)
{
    DeleteFonts(text);
    LOGFONTA base{};
    // When there is no source font or GetObjectA fails, the base falls back to height -14, weight
    // 400 and Courier New. The normal and italic fonts keep the base weight, and the bold pair
    // uses 900.
    if (!from || GetObjectA(from, sizeof base, &base) == 0)
    {
        base.lfHeight = -14;
        base.lfWeight = 400;
        std::strcpy(base.lfFaceName, "Courier New");
    }
    text.m_hNormal = Derived(base, 0, false);
    text.m_hItalic = Derived(base, 0, true);
    text.m_hBold = Derived(base, 900, false);
    text.m_hBoldItalic = Derived(base, 900, true);
}

void PaintTextWindowNow(UserWindow& window)
{
    TextWindow* text = window.m_pTextWindow.get();
    // Skips windows without a text window, windows before AttachTextWindow finishes or after
    // WM_DESTROY (m_bCreated false), and windows without an off-screen surface.
    if (!text || !text->m_bCreated.load(std::memory_order_acquire) || !window.m_hOffScreen)
        return;
    RECT client{};
    GetClientRect(window.m_hWnd, &client);
    text->Paint(window.m_hOffScreen, window.m_hScreen, client.right - client.left,
                client.bottom - client.top);
}

int RefreshTextWindows(WindowManager& manager)
{
    // A nested call returns 0 and paints nothing.
    if (g_bRefreshRunning)
        return 0;
    g_bRefreshRunning = true;
    int painted = 0;
    // Repaints only live text-window entries whose TakeChanged returns true, and returns how many
    // it painted.
    for (RegistryEntry* entry = manager.Registry().First(); entry; entry = ObjectRegistry::Next(*entry))
    {
        if (!entry->IsAlive() || entry->m_iSubtype != kSubtypeTextWindow || !entry->m_pUserWindow)
            continue;
        UserWindow& window = *entry->m_pUserWindow;
        TextWindow* text = window.m_pTextWindow.get();
        if (!text || !text->TakeChanged())
            continue;
        text->UpdateScrollBar();
        PaintTextWindowNow(window);
        ++painted;
    }
    g_bRefreshRunning = false;
    return painted;
}

int TextWindowsCreated()
{
    return g_iTextWindowsCreated.load(std::memory_order_relaxed);
}

} // namespace toolkit
