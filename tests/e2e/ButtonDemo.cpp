// A small program on the toolkit for the end-to-end button test: it opens the first
// window with a themed button, and a worker thread waits for that button's event, as
// the setup program waits for its users.
//
//   button_demo [--frame X,Y,W,H] [--seconds N] [--options TEXT]
//
// Prints "WAITING left top right bottom" (the button on the screen) before it waits and
// "WOKE pressed" (the button's pressed flag, read and cleared) when woken.

#include "platform/Win32.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kVersion = "button_demo 0.1";
constexpr platform::UINT_PTR kLifetimeTimer = 1;
constexpr int kDefaultSeconds = 60;
// Where the button stands, in client coordinates.
constexpr int kButtonX = 150, kButtonY = 120;

void LifetimeOver(platform::HWND, platform::UINT, platform::UINT_PTR, platform::DWORD)
{
    platform::PostQuitMessage(0);
}

} // namespace

int main(int argc, char** argv)
{
    int x = 100, y = 80, w = 400, h = 300;
    int seconds = kDefaultSeconds;
    const char* options = "name=OK";
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(arg, "--help"))
        {
            std::printf("usage: button_demo [--frame X,Y,W,H] [--seconds N] [--options TEXT]\n"
                        "Opens a window with a button named OK and waits on a worker thread for it.\n");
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
        else if (!std::strcmp(arg, "--options") && value)
        {
            options = value;
            ++i;
        }
        else if (!std::strcmp(arg, "--seconds") && value)
        {
            seconds = std::atoi(value);
            ++i;
        }
        else
        {
            std::fprintf(stderr, "button_demo: bad argument '%s' (try --help)\n", arg);
            return 2;
        }
    }

    platform::UseRealDisplay();
    toolkit::WindowManager manager;
    const int first = manager.OpenFrame(x, y, w, h, "Tessera button test", "");
    if (first == 0)
    {
        std::fprintf(stderr, "button_demo: cannot open the first window\n");
        return 1;
    }
    platform::SetTimer(nullptr, kLifetimeTimer, static_cast<platform::UINT>(seconds) * 1000, &LifetimeOver);

    std::thread worker([&] {
        const int button = manager.CreateButton(first, kButtonX, kButtonY, -40, -10, "  OK  ", options);
        if (button == 0)
        {
            std::fprintf(stderr, "button_demo: cannot make the button\n");
            return;
        }
        const toolkit::RegistryEntry* entry = manager.Lookup(button);
        platform::POINT origin{kButtonX, kButtonY};
        platform::ClientToScreen(manager.Lookup(first)->m_hWnd, &origin);
        std::printf("WAITING %ld %ld %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y),
                    static_cast<long>(origin.x + entry->m_iWidth),
                    static_cast<long>(origin.y + entry->m_iHeight));
        std::fflush(stdout);
        if (manager.WaitForEvents(first, "OK") != 1)
        {
            std::fprintf(stderr, "button_demo: the wait failed\n");
            return;
        }
        std::printf("WOKE %d\n", manager.WasPressed(button));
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
