/*
 * Helpers for driving a demo on Xvfb. Desktop::Start brings up the server and then the program
 * with DISPLAY set. Screenshot and ShotWhen capture the root window through xwd into an XwdImage,
 * while Xdotool and Click send input. CountPixels measures a screenshot, and ReadArea parses the
 * rectangles the demo reports. Rect coordinates are screen pixels with an exclusive right and
 * bottom edge.
 */
#include "Desktop.h"

#include <sstream>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;

std::string FrameArgument(int x, int y, int width, int height)
{
    // For example, (200,150,440,240) gives "200,150,440,240".
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," +
           std::to_string(height);
}

std::vector<std::string> DemoCommand(const std::string& demo, int x, int y, int width, int height,
                                     const std::vector<std::string>& extra)
{
    std::vector<std::string> argv{demo, "--frame", FrameArgument(x, y, width, height), "--seconds", "90"};
    // Extra arguments come last, and Parse reads options in order, so a --frame or --seconds given
    // here overrides the default.
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

bool ReadArea(const std::string& line, const std::string& word, Rect& area)
{
    std::istringstream in(line);
    std::string first;
    Rect read;
    // Tokens after the fourth number are ignored.
    if (!(in >> first >> read.left >> read.top >> read.right >> read.bottom) || first != word)
        return false;
    area = read;
    return true;
}

std::optional<XwdImage> Screenshot(const std::string& display, std::string* dump,
                                   std::chrono::milliseconds timeout, std::string* error)
{
    // The dump is cleared first so bytes from an earlier call never remain after a failure.
    dump->clear();
    Process xwd;
    if (!xwd.Start({"xwd", "-root", "-silent", "-display", display}, {}, 1))
    {
        if (error)
            *error = "xwd could not be started";
        return std::nullopt;
    }
    // Reading and waiting are each bounded by `timeout`, so one call can take up to twice that
    // long.
    const bool complete = xwd.ReadAll(*dump, timeout);
    const int status = xwd.Wait(timeout);
    if (!complete || status != 0)
    {
        if (error)
            *error =
                complete ? "xwd ended with status " + std::to_string(status) : "xwd did not finish in time";
        return std::nullopt;
    }
    return XwdImage::Parse(*dump, error);
}

std::optional<XwdImage> ShotWhen(const std::string& display,
                                 const std::function<bool(const XwdImage&)>& condition, std::string* dump,
                                 std::chrono::steady_clock::time_point deadline)
{
    std::optional<XwdImage> shot;
    std::string bytes;
    // The deadline is checked only before each attempt, so the last screenshot can run past it by
    // its own timeout.
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (auto next = Screenshot(display, &bytes))
        {
            shot = std::move(next);
            *dump = bytes;
            if (condition(*shot))
                break;
        }
        std::this_thread::sleep_for(250ms);
    }
    return shot;
}

bool Xdotool(const std::string& display, const std::vector<std::string>& arguments,
             std::chrono::milliseconds timeout)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Process tool;
    // DISPLAY is passed in the environment. Success requires the process to start and to exit with
    // status 0 within the timeout.
    return tool.Start(argv, {"DISPLAY=" + display}, -1) && tool.Wait(timeout) == 0;
}

bool Click(const std::string& display, int x, int y, int button)
{
    return Xdotool(display,
                   {"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

int CountPixels(const XwdImage& shot, const Rect& area, std::uint32_t colour)
{
    // Wraps an equality test around the predicate overload.
    return CountPixels(shot, area, [colour](std::uint32_t pixel) { return pixel == colour; });
}

int CountPixels(const XwdImage& shot, const Rect& area, const std::function<bool(std::uint32_t)>& wanted)
{
    int count = 0;
    // An empty or inverted rectangle counts 0 pixels. Rect{0,0,4,3} visits 12 pixels.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += wanted(shot.Pixel(x, y)) ? 1 : 0;
    return count;
}

std::string Desktop::Start(const std::vector<std::string>& argv, std::string* firstLine,
                           std::chrono::milliseconds timeout)
{
    // The X server picks a free display itself and tells us its number when it is ready.
    if (!StartXServer(server, screenWidth, screenHeight, display, 20s))
        return "Xvfb did not start";
    // The program is started only after the server reports its display, because that display goes
    // into the program's DISPLAY variable.
    if (!program.Start(argv, {"DISPLAY=" + display, "QV_PRESENTER=sdl"}, 1))
        return argv.front() + " could not be started";
    if (firstLine && !program.ReadLine(*firstLine, timeout))
        return argv.front() + " printed no first line";
    // An empty string means success.
    return "";
}

} // namespace e2e
