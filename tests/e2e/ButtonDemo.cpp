// A small program on the toolkit for the end-to-end button test: it opens the first
// window with a themed button, and a worker thread waits for that button's event, as
// the setup program waits for its users.
//
//   button_demo [--frame X,Y,W,H] [--seconds N] [--options TEXT]
//
// Prints "WAITING left top right bottom" (the button on the screen) before it waits and
// "WOKE pressed" (the button's pressed flag, read and cleared) when woken.

#include "DemoOptions.h"
#include "platform/Win32.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdio>
#include <string>
#include <thread>

namespace {

// Where the button stands, in client coordinates.
constexpr int kButtonX = 150, kButtonY = 120;

} // namespace

int main(int argc, char** argv)
{
    e2e::DemoOptions options("button_demo",
                             "usage: button_demo [--frame X,Y,W,H] [--seconds N] [--options TEXT]\n"
                             "Opens a window with a button named OK and waits on a worker thread for it.\n");
    options.takesOptions = true;
    options.options = "name=OK";
    if (const int status = options.Parse(argc, argv); status >= 0)
        return status;

    platform::UseRealDisplay();
    toolkit::WindowManager manager;
    const int first = e2e::OpenFirstWindow(manager, options, "Tessera button test");
    if (first == 0)
        return 1;

    std::thread worker([&] {
        const int button =
            manager.CreateButton(first, kButtonX, kButtonY, -40, -10, "  OK  ", options.options.c_str());
        if (button == 0)
        {
            std::fprintf(stderr, "button_demo: cannot make the button\n");
            return;
        }
        const toolkit::RegistryEntry* entry = manager.Lookup(button);
        platform::POINT origin{kButtonX, kButtonY};
        platform::ClientToScreen(manager.Lookup(first)->m_hWnd, &origin);
        e2e::SayArea("WAITING", platform::RECT{origin.x, origin.y, origin.x + entry->m_iWidth,
                                               origin.y + entry->m_iHeight});
        if (manager.WaitForEvents(first, "OK") != 1)
        {
            std::fprintf(stderr, "button_demo: the wait failed\n");
            return;
        }
        e2e::Say("WOKE %d\n", manager.WasPressed(button));
    });

    e2e::RunMessageLoop();
    // A worker still waiting goes on once its window is gone.
    manager.Remove(first);
    worker.join();
    return 0;
}
