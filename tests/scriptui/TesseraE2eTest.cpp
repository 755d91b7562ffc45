// `tessera run` on a real X display (Xvfb, started on a free display): the
// script's window appears with what it drew, waits for a button, a click with
// xdotool goes on with the script, and after the run tessera keeps the window
// until the user closes it with the close button of its caption.

#include "tests/e2e/Process.h"
#include "tests/e2e/XwdImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using e2e::Process;
using e2e::XwdImage;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// tessera opens its first window here, 640 x 480.
constexpr int kWindowX = 40, kWindowY = 40, kWindowW = 640, kWindowH = 480;
constexpr std::uint32_t kGreen = 0x00FF00, kRed = 0xFF0000; // as 0x00RRGGBB
constexpr auto kTimeout = 30s;

const char* const kScript = R"(var b : Integer;
Begin
  Cls(0);
  Rectangle(20, 20, 119, 79, 65280);
  b := CreateButton(260, 200, 120, 40, "Go on");
  repeat xSleep(20); until Window.MouseClicked(b) == 1;
  Cls(255);
End;
)";

std::optional<XwdImage> Screenshot(const std::string& display, std::string* dump)
{
    Process xwd;
    if (!xwd.Start({"xwd", "-root", "-silent", "-display", display}, {}, 1))
        return std::nullopt;
    const bool complete = xwd.ReadAll(*dump, 20s);
    if (!complete || xwd.Wait(20s) != 0)
        return std::nullopt;
    return XwdImage::Parse(*dump);
}

// Pixels of the colour inside the window's frame.
int Count(const XwdImage& shot, std::uint32_t colour)
{
    int count = 0;
    for (int y = kWindowY; y < kWindowY + kWindowH; ++y)
        for (int x = kWindowX; x < kWindowX + kWindowW; ++x)
            count += shot.Pixel(x, y) == colour;
    return count;
}

// Takes screenshots until the test holds or the time is up.
bool Eventually(const std::string& display, const std::function<bool(const XwdImage&)>& test,
                std::string* dump)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (const auto shot = Screenshot(display, dump); shot && test(*shot))
            return true;
        std::this_thread::sleep_for(250ms);
    }
    return false;
}

void Click(const std::string& display, int x, int y)
{
    Process click;
    ASSERT_TRUE(click.Start({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"},
                            {"DISPLAY=" + display}, -1));
    EXPECT_EQ(click.Wait(10s), 0) << "xdotool";
}

TEST(TesseraE2e, TheScriptsWindowOnARealDisplay)
{
    const std::string dir = std::string(QV_BINARY_DIR) + "/tests/scriptui/";
    const std::string script = dir + "e2e_button.tes";
    std::ofstream(script) << kScript;

    Process server;
    std::string display;
    ASSERT_TRUE(e2e::StartXServer(server, kScreenWidth, kScreenHeight, display, 20s)) << "Xvfb did not start";
    Process tessera;
    ASSERT_TRUE(tessera.Start({QV_TESSERA, "run", script}, {"DISPLAY=" + display, "QV_PRESENTER=sdl"}, 1));

    // The rectangle the script drew is on the screen: 100 x 60 green pixels.
    std::string dump;
    EXPECT_TRUE(Eventually(
        display, [](const XwdImage& s) { return Count(s, kGreen) >= 100 * 60; }, &dump))
        << "the script's drawing is not on " << display;
    std::ofstream(dir + "tessera_e2e_before.xwd", std::ios::binary) << dump;

    // The script waits for its button; click its middle (the client area starts
    // below the caption, within 40 pixels of the frame's corner).
    bool red = false;
    for (int attempt = 0; attempt < 5 && !red; ++attempt)
    {
        Click(display, kWindowX + 4 + 320, kWindowY + 24 + 220);
        red = Eventually(
            display, [](const XwdImage& s) { return Count(s, kRed) > 600 * 400; }, &dump);
    }
    EXPECT_TRUE(red) << "the click did not reach the script";
    std::ofstream(dir + "tessera_e2e_after.xwd", std::ios::binary) << dump;

    // The run is over; tessera keeps the window until it is closed.
    EXPECT_EQ(tessera.Wait(1s), -1) << "tessera ended before its window was closed";
    Click(display, kWindowX + kWindowW - 12, kWindowY + 12);
    EXPECT_EQ(tessera.Wait(kTimeout), 0) << "closing the window ends tessera with the run's status";
    tessera.Stop();
    server.Stop();
}

} // namespace
