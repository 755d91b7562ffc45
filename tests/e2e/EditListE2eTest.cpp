// The edit box and the list box on a real X display: starts Xvfb on a free display, runs
// editlist_demo there, clicks into the edit box and types "hello world" with xdotool as a
// user would (the demo's filter makes letters upper case and reads the text back once
// Return is typed), then double-clicks the second line of the list box and expects the
// worker waiting for the ListBox event to wake with that line. Screenshots show the
// controls drawn, the highlighted line's description in its pane, and a list made with
// "noscrollbar" without its scroll bar.

#include "DemoMain.h"
#include "Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kFrameX = 200, kFrameY = 150, kFrameW = 440, kFrameH = 240;
constexpr std::uint32_t kWindowBackground = 0x000060; // dark blue, as 0x00RRGGBB
// The pane beside the list box, in client coordinates of the first window (as the demo
// places it).
constexpr int kPaneX = 220, kPaneY = 20, kPaneW = 180, kPaneH = 110;
constexpr auto kAnswer = 30s;

bool Dark(std::uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
}

// The demo on its own X server, with its READY line read.
struct Session
{
    Desktop desktop;
    const std::string& display = desktop.display;
    Process& demo = desktop.program;
    Rect edit, list;
    int lineHeight = 0;

    void Start(const std::string& listOptions)
    {
        ASSERT_NE(DemoPath(), nullptr) << "usage: editlist_e2e_test PATH-TO-editlist_demo";
        std::string line;
        ASSERT_EQ(desktop.Start(
                      DemoCommand(DemoPath(), kFrameX, kFrameY, kFrameW, kFrameH, {"--options", listOptions}),
                      &line),
                  "")
            << "editlist_demo did not start";
        std::istringstream in(line);
        std::string word;
        ASSERT_TRUE((in >> word >> edit.left >> edit.top >> edit.right >> edit.bottom >> list.left >>
                     list.top >> list.right >> list.bottom >> lineHeight) &&
                    word == "READY")
            << line;
        ASSERT_GT(lineHeight, 5) << line;
    }

    // A screenshot once the condition holds on it (or the last one at the deadline).
    std::optional<XwdImage> ShotWhen(const std::function<bool(const XwdImage&)>& condition, std::string* dump)
    {
        return e2e::ShotWhen(display, condition, dump, std::chrono::steady_clock::now() + kAnswer);
    }
};

