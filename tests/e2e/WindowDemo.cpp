// A small program on the toolkit for the end-to-end window test: it opens the first
// window and, from a worker thread as real programs do, a child window, then prints
// where they are and runs until it is told to stop or its time is up.
//
//   window_demo --frame X,Y,W,H --child X,Y,W,H [--seconds N]

#include "platform/Win32.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kVersion = "window_demo 0.1";
constexpr platform::UINT_PTR kLifetimeTimer = 1;
constexpr int kDefaultSeconds = 60;

struct Box
{
    int x = 0, y = 0, w = 0, h = 0;
};

bool ParseBox(const char* text, Box& box)
{
    return text && std::sscanf(text, "%d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h) == 4;
}

void PrintRect(const char* name, const platform::RECT& r)
{
    std::printf(" %s %ld %ld %ld %ld", name, static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
}

platform::RECT ClientOnScreen(platform::HWND window)
{
    platform::RECT client{};
    platform::GetClientRect(window, &client);
    platform::POINT origin{};
    platform::ClientToScreen(window, &origin);
    return platform::RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

void LifetimeOver(platform::HWND, platform::UINT, platform::UINT_PTR, platform::DWORD)
{
    platform::PostQuitMessage(0);
}

} // namespace

int main(int argc, char** argv)
{
    Box frame{100, 80, 400, 300};
    Box child{20, 30, 200, 120};
    int seconds = kDefaultSeconds;
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(arg, "--help"))
        {
            std::printf("usage: window_demo [--frame X,Y,W,H] [--child X,Y,W,H] [--seconds N]\n"
                        "Opens a first window and a child window and prints where they are.\n");
            return 0;
        }
        if (!std::strcmp(arg, "--version"))
        {
            std::printf("%s\n", kVersion);
            return 0;
        }
        if (!std::strcmp(arg, "--frame") && ParseBox(value, frame))
        {
            ++i;
        }
        else if (!std::strcmp(arg, "--child") && ParseBox(value, child))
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
            std::fprintf(stderr, "window_demo: bad argument '%s' (try --help)\n", arg);
            return 2;
        }
    }

    platform::UseRealDisplay();
    toolkit::WindowManager manager;
    const int first = manager.OpenFrame(frame.x, frame.y, frame.w, frame.h, "Tessera window test", "");
    if (first == 0)
    {
        std::fprintf(stderr, "window_demo: cannot open the first window\n");
        return 1;
    }
    platform::SetTimer(nullptr, kLifetimeTimer, static_cast<platform::UINT>(seconds) * 1000, &LifetimeOver);

    std::thread worker([&] {
        const int id =
            manager.CreateWindow(first, child.x, child.y, child.w, child.h, "Child", "child raised asdialog");
        if (id == 0)
        {
            std::fprintf(stderr, "window_demo: cannot open the child window\n");
            std::fflush(stderr);
            return;
        }
        const platform::HWND firstWindow = manager.Lookup(first)->m_hWnd;
        const platform::HWND childWindow = manager.Lookup(id)->m_hWnd;
        platform::RECT frameRect{}, childRect{};
        platform::GetWindowRect(firstWindow, &frameRect);
        platform::GetWindowRect(childWindow, &childRect);
        std::printf("READY");
        PrintRect("frame", frameRect);
        PrintRect("client", ClientOnScreen(firstWindow));
        PrintRect("child", childRect);
        PrintRect("childclient", ClientOnScreen(childWindow));
        std::printf(" background %06x childbackground %06x\n",
                    manager.LookupUserWindow(first)->m_rgbBackground,
                    manager.LookupUserWindow(id)->m_rgbBackground);
        std::fflush(stdout);
    });

    platform::MSG message{};
    while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        platform::TranslateMessage(&message);
        platform::DispatchMessageA(&message);
    }
    worker.join();
    return 0;
}
