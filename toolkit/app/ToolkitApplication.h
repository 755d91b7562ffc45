#pragma once

// The object an application holds for the toolkit as a whole: it starts the window
// system on the thread that makes it (which becomes the user-interface thread and must
// then run the message loop) and hands out window objects.

#include "platform/Types.h"
#include "toolkit/app/ListBoxObject.h"
#include "toolkit/controls/ThemeBinding.h"

#include <cstddef>
#include <memory>

namespace toolkit {

class WindowManager;
class WindowObject;

class ToolkitApplication
{
public:
    static constexpr std::size_t kWorkBufferSize = 10'240;
    // The first window is the frame window's first user window, and children of the
    // application are children of it.
    static constexpr int kFirstWindowId = 1;

    // Starts the window system on the calling thread. Closing the first window closes
    // `applicationWindow`, or ends the message loop when there is none.
    explicit ToolkitApplication(platform::HINSTANCE instance = nullptr,
                                platform::HWND applicationWindow = nullptr,
                                ThemeLibraryLoader* themeLoader = nullptr);
    // Tears the window system down (on the user-interface thread). The first window of a
    // later application in this process is a frame window again.
    ~ToolkitApplication();
    ToolkitApplication(const ToolkitApplication&) = delete;
    ToolkitApplication& operator=(const ToolkitApplication&) = delete;

    WindowManager& Manager() { return *m_pManager; }
    char* WorkBuffer() { return m_pWorkBuffer.get(); }

    // The first window of the process is the frame window with its first user window (id
    // 1), whatever the options say about a parent; `options` go into its options after
    // "title,". It is made on the user-interface thread: another thread that asks first
    // waits until the user-interface thread has made it. Every later window is an
    // ordinary window whose parent is window 1. Null when the window could not be made.
    std::unique_ptr<WindowObject> CreateWindow(int x, int y, int width, int height, const char* title,
                                               const char* options);
    // The same with another parent for the later windows (a window object's child
    // windows): the first window of the process is the frame window all the same.
    static std::unique_ptr<WindowObject> MakeWindow(WindowManager& manager, int parentId, int x, int y,
                                                    int width, int height, const char* title,
                                                    const char* options);

    // A list box in window 1; null when it could not be made.
    std::unique_ptr<ListBoxObject> AddListBox(int x, int y, int width, int height, const char* options);

    // Whether this process made its first window (the frame window) already.
    static bool FirstWindowMade();

private:
    std::unique_ptr<WindowManager> m_pManager;
    std::unique_ptr<char[]> m_pWorkBuffer;
};

} // namespace toolkit
