#pragma once

// What the end-to-end demo programs share: their command line (--help, --version,
// --frame X,Y,W,H, --seconds N, --options TEXT and whatever a demo adds), the first window
// at the frame asked for, the timer that ends the program when its time is up, and the
// message loop, and the lines the test reads.

#include "platform/Win32.h"

#include <functional>
#include <string>
#include <vector>

namespace toolkit {
class WindowManager;
}

namespace e2e {

struct Box
{
    int x = 0, y = 0, w = 0, h = 0;
};

// "X,Y,W,H" into the box; false (the box untouched) when it is not four numbers.
bool ParseBox(const char* text, Box& box);

// An option of one demo only, followed by a value: `take` gets the value and says
// whether it is good.
struct ExtraOption
{
    const char* name;
    std::function<bool(const char* value)> take;
};

struct DemoOptions
{
    DemoOptions(const char* name, const char* help) : program(name), usage(help) {}

    const char* program;            // the demo's name, in its messages
    const char* usage;              // what --help prints (usage line and a description)
    Box frame{100, 80, 400, 300};   // the first window
    int seconds = 60;               // the lifetime
    bool takesOptions = false;      // whether --options TEXT is known
    std::string options;            // the value of --options
    std::vector<ExtraOption> extra; // further options of the demo

    // Reads the command line into the fields. -1 when the demo goes on; otherwise the
    // exit status: 0 after --help or --version, 2 after a bad argument (said on stderr).
    int Parse(int argc, char** argv);
};

// Opens the first window at the frame and starts the lifetime timer; 0 (said on stderr)
// when the window cannot be opened.
int OpenFirstWindow(toolkit::WindowManager& manager, const DemoOptions& options, const char* title);

// Posts WM_QUIT once the demo's seconds are up.
void StartLifetimeTimer(int seconds);

// Prints a line (printf format) for the test reading the demo's output, at once.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "WORD left top right bottom", a place on the screen, as the tests read it (ReadArea).
void SayArea(const char* word, const platform::RECT& area);

// The window's client area in screen coordinates.
platform::RECT ClientOnScreen(platform::HWND window);

// Dispatches the user-interface thread's messages until WM_QUIT.
void RunMessageLoop();

} // namespace e2e
