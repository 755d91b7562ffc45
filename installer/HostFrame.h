#pragma once
// The host frame: a window that is never shown and exists so that the
// program has one window whose closing ends it. The toolkit's first window is
// bound to it (closing that window closes the frame); the install worker and
// the close callbacks of the progress window and the finish screen send it
// the close request. Closed, it ends the user-interface thread's message loop.

#include "platform/Types.h"

namespace installer {

class HostFrame
{
public:
    // Registers the class (once) and makes the hidden window on the calling
    // thread, which must run the message loop.
    explicit HostFrame(platform::HINSTANCE instance);
    ~HostFrame();
    HostFrame(const HostFrame&) = delete;
    HostFrame& operator=(const HostFrame&) = delete;

    platform::HWND Handle() const { return m_hWnd; }
    // Sends the close request and waits until it was handled (any thread).
    void Close() const;

private:
    platform::HWND m_hWnd = nullptr;
};

} // namespace installer
