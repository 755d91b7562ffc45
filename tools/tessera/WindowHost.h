#pragma once
// The window side of `tessera run`: the window system starts, on a
// user-interface thread of its own, only when a script first makes a
// user-interface call; the first window then opens (640 x 480 unless --size or
// the script's CreateWindow says otherwise, titled with the script's name).
// Scripts that never make such a call never start it.

#include "platform/Types.h"
#include "script/ui/UiHost.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tessera {

struct WindowSettings
{
    bool noWindow = false;  // user-interface calls are not available, as in a console host
    bool headless = false;  // no display: the window lives in memory only
    std::string screenshot; // PNG of the first window after the run
    int width = 640, height = 480;
    std::string title;
    bool debugWindow = false; // a text window beside the first one that shows the toolkit's diagnostics
    bool frameless = false;   // the first window without caption and border: all of it is the script's
    bool waitForClose = true; // on a display, wait after the run until the user closes the window
};

class WindowHost
{
public:
    explicit WindowHost(WindowSettings settings);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // The engine's side: openWindow starts the window system.
    scriptui::UiHost& Ui() { return m_ui; }
    bool Opened() const { return m_firstWindow != 0; }

    // After the run: the screenshot when one was asked for (false with a
    // message when it could not be written); then, on a real display, waits
    // until the user closes the window.
    bool Finish(std::string& error);

private:
    int Open(int width, int height, const std::string& title, const std::string& options);
    void UiThread(int width, int height, std::string title, std::string options);
    static void Closed(void* self);

    WindowSettings m_settings;
    scriptui::UiHost m_ui;
    std::thread m_thread;
    platform::DWORD m_uiThreadId = 0;
    int m_firstWindow = 0;
    bool m_started = false;

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ready = false;
    bool m_runOver = false;
    bool m_closed = false;
};

} // namespace tessera
