// Reading a typed line on a real X display: starts Xvfb on a free display, runs
// read_line_demo there (a worker reads a line from a text window made through the
// application objects), types a name with xdotool as a user would, corrects a typing
// error with Backspace, presses Return, and checks the line the worker read and the
// greeting it printed on the screen.

#include "DemoMain.h"
#include "Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFrameX = 200, kFrameY = 150, kFrameW = 420, kFrameH = 300;
constexpr std::uint32_t kTextColour = 0xFFFFFF;  // white on the window's dark blue
constexpr std::uint32_t kGreenColour = 0x00FF00; // the {g} part of the greeting
constexpr int kTextPixelsAtLeast = 40;
constexpr auto kAnswer = 30s;

TEST(ReadLineE2e, TypedLineWithACorrectionReachesTheWorker)
{
    ASSERT_NE(DemoPath(), nullptr) << "usage: read_line_e2e_test PATH-TO-read_line_demo";

    Desktop desktop;
    std::string line;
    ASSERT_EQ(desktop.Start(DemoCommand(DemoPath(), kFrameX, kFrameY, kFrameW, kFrameH), &line), "")
        << "read_line_demo did not start reading";
    const std::string& display = desktop.display;
    Process& demo = desktop.program;
    Rect box;
    ASSERT_TRUE(ReadArea(line, "READY", box)) << line;
    ASSERT_GT(box.right - box.left, 100) << line;
    ASSERT_GT(box.bottom - box.top, 50) << line;

    // The prompt is painted (by the refresh timer) before anyone types.
    std::string dump;
    const auto deadline = std::chrono::steady_clock::now() + kAnswer;
    int before = 0;
    ShotWhen(
        display,
        [&](const XwdImage& shot) {
            before = CountPixels(shot, box, kTextColour);
            return before >= kTextPixelsAtLeast;
        },
        &dump, deadline);
    ASSERT_GE(before, kTextPixelsAtLeast) << "the prompt is not on the screen " << display;
    std::ofstream("read_line_e2e_before.xwd", std::ios::binary) << dump;

    // The pointer over the text window, then a name with a typing error put right.
    ASSERT_TRUE(Xdotool(display, {"mousemove", std::to_string((box.left + box.right) / 2),
                                  std::to_string((box.top + box.bottom) / 2)}));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(Xdotool(display, {"type", "--delay", "60", "Quiet Vistaz"}));
    ASSERT_TRUE(Xdotool(display, {"key", "--delay", "60", "BackSpace"}));
    ASSERT_TRUE(Xdotool(display, {"type", "--delay", "60", "s"}));
    ASSERT_TRUE(Xdotool(display, {"key", "--delay", "60", "Return"}));

    ASSERT_TRUE(demo.ReadLine(line, kAnswer)) << "the worker read nothing";
    EXPECT_EQ(line, "READ Quiet Vistas");

    // The worker's greeting shows: more white text than the prompt alone, and the name in
    // green.
    int after = 0, green = 0;
    ShotWhen(
        display,
        [&](const XwdImage& shot) {
            after = CountPixels(shot, box, kTextColour);
            green = CountPixels(shot, box, kGreenColour);
            return after > before && green != 0;
        },
        &dump, deadline);
    EXPECT_GT(after, before) << "the typed line and the greeting are not on the screen";
    EXPECT_GT(green, kTextPixelsAtLeast / 2) << "the greeting's name is not drawn in green";
    // The last screenshot stays beside the test for a look (convert it to PNG).
    std::ofstream("read_line_e2e_after.xwd", std::ios::binary) << dump;

    desktop.Stop();
}

} // namespace
} // namespace e2e
