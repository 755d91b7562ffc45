// A small program on the toolkit's application objects for the end-to-end line-input
// test: the user-interface thread makes the application and its first window; a worker
// makes a text window inside it, asks for a name and reads the line the user types, as
// the setup program's worker reads its answers.
//
//   read_line_demo [--frame X,Y,W,H] [--seconds N]
//
// Prints "READY left top right bottom" (the text window on the screen) before it reads
// and "READ <text>" (the line it read) afterwards; the window then greets the user.

#include "DemoOptions.h"
#include "platform/Win32.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/TextWindowOperations.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

// The text window inside the first window, in client coordinates.
constexpr int kTextX = 10, kTextY = 10, kTextMargin = 20;

} // namespace

int main(int argc, char** argv)
{
    e2e::DemoOptions options(
        "read_line_demo", "usage: read_line_demo [--frame X,Y,W,H] [--seconds N]\n"
                          "Opens a window with a text window and reads a typed line on a worker thread.\n");
    if (const int status = options.Parse(argc, argv); status >= 0)
        return status;

    platform::UseRealDisplay();
    toolkit::ToolkitApplication application;
    const std::unique_ptr<toolkit::WindowObject> first = application.CreateWindow(
        options.frame.x, options.frame.y, options.frame.w, options.frame.h, "Tessera line input test", "");
    if (!first)
    {
        std::fprintf(stderr, "read_line_demo: cannot open the first window\n");
        return 1;
    }
    e2e::StartLifetimeTimer(options.seconds);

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
        e2e::SayArea("READY", e2e::ClientOnScreen(text->WindowHandle()));
        const char* line = toolkit::TextWindowReadLine(application.Manager(), text->Id());
        if (!line)
        {
            std::fprintf(stderr, "read_line_demo: the window went away\n");
            return;
        }
        const std::string read = line;
        text->PrintFormatted("\nHello, {g}%s{/}! (%zu characters)\n", read.c_str(), read.size());
        e2e::Say("READ %s\n", read.c_str());
    });

    e2e::RunMessageLoop();
    // A worker still reading goes on once its window is gone.
    if (const int id = textId.load())
        application.Manager().Remove(id);
    application.Manager().Remove(first->Id());
    worker.join();
    return 0;
}