TEST(EditListE2e, TypedTextIsFilteredAndADoubleClickWakesTheWorker)
{
    Session session;
    ASSERT_NO_FATAL_FAILURE(session.Start(""));
    const Rect& edit = session.edit;
    const Rect& list = session.list;
    const Rect pane{edit.left - 20 + kPaneX, list.top - 20 + kPaneY, edit.left - 20 + kPaneX + kPaneW,
                    list.top - 20 + kPaneY + kPaneH};

    // Before anyone types: the list shows its lines (light text on the owner's dark blue) and
    // the pane the first line's description.
    std::string dump;
    auto drawn = [&](const XwdImage& shot) {
        const int text =
            CountPixels(shot, Rect{list.left + 4, list.top + 4, list.right - 24, list.bottom - 4},
                        [](std::uint32_t p) { return p != kWindowBackground && !Dark(p); });
        // Inside the pane's frame.
        const Rect inside{pane.left + 6, pane.top + 6, pane.right - 6, pane.bottom - 6};
        const int description =
            CountPixels(shot, inside, [](std::uint32_t p) { return p != kWindowBackground; });
        return text > 100 && description > 50;
    };
    const auto before = session.ShotWhen(drawn, &dump);
    std::ofstream("editlist_e2e_before.xwd", std::ios::binary) << dump;
    ASSERT_TRUE(before && drawn(*before)) << "the list box or its pane is not drawn on " << session.display;

    // Type into the edit box as a user: click into it, type, press Return.
    ASSERT_TRUE(Click(session.display, (edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(Xdotool(session.display, {"type", "--delay", "40", "hello world"}));
    ASSERT_TRUE(Xdotool(session.display, {"key", "Return"}));
    std::string line;
    ASSERT_TRUE(session.demo.ReadLine(line, kAnswer)) << "the demo did not read the text";
    EXPECT_EQ(line, "TEXT HELLO WORLD");
    ASSERT_TRUE(session.demo.ReadLine(line, kAnswer));
    ASSERT_EQ(line, "WAITING");

    // The typed text is on the screen: dark letters on the edit box's light face.
    auto typed = [&](const XwdImage& shot) {
        return CountPixels(shot, Rect{edit.left + 3, edit.top + 3, edit.right - 3, edit.bottom - 3}, Dark) >
               40;
    };
    const auto afterTyping = session.ShotWhen(typed, &dump);
    EXPECT_TRUE(afterTyping && typed(*afterTyping)) << "no typed text in the edit box";

    // Double-click the second line; again if the worker had not begun its wait.
    const std::string lineX = std::to_string(list.left + 30);
    const std::string lineY = std::to_string(list.top + 2 + session.lineHeight + session.lineHeight / 2);
    bool woke = false;
    const auto deadline = std::chrono::steady_clock::now() + kAnswer;
    while (!woke && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_TRUE(Xdotool(session.display,
                            {"mousemove", lineX, lineY, "click", "--repeat", "2", "--delay", "60", "1"}));
        woke = session.demo.ReadLine(line, 2s);
        std::this_thread::sleep_for(600ms);
    }
    ASSERT_TRUE(woke) << "the worker did not wake";
    EXPECT_EQ(line, "CHOSEN 1");

    // The second line is highlighted and the pane shows its description instead of the first.
    const auto after = Screenshot(session.display, &dump);
    std::ofstream("editlist_e2e_after.xwd", std::ios::binary) << dump;
    ASSERT_TRUE(after);
    ASSERT_TRUE(before);
    const Rect second{list.left + 4, list.top + 2 + session.lineHeight + 2, list.right - 24,
                      list.top + 2 + 2 * session.lineHeight - 2};
    auto notBackground = [](std::uint32_t p) { return p != kWindowBackground; };
    EXPECT_GT(CountPixels(*after, second, notBackground),
              (second.right - second.left) * (second.bottom - second.top) / 2)
        << "the second line is not highlighted";
    int changed = 0;
    for (int py = pane.top; py < pane.bottom; ++py)
        for (int px = pane.left; px < pane.right; ++px)
            changed += before->Pixel(px, py) != after->Pixel(px, py);
    EXPECT_GT(changed, 50) << "the pane still shows the first line's description";

    session.desktop.Stop();
}

TEST(EditListE2e, NoScrollBarListHasNone)
{
    // Eight lines do not fit: the default list shows its scroll bar at the right edge, the
    // one made with "noscrollbar" its dark blue background there.
    for (const char* options : {"", "noscrollbar"})
    {
        Session session;
        ASSERT_NO_FATAL_FAILURE(session.Start(options));
        const Rect& list = session.list;
        const Rect edge{list.right - 10, list.top + 20, list.right - 4, list.bottom - 20};
        const int area = (edge.right - edge.left) * (edge.bottom - edge.top);
        std::string dump;
        auto background = [&](const XwdImage& shot) {
            return CountPixels(shot, edge, [](std::uint32_t p) { return p == kWindowBackground; });
        };
        // Wait until the list is drawn (its lines' text), then read the edge.
        const auto shot = session.ShotWhen(
            [&](const XwdImage& s) {
                return CountPixels(s, Rect{list.left + 4, list.top + 4, list.left + 60, list.bottom - 4},
                                   [](std::uint32_t p) { return p != kWindowBackground && !Dark(p); }) > 100;
            },
            &dump);
        ASSERT_TRUE(shot) << options;
        std::ofstream(std::string("editlist_e2e_") + (*options ? options : "scrollbar") + ".xwd",
                      std::ios::binary)
            << dump;
        if (*options)
            EXPECT_EQ(background(*shot), area) << "a scroll bar in a list made with noscrollbar";
        else
            EXPECT_LT(background(*shot), area / 4) << "no scroll bar in the default list";
        session.desktop.Stop();
    }
}

} // namespace
} // namespace e2e
