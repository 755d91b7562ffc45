// A small program on the toolkit for the end-to-end event test: it opens the first
// window, and a worker thread waits for a mouse click in it as real programs wait for
// their users. When the click wakes the worker, it writes a line of text into the
// window (markup printing) and says where the mouse was.
//
//   event_demo [--frame X,Y,W,H] [--seconds N]
//
// Prints "WAITING left top right bottom" (the window's client area on the screen)
// before it waits and "WOKE x y" (client coordinates of the click) when woken.

#include "DemoOptions.h"
#include "platform/Win32.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdio>
#include <string>
#include <thread>

namespace {

// Where the worker writes its answer, in client coordinates (the test looks there).
constexpr int kTextX = 20, kTextY = 20;
constexpr const char* kText = "Clicked! {y}The worker woke up.{/}";

} // namespace

int main(int argc, char** argv)
{
    e2e::DemoOptions options("event_demo",
                             "usage: event_demo [--frame X,Y,W,H] [--seconds N]\n"
                             "Opens a window and waits on a worker thread for a click in it.\n");
    if (const int status = options.Parse(argc, argv); status >= 0)
        return status;

    platform::UseRealDisplay();
    toolkit::WindowManager manager;
    const int first = e2e::OpenFirstWindow(manager, options, "Tessera event test");
    if (first == 0)
        return 1;

    std::thread worker([&] {
        e2e::SayArea("WAITING", e2e::ClientOnScreen(manager.Lookup(first)->m_hWnd));
        if (manager.WaitForEvents(first, "MouseClick") != 1)
        {
            std::fprintf(stderr, "event_demo: the wait failed\n");
            return;
        }
        int mouseX = 0, mouseY = 0;
        manager.MousePosition(first, &mouseX, &mouseY);
        // Printed into the window from the worker, as programs do.
        toolkit::SetPenPosition(manager, first, kTextX, kTextY);
        toolkit::Print(manager, first, kText);
        manager.Refresh(*manager.LookupUserWindow(first));
        e2e::Say("WOKE %d %d\n", mouseX, mouseY);
    });

    e2e::RunMessageLoop();
    // A worker still waiting goes on once its window is gone.
    manager.Remove(first);
    worker.join();
    return 0;
}
