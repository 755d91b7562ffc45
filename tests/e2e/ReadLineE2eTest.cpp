// Reading a typed line on a real X display: starts Xvfb on a free display, runs
// read_line_demo there (a worker reads a line from a text window made through the
// application objects), types a name with xdotool as a user would, corrects a typing
// error with Backspace, presses Return, and checks the line the worker read and the
// greeting it printed on the screen.

#include "Process.h"
#include "XwdImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {
namespace {

using namespace std::chrono_literals;

const char* g_sDemo = nullptr;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kFrameX = 200, kFrameY = 150, kFrameW = 420, kFrameH = 300;
constexpr std::uint32_t kTextColour = 0xFFFFFF;  // white on the window's dark blue
constexpr std::uint32_t kGreenColour = 0x00FF00; // the {g} part of the greeting
constexpr int kTextPixelsAtLeast = 40;
constexpr auto kServerStart = 20s;
constexpr auto kDemoReady = 30s;
constexpr auto kShotTimeout = 20s;
constexpr auto kAnswer = 30s;

std::optional<XwdImage> Screenshot(const std::string& display, std::string* dump)
{
    Process xwd;
    if (!xwd.Start({"xwd", "-root", "-silent", "-display", display}, {}, 1))
        return std::nullopt;
    const bool complete = xwd.ReadAll(*dump, kShotTimeout);
    const int status = xwd.Wait(kShotTimeout);
    if (!complete || status != 0)
        return std::nullopt;
    return XwdImage::Parse(*dump);
}

struct Box
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

int Pixels(const XwdImage& shot, const Box& box, std::uint32_t colour)
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            count += shot.Pixel(x, y) == colour;
    return count;
}

// Runs xdotool with these arguments on the display; true when it succeeded.
bool Xdotool(const std::string& display, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    Process tool;
    if (!tool.Start(arguments, {"DISPLAY=" + display}, -1))
        return false;
    return tool.Wait(10s) == 0;
}

TEST(ReadLineE2e, TypedLineWithACorrectionReachesTheWorker)
{
    ASSERT_NE(g_sDemo, nullptr) << "usage: read_line_e2e_test PATH-TO-read_line_demo";

    Process server;
    std::string display;
    ASSERT_TRUE(StartXServer(server, kScreenWidth, kScreenHeight, display, kServerStart))
        << "Xvfb did not start";

    Process demo;
    const std::string frame = std::to_string(kFrameX) + "," + std::to_string(kFrameY) + "," +
                              std::to_string(kFrameW) + "," + std::to_string(kFrameH);
    ASSERT_TRUE(demo.Start({g_sDemo, "--frame", frame, "--seconds", "90"},
                           {"DISPLAY=" + display, "QV_PRESENTER=sdl"}, 1));
    std::string line;
    ASSERT_TRUE(demo.ReadLine(line, kDemoReady)) << "read_line_demo did not start reading";
    std::istringstream in(line);
    std::string word;
    Box box;
    ASSERT_TRUE((in >> word >> box.left >> box.top >> box.right >> box.bottom) && word == "READY") << line;
    ASSERT_GT(box.right - box.left, 100) << line;
    ASSERT_GT(box.bottom - box.top, 50) << line;

    // The prompt is painted (by the refresh timer) before anyone types.
    std::string dump;
    const auto deadline = std::chrono::steady_clock::now() + kAnswer;
    int before = 0;
    while (before < kTextPixelsAtLeast && std::chrono::steady_clock::now() < deadline)
    {
        if (const auto shot = Screenshot(display, &dump))
            before = Pixels(*shot, box, kTextColour);
        if (before < kTextPixelsAtLeast)
            std::this_thread::sleep_for(250ms);
    }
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
    while ((after <= before || green == 0) && std::chrono::steady_clock::now() < deadline)
    {
        if (const auto shot = Screenshot(display, &dump))
        {
            after = Pixels(*shot, box, kTextColour);
            green = Pixels(*shot, box, kGreenColour);
        }
        if (after <= before || green == 0)
            std::this_thread::sleep_for(250ms);
    }
    EXPECT_GT(after, before) << "the typed line and the greeting are not on the screen";
    EXPECT_GT(green, kTextPixelsAtLeast / 2) << "the greeting's name is not drawn in green";
    // The last screenshot stays beside the test for a look (convert it to PNG).
    std::ofstream("read_line_e2e_after.xwd", std::ios::binary) << dump;

    demo.Stop();
    server.Stop();
}

} // namespace
} // namespace e2e

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        e2e::g_sDemo = argv[1];
    return RUN_ALL_TESTS();
}
