/*
 * A hidden top-level window whose closing ends the message loop: WM_CLOSE destroys it, and
 * WM_DESTROY posts the quit message.
 */
#include "installer/HostFrame.h"

#include "installer/Texts.h"
#include "platform/User.h"

#include <string>

namespace installer {

namespace {

// The close path runs WM_CLOSE, then DestroyWindow, then WM_DESTROY, then PostQuitMessage(0), so
// the loop ends with code 0.
platform::LRESULT HostProcedure(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam)
{
    switch (message)
    {
    case platform::WM_CLOSE:
        platform::DestroyWindow(hwnd);
        return 0;
    case platform::WM_DESTROY:
        platform::PostQuitMessage(0);
        return 0;
    default:
        return platform::DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

} // namespace

HostFrame::HostFrame(platform::HINSTANCE instance)
{
    const std::string className = Text(kHostFrameClass);
    platform::WNDCLASSEXA wc{};
    // A class already registered for this instance is reused, and wc keeps what was found.
    if (!platform::GetClassInfoExA(instance, className.c_str(), &wc))
    {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &HostProcedure;
        wc.hInstance = instance;
        wc.lpszClassName = className.c_str();
        platform::RegisterClassExA(&wc);
    }
    // Never shown: no WS_VISIBLE, and nothing ever asks for it.
    m_hWnd = platform::CreateWindowExA(0, className.c_str(), "", platform::WS_OVERLAPPEDWINDOW, 0, 0, 1, 1,
                                       nullptr, nullptr, instance, nullptr);
}

HostFrame::~HostFrame()
{
    // IsWindow guards against a window already destroyed through a close request.
    if (platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

void HostFrame::Close() const
{
    // SendMessageA returns only after the procedure has handled WM_CLOSE.
    platform::SendMessageA(m_hWnd, platform::WM_CLOSE, 0, 0);
}

} // namespace installer
