// The toolkit on a real X display: starts Xvfb on a free display, runs window_demo
// there (first window and a child window, through the SDL presenter), takes a
// screenshot of the whole X screen with xwd and checks where the windows are, how large
// they are and what colour their backgrounds have.

#include "DemoMain.h"
#include "Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFrameX = 150, kFrameY = 100, kFrameW = 420, kFrameH = 320;
constexpr int kChildX = 30, kChildY = 40, kChildW = 200, kChildH = 120;
constexpr auto kShotTimeout = 20s;
constexpr auto kPictureSettles = 30s;

struct Report
{
    Rect frame, client, child, childClient;
    unsigned background = 0, childBackground = 0; // COLORREF: 0x00BBGGRR
};

bool ParseReport(const std::string& line, Report& report)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word != "READY")
        return false;
    auto rect = [&](const char* name, Rect& r) {
        return (in >> word) && word == name && (in >> r.left >> r.top >> r.right >> r.bottom);
    };
    auto colour = [&](const char* name, unsigned& c) {
        return (in >> word) && word == name && (in >> std::hex >> c >> std::dec);
    };
    return rect("frame", report.frame) && rect("client", report.client) && rect("child", report.child) &&
           rect("childclient", report.childClient) && colour("background", report.background) &&
           colour("childbackground", report.childBackground);
}

// A COLORREF as the screen shows it, 0x00RRGGBB.
std::uint32_t ScreenColour(unsigned colourRef)
{
    return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
}

std::string Hex(std::uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", v);
    return text;
}

// Every pixel of the rectangle has the colour; the first one that does not, otherwise.
std::string CheckFilled(const XwdImage& shot, const Rect& r, std::uint32_t colour)
{
    for (int y = r.top; y < r.bottom; ++y)
    {
        for (int x = r.left; x < r.right; ++x)
        {
            if (shot.Pixel(x, y) != colour)
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                       Hex(shot.Pixel(x, y)) + ", not " + Hex(colour);
        }
    }
    return "";
}

// The window's edge on the screen: just inside the rectangle is the window's frame,
// just outside it the root window's background.
std::string CheckEdges(const XwdImage& shot, const Rect& r, std::uint32_t root)
{
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    const struct
    {
        int insideX, insideY, outsideX, outsideY;
        const char* edge;
    } probes[] = {
        {r.left, midY, r.left - 1, midY, "left"},
        {r.right - 1, midY, r.right, midY, "right"},
        {midX, r.top, midX, r.top - 1, "top"},
        {midX, r.bottom - 1, midX, r.bottom, "bottom"},
    };
    for (const auto& p : probes)
    {
        if (shot.Pixel(p.outsideX, p.outsideY) != root)
            return std::string("outside the ") + p.edge + " edge is " +
                   Hex(shot.Pixel(p.outsideX, p.outsideY));
        if (shot.Pixel(p.insideX, p.insideY) == root)
            return std::string("inside the ") + p.edge + " edge is the root colour";
    }
    return "";
}

TEST(WindowE2e, WindowsAppearOnARealDisplayWhereAndHowTheyWereAsked)
{
    ASSERT_NE(DemoPath(), nullptr) << "usage: window_e2e_test PATH-TO-window_demo";

    // Xvfb on a free display, the demo on it; its first line reports the windows.
    Desktop desktop;
    std::string line;
    ASSERT_EQ(desktop.Start(DemoCommand(DemoPath(), kFrameX, kFrameY, kFrameW, kFrameH,
                                        {"--child", FrameArgument(kChildX, kChildY, kChildW, kChildH)}),
                            &line),
              "")
        << "window_demo did not report its windows";
    const std::string& display = desktop.display;
    Report report;
    ASSERT_TRUE(ParseReport(line, report)) << line;

    // The windows are where they were asked to be, as the program sees them.
    EXPECT_EQ(report.frame.left, kFrameX);
    EXPECT_EQ(report.frame.top, kFrameY);
    EXPECT_EQ(report.frame.Width(), kFrameW);
    EXPECT_EQ(report.frame.Height(), kFrameH);
    EXPECT_EQ(report.child.left, report.client.left + kChildX);
    EXPECT_EQ(report.child.top, report.client.top + kChildY);
    EXPECT_EQ(report.child.Width(), kChildW);
    EXPECT_EQ(report.child.Height(), kChildH);
    EXPECT_EQ(report.background, 0x600000u) << "dark blue";

    // And the X screen shows them there. The picture may take a moment to arrive.
    const std::uint32_t background = ScreenColour(report.background);
    const std::uint32_t childBackground = ScreenColour(report.childBackground);
    // The first window's client area, less the child's frame.
    const Rect leftOfChild{report.client.left, report.client.top, report.child.left, report.client.bottom};
    const Rect belowChild{report.client.left, report.child.bottom, report.client.right, report.client.bottom};
    std::string problem = "no screenshot";
    const auto deadline = std::chrono::steady_clock::now() + kPictureSettles;
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::string dump, error;
        const auto shot = Screenshot(display, &dump, kShotTimeout, &error);
        if (!shot)
        {
            problem = "xwd failed: " + error;
        }
        else
        {
            const std::uint32_t root = shot->Pixel(0, 0);
            problem = CheckEdges(*shot, report.frame, root);
            if (problem.empty())
                problem = CheckFilled(*shot, leftOfChild, background);
            if (problem.empty())
                problem = CheckFilled(*shot, belowChild, background);
            if (problem.empty())
                problem = CheckFilled(*shot, report.childClient, childBackground);
            if (problem.empty() && shot->Pixel(report.child.left, report.child.top) == background)
                problem = "the child window's frame is missing";
            if (problem.empty())
                break;
        }
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_EQ(problem, "") << "screen " << display;

    desktop.Stop();
}

TEST(XwdImage, RefusesBrokenDumps)
{
    EXPECT_FALSE(XwdImage::Parse(""));
    EXPECT_FALSE(XwdImage::Parse(std::string(100, '\0')));
    std::string header(100, '\0');
    auto put = [&](int field, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[field * 4 + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    put(0, 100);
    put(1, 7);
    put(2, 2);
    put(4, 2);
    put(5, 1);
    put(11, 32);
    put(12, 8);
    put(14, 0xFF0000);
    put(15, 0x00FF00);
    put(16, 0x0000FF);
    EXPECT_FALSE(XwdImage::Parse(header)) << "no pixels";
    const std::string pixels = std::string("\x33\x22\x11\x00\x66\x55\x44\x00", 8);
    const auto image = XwdImage::Parse(header + pixels);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixel(0, 0), 0x112233u);
    EXPECT_EQ(image->Pixel(1, 0), 0x445566u);
    EXPECT_EQ(image->Pixel(2, 0), 0u);
    put(19, 0xFFFFFFFF);
    EXPECT_FALSE(XwdImage::Parse(header + pixels)) << "colour map beyond the end";
}

} // namespace
} // namespace e2e
