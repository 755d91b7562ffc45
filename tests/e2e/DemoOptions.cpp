/*
 * Shared plumbing for the demo programs: Parse fills a DemoOptions from the command line,
 * OpenFirstWindow opens the first window at its frame and arms the lifetime timer, and
 * RunMessageLoop then dispatches messages until that timer posts WM_QUIT. Say and SayArea print
 * and flush the lines the tests read. ClientOnScreen converts a window's client area into the
 * screen rectangle those lines report.
 */
#include "DemoOptions.h"

#include "platform/Win32.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace e2e {

namespace {

constexpr platform::UINT_PTR kLifetimeTimer = 1;

// Timer callback for kLifetimeTimer. Posting quit makes GetMessageA return 0 in RunMessageLoop,
// which ends the demo.
void LifetimeOver(platform::HWND, platform::UINT, platform::UINT_PTR, platform::DWORD)
{
    platform::PostQuitMessage(0);
}

} // namespace

bool ParseBox(const char* text, Box& box)
{
    // The values are parsed into a temporary so that `box` is left unchanged on failure. Text
    // after the fourth number is not checked.
    Box read;
    if (!text || std::sscanf(text, "%d,%d,%d,%d", &read.x, &read.y, &read.w, &read.h) != 4)
        return false;
    box = read;
    return true;
}

int DemoOptions::Parse(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(arg, "--help"))
        {
            std::printf("%s", usage);
            return 0;
        }
        if (!std::strcmp(arg, "--version"))
        {
            std::printf("%s 0.1\n", program);
            return 0;
        }
        // Every accepted option consumes the next argument as its value. A missing value or one
        // the option rejects leaves `taken` false, which is reported as a bad argument.
        bool taken = false;
        if (!std::strcmp(arg, "--frame"))
            taken = ParseBox(value, frame);
        else if (!std::strcmp(arg, "--seconds") && value)
        {
            // atoi yields 0 for non-numeric text, and the option is still accepted.
            seconds = std::atoi(value);
            taken = true;
        }
        else if (takesOptions && !std::strcmp(arg, "--options") && value)
        {
            options = value;
            taken = true;
        }
        else
        {
            // If several extra options share a name, the last one decides.
            for (const ExtraOption& option : extra)
                if (!std::strcmp(arg, option.name))
                    taken = value && option.take(value);
        }
        if (!taken)
        {
            std::fprintf(stderr, "%s: bad argument '%s' (try --help)\n", program, arg);
            return 2;
        }
        // Skips the value that the option just consumed.
        ++i;
    }
    return -1;
}

int OpenFirstWindow(toolkit::WindowManager& manager, const DemoOptions& options, const char* title)
{
    const int first =
        manager.OpenFrame(options.frame.x, options.frame.y, options.frame.w, options.frame.h, title, "");
    if (first == 0)
    {
        std::fprintf(stderr, "%s: cannot open the first window\n", options.program);
        return 0;
    }
    StartLifetimeTimer(options.seconds);
    return first;
}

void StartLifetimeTimer(int seconds)
{
    // The lifetime is given in milliseconds: 60 seconds becomes 60000.
    platform::SetTimer(nullptr, kLifetimeTimer, static_cast<platform::UINT>(seconds) * 1000, &LifetimeOver);
}

void Say(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    // Flushing is needed because stdout is a pipe to the test, which waits for each line as it
    // comes.
    std::fflush(stdout);
}

void SayArea(const char* word, const platform::RECT& area)
{
    Say("%s %ld %ld %ld %ld\n", word, static_cast<long>(area.left), static_cast<long>(area.top),
        static_cast<long>(area.right), static_cast<long>(area.bottom));
}

platform::RECT ClientOnScreen(platform::HWND window)
{
    platform::RECT client{};
    platform::GetClientRect(window, &client);
    platform::POINT origin{};
    platform::ClientToScreen(window, &origin);
    // The client rectangle always starts at 0,0, so its right and bottom are the width and height.
    // For example, 400x300 at screen (108,110) gives {108,110,508,410}.
    return platform::RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

void RunMessageLoop()
{
    platform::MSG message{};
    // The loop also stops when GetMessageA returns -1.
    while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        platform::TranslateMessage(&message);
        platform::DispatchMessageA(&message);
    }
}

} // namespace e2e
