// A small program on the toolkit for the end-to-end window test: it opens the first
// window and, from a worker thread as real programs do, a child window, then prints
// where they are and runs until it is told to stop or its time is up.
//
//   window_demo --frame X,Y,W,H --child X,Y,W,H [--seconds N]

#include "DemoOptions.h"
#include "platform/Win32.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdio>
#include <string>
#include <thread>

namespace {

void PrintRect(const char* name, const platform::RECT& r)
{
    std::printf(" %s %ld %ld %ld %ld", name, static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
}

} // namespace

int main(int argc, char** argv)
{
    e2e::Box child{20, 30, 200, 120};
    e2e::DemoOptions options("window_demo",
                             "usage: window_demo [--frame X,Y,W,H] [--child X,Y,W,H] [--seconds N]\n"
                             "Opens a first window and a child window and prints where they are.\n");
    options.extra.push_back({"--child", [&](const char* value) { return e2e::ParseBox(value, child); }});
    if (const int status = options.Parse(argc, argv); status >= 0)
        return status;

    platform::UseRealDisplay();
    toolkit::WindowManager manager;
    const int first = e2e::OpenFirstWindow(manager, options, "Tessera window test");
    if (first == 0)
        return 1;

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
        PrintRect("client", e2e::ClientOnScreen(firstWindow));
        PrintRect("child", childRect);
        PrintRect("childclient", e2e::ClientOnScreen(childWindow));
        e2e::Say(" background %06x childbackground %06x\n",
                 manager.LookupUserWindow(first)->m_rgbBackground.load(),
                 manager.LookupUserWindow(id)->m_rgbBackground.load());
    });

    e2e::RunMessageLoop();
    worker.join();
    return 0;
}
