/*
 * Manages a user window's two GDI surfaces. CreateSurfaces makes the window DC and a client-size
 * memory DC, which are one and the same DC for an image. FillBackground and CopyOffScreenToScreen
 * draw through them. ReleaseSurfaces, which the destructor also runs, waits for m_iBusy to return
 * to Idle before freeing everything. Each method compares the two handles, so an image's shared DC
 * is filled, copied and released only once.
 */
#include "toolkit/windows/UserWindow.h"

#include "toolkit/windows/TextWindow.h"

#include "platform/Gdi.h"
#include "platform/Threads.h"
#include "platform/User.h"

namespace toolkit {

using namespace platform;

UserWindow::UserWindow(WindowManager& manager, HWND owner) : m_manager(manager), m_hOwner(owner) {}

UserWindow::~UserWindow()
{
    ReleaseSurfaces();
}

void UserWindow::CreateSurfaces(int width, int height, bool image, HDC model)
{
    // Sets the size and the background brush before making the DCs. The brush is made only if
    // absent, so an existing one is reused.
    m_bImage = image;
    m_iClientWidth = width;
    m_iClientHeight = height;
    m_rcTextArea = RECT{0, 0, width, height};
    if (!m_hBackgroundBrush)
        m_hBackgroundBrush = CreateSolidBrush(m_rgbBackground);

    if (image)
    {
        // An image has no window: screen and off-screen are the same memory surface.
        m_hOffScreen = CreateCompatibleDC(model);
        m_hOffScreenBitmap = CreateCompatibleBitmap(model ? model : m_hOffScreen, width, height);
        m_hOldBitmap = SelectObject(m_hOffScreen, m_hOffScreenBitmap);
        m_hScreen = m_hOffScreen;
        m_hDrawingTarget.store(m_hOffScreen, std::memory_order_release);
        m_bOffScreen.store(true, std::memory_order_release);
        m_iDrawingMode.store(DrawingMode::AlwaysOffScreen, std::memory_order_release);
        m_bVisible = false;
    }
    else
    {
        // The window DC is held until ReleaseSurfaces. A window's drawing target starts on the
        // screen, while an image always draws off-screen.
        m_hScreen = GetDC(m_hWnd);
        m_hOffScreen = CreateCompatibleDC(m_hScreen);
        m_hOffScreenBitmap = CreateCompatibleBitmap(m_hScreen, width, height);
        m_hOldBitmap = SelectObject(m_hOffScreen, m_hOffScreenBitmap);
        m_hDrawingTarget.store(m_hScreen, std::memory_order_release);
    }

    for (HDC surface : {m_hScreen, m_hOffScreen})
    {
        // Transparent mode keeps text from painting a box behind itself. For an image, both loop
        // passes set up the same DC.
        SetBkMode(surface, TRANSPARENT);
        SetTextColor(surface, m_rgbText);
        if (m_hFont)
            SelectObject(surface, m_hFont);
    }
    if (m_hFont)
    {
        SIZE size{};
        // "gH" spans both ascender and descender. If the measurement fails, m_iLineHeight keeps
        // its previous value.
        if (GetTextExtentPoint32A(m_hOffScreen, "gH", 2, &size))
            m_iLineHeight = size.cy;
    }
    FillBackground();
}

void UserWindow::FillBackground()
{
    const RECT client{0, 0, m_iClientWidth, m_iClientHeight};
    if (m_hOffScreen)
        FillRect(m_hOffScreen, &client, m_hBackgroundBrush);
    if (m_hScreen && m_hScreen != m_hOffScreen)
        FillRect(m_hScreen, &client, m_hBackgroundBrush);
}

void UserWindow::CopyOffScreenToScreen()
{
    // Copies nothing for an image, whose two surfaces are the same DC.
    if (m_hScreen && m_hOffScreen && m_hScreen != m_hOffScreen)
        BitBlt(m_hScreen, 0, 0, m_iClientWidth, m_iClientHeight, m_hOffScreen, 0, 0, SRCCOPY);
}

void UserWindow::ReleaseSurfaces()
{
    // Whoever is printing or switching focus finishes first.
    while (m_iBusy.load(std::memory_order_acquire) != BusyState::Idle)
        Sleep(1);
    m_hDrawingTarget.store(nullptr, std::memory_order_release);
    if (m_hOffScreen)
    {
        // The original bitmap is selected back before DeleteDC, so the client bitmap is no longer
        // selected when it is deleted below.
        if (m_hOldBitmap)
            SelectObject(m_hOffScreen, m_hOldBitmap);
        DeleteDC(m_hOffScreen);
    }
    if (m_hOffScreenBitmap)
        DeleteObject(m_hOffScreenBitmap);
    if (m_hScreen && m_hScreen != m_hOffScreen)
        ReleaseDC(m_hWnd, m_hScreen);
    if (m_hBackgroundBrush)
        DeleteObject(m_hBackgroundBrush);
    // A font from a font specification without a set is the window's own.
    if (m_hFont && !m_pFontEntry)
        DeleteObject(m_hFont);
    // All handles are nulled so a second call, such as the destructor after an explicit release,
    // frees nothing twice.
    m_hFont = nullptr;
    m_hOffScreen = nullptr;
    m_hOffScreenBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_hScreen = nullptr;
    m_hBackgroundBrush = nullptr;
}

} // namespace toolkit
