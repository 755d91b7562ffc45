// A small program on the toolkit's application objects for the end-to-end line-input
// test: the user-interface thread makes the application and its first window; a worker
// makes a text window inside it, asks for a name and reads the line the user types, as
// the setup program's worker reads its answers.
//
//   read_line_demo [--frame X,Y,W,H] [--seconds N]
//
// Prints "READY left top right bottom" (the text window on the screen) before it reads
// and "READ <text>" (the line it read) afterwards; the window then greets the user.

#include "platform/Win32.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/TextWindowOperations.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr const char* kVersion = "read_line_demo 0.1";
constexpr platform::UINT_PTR kLifetimeTimer = 1;
constexpr int kDefaultSeconds = 60;
// The text window inside the first window, in client coordinates.
constexpr int kTextX = 10, kTextY = 10, kTextMargin = 20;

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
            std::printf("usage: read_line_demo [--frame X,Y,W,H] [--seconds N]\n"
                        "Opens a window with a text window and reads a typed line on a worker thread.\n");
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
            std::fprintf(stderr, "read_line_demo: bad argument '%s' (try --help)\n", arg);
            return 2;
        }
    }

    platform::UseRealDisplay();
    toolkit::ToolkitApplication application;
    const std::unique_ptr<toolkit::WindowObject> first =
        application.CreateWindow(x, y, w, h, "Tessera line input test", "");
    if (!first)
    {
        std::fprintf(stderr, "read_line_demo: cannot open the first window\n");
        return 1;
    }
    platform::SetTimer(nullptr, kLifetimeTimer, static_cast<platform::UINT>(seconds) * 1000, &LifetimeOver);

    std::atomic<int> textId{0};
    std::thread worker([&] {
        platform::RECT client{};
        platform::GetClientRect(first->WindowHandle(), &client);
        const auto text = first->CreateChildWindow(kTextX, kTextY, client.right - kTextMargin,
                                                   client.bottom - kTextMargin, "Input", "child textonly");
        if (!text)
        {
            std::fprintf(stderr, "read_line_demo: cannot make the text window\n");
            return;
        }
        textId.store(text->Id());
        text->Print("{y}Tessera{/} line input\n");
        text->Print("Your name: ");
        platform::POINT origin{};
        platform::ClientToScreen(text->WindowHandle(), &origin);
        platform::RECT inner{};
        platform::GetClientRect(text->WindowHandle(), &inner);
        std::printf("READY %ld %ld %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y),
                    static_cast<long>(origin.x + inner.right), static_cast<long>(origin.y + inner.bottom));
        std::fflush(stdout);
        const char* line = toolkit::TextWindowReadLine(application.Manager(), text->Id());
        if (!line)
        {
            std::fprintf(stderr, "read_line_demo: the window went away\n");
            return;
        }
        const std::string read = line;
        text->PrintFormatted("\nHello, {g}%s{/}! (%zu characters)\n", read.c_str(), read.size());
        std::printf("READ %s\n", read.c_str());
        std::fflush(stdout);
    });

    platform::MSG message{};
    while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        platform::TranslateMessage(&message);
        platform::DispatchMessageA(&message);
    }
    // A worker still reading goes on once its window is gone.
    if (const int id = textId.load())
        application.Manager().Remove(id);
    application.Manager().Remove(first->Id());
    worker.join();
    return 0;
}
