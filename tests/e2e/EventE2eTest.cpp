// Waiting for a user on a real X display: starts Xvfb on a free display, runs
// event_demo there (a worker waits for a click in the first window), clicks the window
// with xdotool as a user would, and checks that the worker woke and that the text it
// wrote appears on the screen.

#include "DemoMain.h"
#include "Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFrameX = 200, kFrameY = 150, kFrameW = 420, kFrameH = 300;
// Where event_demo writes its text, in client coordinates, and how large a box holds it.
constexpr int kTextX = 20, kTextY = 20, kTextBoxW = 300, kTextBoxH = 24;
// Where the test clicks, in client coordinates: well away from the text.
constexpr int kClickX = 200, kClickY = 200;
constexpr std::uint32_t kTextColour = 0xFFFFFF;   // white on the window's dark blue
constexpr std::uint32_t kMarkupColour = 0xFFFF00; // the {y} part of the text
constexpr int kTextPixelsAtLeast = 40;
constexpr auto kWakeUp = 30s;

int TextPixels(const XwdImage& shot, int left, int top, std::uint32_t colour = kTextColour)
{
    return CountPixels(
        shot, Rect{left + kTextX, top + kTextY, left + kTextX + kTextBoxW, top + kTextY + kTextBoxH}, colour);
}

TEST(EventE2e, AClickWakesTheWaitingWorker)
{
    ASSERT_NE(DemoPath(), nullptr) << "usage: event_e2e_test PATH-TO-event_demo";

    Desktop desktop;
    std::string line;
    ASSERT_EQ(desktop.Start(DemoCommand(DemoPath(), kFrameX, kFrameY, kFrameW, kFrameH), &line), "")
        << "event_demo did not start waiting";
    const std::string& display = desktop.display;
    Process& demo = desktop.program;
    Rect area;
    ASSERT_TRUE(ReadArea(line, "WAITING", area)) << line;
    const int left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    EXPECT_EQ(right - left > kClickX && bottom - top > kClickY, true) << line;

    // Before the click the window shows no text where the worker will write.
    std::string dump;
    const auto deadline = std::chrono::steady_clock::now() + kWakeUp;
    const auto before = ShotWhen(
        display, [](const XwdImage&) { return true; }, &dump, deadline);
    ASSERT_TRUE(before) << "no screenshot";
    EXPECT_EQ(TextPixels(*before, left, top), 0);

    // Click as a user would; once more if the worker had not begun its wait yet.
    bool woke = false;
    while (!woke && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_TRUE(Click(display, left + kClickX, top + kClickY)) << "xdotool";
        woke = demo.ReadLine(line, 2s);
    }
    ASSERT_TRUE(woke) << "the worker did not wake";
    std::istringstream wokeLine(line);
    std::string word;
    int mouseX = -1, mouseY = -1;
    ASSERT_TRUE((wokeLine >> word >> mouseX >> mouseY) && word == "WOKE") << line;
    EXPECT_EQ(mouseX, kClickX);
    EXPECT_EQ(mouseY, kClickY);

    // And the screen shows what it wrote, its markup rendered.
    int pixels = 0, markupPixels = 0;
    ShotWhen(
        display,
        [&](const XwdImage& after) {
            pixels = TextPixels(after, left, top);
            markupPixels = TextPixels(after, left, top, kMarkupColour);
            return pixels >= kTextPixelsAtLeast && markupPixels >= kTextPixelsAtLeast;
        },
        &dump, deadline);
    EXPECT_GE(pixels, kTextPixelsAtLeast) << "screen " << display;
    EXPECT_GE(markupPixels, kTextPixelsAtLeast) << "screen " << display;
    // The last screenshot stays beside the test for a look (convert it to PNG).
    std::ofstream("event_e2e_after.xwd", std::ios::binary) << dump;

    desktop.Stop();
}

} // namespace
} // namespace e2e
