// `tessera run` on a real X display (Xvfb, started on a free display): the
// script's window appears with what it drew, waits for a button, a click with
// xdotool goes on with the script, and after the run tessera keeps the window
// until the user closes it with the close button of its caption.

#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using e2e::Process;
using e2e::Rect;
using e2e::XwdImage;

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

// Pixels of the colour inside the window's frame.
int Count(const XwdImage& shot, std::uint32_t colour)
{
    return e2e::CountPixels(shot, Rect{kWindowX, kWindowY, kWindowX + kWindowW, kWindowY + kWindowH}, colour);
}

// Takes screenshots until the test holds or the time is up.
bool Eventually(const std::string& display, const std::function<bool(const XwdImage&)>& test,
                std::string* dump)
{
    const auto shot = e2e::ShotWhen(display, test, dump, std::chrono::steady_clock::now() + kTimeout);
    return shot && test(*shot);
}

TEST(TesseraE2e, TheScriptsWindowOnARealDisplay)
{
    const std::string dir = std::string(QV_BINARY_DIR) + "/tests/scriptui/";
    const std::string script = dir + "e2e_button.tes";
    std::ofstream(script) << kScript;

    e2e::Desktop desktop;
    ASSERT_EQ(desktop.Start({QV_TESSERA, "run", script}), "");
    const std::string& display = desktop.display;
    Process& tessera = desktop.program;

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
        ASSERT_TRUE(e2e::Click(display, kWindowX + 4 + 320, kWindowY + 24 + 220)) << "xdotool";
        red = Eventually(
            display, [](const XwdImage& s) { return Count(s, kRed) > 600 * 400; }, &dump);
    }
    EXPECT_TRUE(red) << "the click did not reach the script";
    std::ofstream(dir + "tessera_e2e_after.xwd", std::ios::binary) << dump;

    // The run is over; tessera keeps the window until it is closed.
    EXPECT_EQ(tessera.Wait(1s), -1) << "tessera ended before its window was closed";
    ASSERT_TRUE(e2e::Click(display, kWindowX + kWindowW - 12, kWindowY + 12)) << "xdotool";
    EXPECT_EQ(tessera.Wait(kTimeout), 0) << "closing the window ends tessera with the run's status";
    desktop.Stop();
}

} // namespace
