// A small program on the toolkit for the end-to-end event test: it opens the first
// window, and a worker thread waits for a mouse click in it as real programs wait for
// their users. When the click wakes the worker, it writes a line of text into the
// window (markup printing) and says where the mouse was.
//
//   event_demo [--frame X,Y,W,H] [--seconds N]
//
// Prints "WAITING left top right bottom" (the window's client area on the screen)
// before it waits and "WOKE x y" (client coordinates of the click) when woken.

#include "platform/Win32.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kVersion = "event_demo 0.1";
constexpr platform::UINT_PTR kLifetimeTimer = 1;
constexpr int kDefaultSeconds = 60;
// Where the worker writes its answer, in client coordinates (the test looks there).
constexpr int kTextX = 20, kTextY = 20;
constexpr const char* kText = "Clicked! {y}The worker woke up.{/}";

void LifetimeOver(platform::HWND, platform::UINT, platform::UINT_PTR, platform::DWORD)
{
    platform::PostQuitMessage(0);
}

} // namespace

int main(int argc, char** argv)
{
    int x = 100, y = 80, w = 400, h = 300;
    int seconds = kDefaultSeconds;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(arg, "--help"))
        {
            std::printf("usage: event_demo [--frame X,Y,W,H] [--seconds N]\n"
                        "Opens a window and waits on a worker thread for a click in it.\n");
            return 0;
        }
        if (!std::strcmp(arg, "--version"))
        {
            std::printf("%s\n", kVersion);
            return 0;
        }
        if (!std::strcmp(arg, "--frame") && value && std::sscanf(value, "%d,%d,%d,%d", &x, &y, &w, &h) == 4)
        {
            ++i;
        }
        else if (!std::strcmp(arg, "--seconds") && value)
        {
            seconds = std::atoi(value);
            ++i;
        }
        else
        {
            std::fprintf(stderr, "event_demo: bad argument '%s' (try --help)\n", arg);
            return 2;
        }
    }

    platform::UseRealDisplay();
    toolkit::WindowManager manager;
    const int first = manager.OpenFrame(x, y, w, h, "Tessera event test", "");
    if (first == 0)
    {
        std::fprintf(stderr, "event_demo: cannot open the first window\n");
        return 1;
    }
    platform::SetTimer(nullptr, kLifetimeTimer, static_cast<platform::UINT>(seconds) * 1000, &LifetimeOver);

    std::thread worker([&] {
        const platform::HWND window = manager.Lookup(first)->m_hWnd;
        platform::RECT client{};
        platform::GetClientRect(window, &client);
        platform::POINT origin{};
        platform::ClientToScreen(window, &origin);
        std::printf("WAITING %ld %ld %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y),
                    static_cast<long>(origin.x + client.right), static_cast<long>(origin.y + client.bottom));
        std::fflush(stdout);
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
        std::printf("WOKE %d %d\n", mouseX, mouseY);
        std::fflush(stdout);
    });

    platform::MSG message{};
    while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        platform::TranslateMessage(&message);
        platform::DispatchMessageA(&message);
    }
    // A worker still waiting goes on once its window is gone.
    manager.Remove(first);
    worker.join();
    return 0;
}
