/*
 * Shows a progress window centred over the hidden main window. The constructor draws the text
 * once, Update redraws only the bar, and Close detaches the callback before closing. When the
 * child window cannot be made, m_window stays null and Update and Close do nothing.
 */
#include "installer/ProgressWindow.h"

#include "installer/FrontEnd.h"
#include "installer/Texts.h"
#include "platform/Win32.h"

#include <string>

namespace installer {

namespace {

// The bar's fill, as a Windows colour value (red 0x80, green 0x80, blue 0xFF).
constexpr int kBarColour = 0xFF8080;

} // namespace

ProgressWindow::ProgressWindow(toolkit::WindowObject& mainWindow, toolkit::CloseCallback onClose,
                               void* argument, const char* ownText)
{
    mainWindow.Hide();
    platform::RECT client{};
    platform::GetClientRect(mainWindow.WindowHandle(), &client);
    // Centred in the main window's client area; a 1024 x 768 client area puts the corner at (362,
    // 309).
    m_window = mainWindow.CreateChildWindow((client.right - 300) / 2, (client.bottom - 150) / 2, 300, 150,
                                            Text(kTitle), Text(kProgressOptions));
    if (!m_window)
        return;
    m_window->SetCloseCallback(onClose, argument);
    m_window->AlwaysOffScreen();
    m_window->Clear(-1, -1);
    m_window->HoldRefresh();
    m_window->SetFont(Text(kTextWindowFont));
    std::string text = ownText ? ownText : Text(kProgressText);
    platform::SIZE extent{};
    platform::GetTextExtentPoint32A(m_window->DrawingContext(), text.c_str(), int(text.size()), &extent);
    platform::RECT inner{};
    platform::GetClientRect(m_window->WindowHandle(), &inner);
    // Centres the measured text in the child's client area.
    m_window->SetPenPosition((inner.right - extent.cx) / 2, (inner.bottom - extent.cy) / 2);
    m_window->Print(text.c_str());
    m_window->Show();
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::Update(uint64_t done, uint64_t total)
{
    if (!m_window)
        return;
    platform::RECT inner{};
    platform::GetClientRect(m_window->WindowHandle(), &inner);
    int percent = ProgressPercent(done, total);
    // For example, a 292-pixel-wide client area at 50 % gives 50 * 284 / 100 = 142 pixels, leaving
    // a 4-pixel margin each side.
    int width = percent * (inner.right - 8) / 100;
    // m_lastWidth starts at -1, so the first call always draws, even at width 0.
    if (width == m_lastWidth)
        return;
    m_lastWidth = width;
    m_window->DrawRectangle(4, inner.bottom - 32, width, 20, kBarColour, -1);
    m_window->ForceRefresh();
}

void ProgressWindow::Close()
{
    if (!m_window)
        return;
    // The callback is removed first, so closing from code does not run onClose.
    m_window->SetCloseCallback(nullptr, nullptr);
    m_window->Close();
    m_window.reset();
}

} // namespace installer
