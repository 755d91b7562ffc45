// The message box on a real X display: starts Xvfb on a free display, runs
// message_box_demo there with the SDL presenter, checks the box on a
// screenshot (centred on its owner, the question icon, the button face),
// answers the first box with the Enter key and the second by clicking No,
// both with xdotool, as a user would.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "Process.h"
#include "XwdImage.h"

namespace {

using namespace std::chrono_literals;
using e2e::Process;
using e2e::XwdImage;

// Holds the path to message_box_demo, taken from the first argument that is left after Google Test
// has removed its own flags; while it is null the test fails at its first assertion.
const char* g_demo = nullptr;

// Each limit bounds one wait: kServerStart for Xvfb, kBoxUp for each READY or ANSWER line,
// kShotTimeout for both reading xwd's output and its exit, and kPictureSettles for all screenshot
// retries together.
constexpr auto kServerStart = 20s;
constexpr auto kBoxUp = 30s;
constexpr auto kShotTimeout = 20s;
constexpr auto kPictureSettles = 30s;
// Compared exactly with XwdImage::Pixel values, so any change in the presenter's colours fails the
// screen check.
constexpr std::uint32_t kQuestionBlue = 0x1040E0;
constexpr std::uint32_t kButtonFace = 0xD4D0C8;

struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    // The integer division rounds down for positive coordinates: left 100, right 301 gives 200.
    int CentreX() const { return (left + right) / 2; }
    int CentreY() const { return (top + bottom) / 2; }
};

struct Ready
{
    Rect box, yes, no;
    int iconX = 0, iconY = 0;
};

// Reads the words in a fixed order; a missing word, a wrong keyword or a non-numeric coordinate
// fails the stream and returns false, and anything after the icon point is ignored.
bool Parse(const std::string& line, Ready& r)
{
    std::istringstream in(line);
    std::string word;
    auto rect = [&](const char* name, Rect& x) {
        return (in >> word) && word == name && (in >> x.left >> x.top >> x.right >> x.bottom);
    };
    return (in >> word) && word == "READY" && rect("box", r.box) && rect("yes", r.yes) && rect("no", r.no) &&
           (in >> word) && word == "icon" && (in >> r.iconX >> r.iconY);
}

// True only when the command starts and exits with status 0 within 10 seconds.
bool RunToEnd(const std::vector<std::string>& argv)
{
    Process p;
    return p.Start(argv, {}, -1) && p.Wait(10s) == 0;
}

// Waits until the screen shows the box; answers what is still wrong ("" when nothing).
std::string CheckScreen(const std::string& display, const Ready& r)
{
    // This value is returned only if no capture could be parsed before the deadline.
    std::string problem = "no screenshot";
    const auto deadline = std::chrono::steady_clock::now() + kPictureSettles;
    while (std::chrono::steady_clock::now() < deadline)
    {
        Process xwd;
        if (!xwd.Start({"xwd", "-root", "-silent", "-display", display}, {}, 1))
            return "xwd does not start";
        std::string dump;
        bool complete = xwd.ReadAll(dump, kShotTimeout);
        int status = xwd.Wait(kShotTimeout);
        // An incomplete read, a non-zero exit or an unparseable dump counts as no screenshot and
        // is retried.
        auto shot = complete && status == 0 ? XwdImage::Parse(dump) : std::nullopt;
        if (shot)
        {
            problem = "";
            // The first failing probe names the problem: the demo's icon point, a point 8 pixels
            // inside the box's lower-left corner, and a point 3 pixels below the No button's top
            // edge at its centre column.
            if (shot->Pixel(r.iconX, r.iconY) != kQuestionBlue)
                problem = "no question icon";
            else if (shot->Pixel(r.box.left + 8, r.box.bottom - 8) != kButtonFace)
                problem = "no button face";
            else if (shot->Pixel(r.no.CentreX(), r.no.top + 3) != kButtonFace)
                problem = "no No button";
            // Returns at once when all three probes match; otherwise it retries every 250 ms and
            // keeps the last problem.
            if (problem.empty())
                return problem;
        }
        std::this_thread::sleep_for(250ms);
    }
    return problem;
}

TEST(MessageBoxE2e, AnsweredByKeyAndClickOnARealDisplay)
{
    ASSERT_NE(g_demo, nullptr) << "usage: message_box_e2e_test PATH-TO-message_box_demo";
    Process server;
    std::string display;
    ASSERT_TRUE(StartXServer(server, 1024, 768, display, kServerStart)) << "Xvfb did not start";

    Process demo;
    ASSERT_TRUE(demo.Start({g_demo, "--seconds", "90"}, {"DISPLAY=" + display, "QV_PRESENTER=sdl"}, 1));
    const std::vector<std::string> xdotool{"env", "DISPLAY=" + display, "xdotool"};
    struct Step
    {
        const char* how;
        int expected;
    };
    // The expected answers are IDYES (6) and IDNO (7): Enter takes the default button, which is
    // Yes here.
    for (const Step& step : {Step{"Enter", 6}, Step{"click No", 7}})
    {
        SCOPED_TRACE(step.how);
        std::string line;
        ASSERT_TRUE(demo.ReadLine(line, kBoxUp)) << "no message box";
        Ready r;
        ASSERT_TRUE(Parse(line, r)) << line;
        // Centred on the owner (162, 121, 700 x 525).
        EXPECT_NEAR(r.box.CentreX(), 162 + 350, 1);
        EXPECT_NEAR(r.box.CentreY(), 121 + 262, 1);
        // EXPECT rather than ASSERT, so the box is still answered and the demo can go on even when
        // the picture is wrong.
        EXPECT_EQ(CheckScreen(display, r), "") << "screen " << display;
        std::vector<std::string> command = xdotool;
        if (step.expected == 6)
            command.insert(command.end(), {"key", "Return"});
        else
            command.insert(command.end(), {"mousemove", std::to_string(r.no.CentreX()),
                                           std::to_string(r.no.CentreY()), "click", "1"});
        ASSERT_TRUE(RunToEnd(command));
        ASSERT_TRUE(demo.ReadLine(line, kBoxUp)) << "no answer";
        EXPECT_EQ(line, "ANSWER " + std::to_string(step.expected));
    }
    // Both boxes are answered, so the demo ends on its own with 0, long before its 90-second
    // limit.
    EXPECT_EQ(demo.Wait(20s), 0);
    server.Stop();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags, so argv[1] is the demo path.
    if (argc > 1)
        g_demo = argv[1];
    return RUN_ALL_TESTS();
}
