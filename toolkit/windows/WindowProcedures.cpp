// The window procedures of the hidden main window and of user windows, as far as
// creating, painting and closing windows needs them.

#include "toolkit/windows/WindowManager.h"

#include "platform/Gdi.h"
#include "platform/User.h"
#include "toolkit/windows/Request.h"

namespace toolkit {

using namespace platform;

namespace {

// The main window's own off-screen surface is a token bitmap: it only keeps the
// window system's font and colours selected.
constexpr int kMainOffScreenSize = 10;

} // namespace

LRESULT WindowManager::MainWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE: {
        m_hMainWindow.store(hwnd, std::memory_order_release);
        m_hMainScreen = GetDC(hwnd);
        m_hMainOffScreen = CreateCompatibleDC(m_hMainScreen);
        m_hMainOffScreenBitmap =
            CreateCompatibleBitmap(m_hMainScreen, kMainOffScreenSize, kMainOffScreenSize);
        m_hMainOldBitmap = SelectObject(m_hMainOffScreen, m_hMainOffScreenBitmap);
        const RECT area{0, 0, kMainOffScreenSize, kMainOffScreenSize};
        for (HDC surface : {m_hMainScreen, m_hMainOffScreen})
        {
            SelectObject(surface, m_pSystem->DefaultFont());
            SetTextColor(surface, WindowSystem::kOwnText);
            SetBkColor(surface, WindowSystem::kOwnBackground);
        }
        FillRect(m_hMainOffScreen, &area, m_pSystem->OwnBackgroundBrush());
        SIZE size{};
        if (GetTextExtentPoint32A(m_hMainScreen, "gH", 2, &size))
            m_iMainLineHeight = size.cy;
        return 0;
    }
    case WM_MOVE:
        m_ptMainClient = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case kRequestMessage:
        return HandleRequest(wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT WindowManager::UserWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    RegistryEntry* entry = m_registry.LookupByHandle(hwnd);
    if (!entry)
    {
        // Not registered yet: the creation message registers it.
        if (message == WM_CREATE)
        {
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
    if (!entry->m_pUserWindow)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    UserWindow& window = *entry->m_pUserWindow;

    switch (message)
    {
    case WM_DESTROY:
        UserWindowDestroyed(*entry);
        return 0;
    case WM_MOVE:
        window.m_ptClient = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return 0;
    case WM_ERASEBKGND:
    case WM_SYNCPAINT:
        return 1;
    case WM_PAINT:
        PaintUserWindow(window);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void WindowManager::PaintUserWindow(UserWindow& window)
{
    PAINTSTRUCT paint{};
    RECT update{};
    const bool pending = window.m_bPaintPending.exchange(false, std::memory_order_acq_rel);
    const bool hasUpdate = GetUpdateRect(window.m_hWnd, &update, FALSE) != FALSE;
    BeginPaint(window.m_hWnd, &paint);
    if (!window.m_bFirstPaintDone && IsWindowVisible(window.m_hWnd))
    {
        // The first paint of a shown window clears it to its background.
        window.m_bFirstPaintDone = true;
        window.FillBackground();
    }
    else if ((pending || hasUpdate || paint.fErase) && window.m_bOffScreen.load(std::memory_order_acquire))
    {
        window.CopyOffScreenToScreen();
    }
    EndPaint(window.m_hWnd, &paint);
}

void WindowManager::UserWindowDestroyed(RegistryEntry& entry)
{
    UserWindow* window = entry.m_pUserWindow.get();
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
        if (HWND application = m_pSystem->ApplicationWindow())
            PostMessageA(application, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
    }
}

} // namespace toolkit
