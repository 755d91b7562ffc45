#pragma once

// What the end-to-end tests do on their X server, written once: start Xvfb and a program on
// it, take screenshots of the whole screen (xwd -root), act as the user with xdotool, and
// count pixels of a screenshot.

#include "Process.h"
#include "XwdImage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A rectangle on the screen; right and bottom are outside it.
struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// "X,Y,W,H", as the demos take their first window's frame (--frame).
std::string FrameArgument(int x, int y, int width, int height);

// A demo's command line: its first window at (x, y), width x height, 90 seconds to live,
// then `extra`.
std::vector<std::string> DemoCommand(const std::string& demo, int x, int y, int width, int height,
                                     const std::vector<std::string>& extra = {});

// A line "WORD left top right bottom" (as the demos report a place on the screen) into
// `area`; false when the line is something else.
bool ReadArea(const std::string& line, const std::string& word, Rect& area);

// A screenshot of the whole X screen; `dump` receives xwd's output, whatever became of
// it. Nothing when xwd failed or did not finish in time, or its dump is unreadable; then
// `error` (when given) says why.
std::optional<XwdImage> Screenshot(const std::string& display, std::string* dump,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(20),
                                   std::string* error = nullptr);

// Screenshots, a quarter second apart, until one meets the condition or the deadline
// passes; the last one taken (which may not meet it; `dump` holds its bytes), or nothing
// when none could be taken.
std::optional<XwdImage> ShotWhen(const std::string& display,
                                 const std::function<bool(const XwdImage&)>& condition, std::string* dump,
                                 std::chrono::steady_clock::time_point deadline);

// Runs xdotool with these arguments on the display; true when it succeeded in time.
bool Xdotool(const std::string& display, const std::vector<std::string>& arguments,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Moves the pointer there (screen coordinates) and clicks the button.
bool Click(const std::string& display, int x, int y, int button = 1);

// Pixels of the rectangle that have the colour (0x00RRGGBB) or meet the predicate.
int CountPixels(const XwdImage& shot, const Rect& area, std::uint32_t colour);
int CountPixels(const XwdImage& shot, const Rect& area, const std::function<bool(std::uint32_t)>& wanted);

// A program on its own X server: Xvfb on a free display, the program started there with
// the SDL presenter. Members end in reverse order: the program first, then the server.
struct Desktop
{
    Process server, program;
    std::string display;
    int screenWidth = 1024, screenHeight = 768;

    // Starts both; with `firstLine` it also waits (up to `timeout`) for the program's first
    // line of output. Empty on success, otherwise what went wrong.
    std::string Start(const std::vector<std::string>& argv, std::string* firstLine = nullptr,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
    void Stop()
    {
        program.Stop();
        server.Stop();
    }
};

} // namespace e2e
