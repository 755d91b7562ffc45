// A themed button on a real X display: starts Xvfb on a free display, runs button_demo
// there (a worker waits for the button's named event), checks that the button is drawn,
// clicks it with xdotool as a user would, and checks that the worker woke with the
// pressed flag set.

#include "DemoMain.h"
#include "Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFrameX = 200, kFrameY = 150, kFrameW = 420, kFrameH = 300;
constexpr std::uint32_t kWindowBackground = 0x000060; // dark blue, as 0x00RRGGBB
constexpr int kFacePixelsAtLeast = 100;
constexpr auto kWakeUp = 30s;

// Pixels inside the rectangle that are not the window's background: the button's face.
int FacePixels(const XwdImage& shot, int left, int top, int right, int bottom)
{
    return CountPixels(shot, Rect{left + 2, top + 2, right - 2, bottom - 2},
                       [](std::uint32_t pixel) { return pixel != kWindowBackground; });
}

TEST(ButtonE2e, AClickOnTheButtonWakesTheWaitingWorker)
{
    ASSERT_NE(DemoPath(), nullptr) << "usage: button_e2e_test PATH-TO-button_demo";

    Desktop desktop;
    std::string line;
    ASSERT_EQ(desktop.Start(DemoCommand(DemoPath(), kFrameX, kFrameY, kFrameW, kFrameH), &line), "")
        << "button_demo did not start waiting";
    const std::string& display = desktop.display;
    Process& demo = desktop.program;
    Rect area;
    ASSERT_TRUE(ReadArea(line, "WAITING", area)) << line;
    const int left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    ASSERT_GT(right - left, 10) << line;
    ASSERT_GT(bottom - top, 10) << line;

    // The button is drawn before anyone clicks it.
    std::string dump;
    const auto deadline = std::chrono::steady_clock::now() + kWakeUp;
    int face = 0;
    ShotWhen(
        display,
        [&](const XwdImage& before) {
            face = FacePixels(before, left, top, right, bottom);
            return face >= kFacePixelsAtLeast;
        },
        &dump, deadline);
    EXPECT_GE(face, kFacePixelsAtLeast) << "the button is not on the screen " << display;
    std::ofstream("button_e2e_before.xwd", std::ios::binary) << dump;

    // Click its middle as a user would; once more if the worker had not begun its wait.
    bool woke = false;
    while (!woke && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_TRUE(Click(display, (left + right) / 2, (top + bottom) / 2)) << "xdotool";
        woke = demo.ReadLine(line, 2s);
        std::this_thread::sleep_for(600ms); // a second click is no double click
    }
    ASSERT_TRUE(woke) << "the worker did not wake";
    std::istringstream wokeLine(line);
    std::string word;
    int pressed = -1;
    ASSERT_TRUE((wokeLine >> word >> pressed) && word == "WOKE") << line;
    EXPECT_EQ(pressed, 1);
    // The last screenshot stays beside the test for a look (convert it to PNG).
    if (Screenshot(display, &dump))
        std::ofstream("button_e2e_after.xwd", std::ios::binary) << dump;

    desktop.Stop();
}

} // namespace
} // namespace e2e
