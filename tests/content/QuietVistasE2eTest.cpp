// QuietVistas.scr on a real X display (Xvfb on a free display, the SDL
// presenter): it fills the screen with its night, keeps running while nobody
// touches anything, and ends with status 0 when xdotool moves the mouse or
// presses a key.
#include "tests/e2e/Process.h"
#include "tests/e2e/XwdImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::Process;
using e2e::XwdImage;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr auto kTimeout = 30s;

std::optional<XwdImage> Screenshot(const std::string& display)
{
    Process xwd;
    std::string dump;
    if (!xwd.Start({"xwd", "-root", "-silent", "-display", display}, {}, 1))
        return std::nullopt;
    const bool complete = xwd.ReadAll(dump, 20s);
    if (!complete || xwd.Wait(20s) != 0)
        return std::nullopt;
    return XwdImage::Parse(dump);
}

// Night-sky pixels: dark, and bluer than red.
int NightPixels(const XwdImage& shot)
{
    int count = 0;
    for (int y = 0; y < kScreenHeight / 2; y += 2)
        for (int x = 0; x < kScreenWidth; x += 2)
        {
            const std::uint32_t p = shot.Pixel(x, y);
            const int r = int(p >> 16) & 0xFF, b = int(p) & 0xFF;
            count += b > r && b < 140;
        }
    return count;
}

void Xdotool(const std::string& display, const std::vector<std::string>& words)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), words.begin(), words.end());
    Process tool;
    ASSERT_TRUE(tool.Start(argv, {"DISPLAY=" + display}, -1));
    EXPECT_EQ(tool.Wait(10s), 0) << "xdotool";
}

struct UserSign
{
    const char* name;
    std::vector<std::string> first, second; // the second when the first went unseen
};

TEST(QuietVistasE2e, FillsTheScreenAndEndsOnTheFirstSignOfTheUser)
{
    const UserSign signs[] = {
        {"mouse move", {"mousemove", "300", "300"}, {"mousemove", "340", "320"}},
        {"key", {"key", "space"}, {"key", "Return"}},
    };
    for (const UserSign& sign : signs)
    {
        Process server;
        std::string display;
        ASSERT_TRUE(e2e::StartXServer(server, kScreenWidth, kScreenHeight, display, 20s))
            << "Xvfb did not start";
        Process saver;
        ASSERT_TRUE(saver.Start({std::string(QV_CONTENT_DIR) + "/QuietVistas.scr"},
                                {"DISPLAY=" + display, "QV_PRESENTER=sdl"}, 1));

        // Its night covers most of the upper half of the screen.
        bool shown = false;
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (!shown && std::chrono::steady_clock::now() < deadline)
        {
            if (const auto shot = Screenshot(display))
                shown = NightPixels(*shot) > (kScreenWidth / 2) * (kScreenHeight / 4) * 6 / 10;
            if (!shown)
                std::this_thread::sleep_for(250ms);
        }
        ASSERT_TRUE(shown) << "the screensaver's night is not on " << display;

        // Left alone, it goes on.
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(saver.Wait(0ms), -1) << sign.name << ": the screensaver ended by itself";

        Xdotool(display, sign.first);
        int status = saver.Wait(5s);
        if (status == -1)
        {
            Xdotool(display, sign.second);
            status = saver.Wait(kTimeout);
        }
        EXPECT_EQ(status, 0) << sign.name << " did not end the screensaver";
        saver.Stop();
        server.Stop();
    }
}

} // namespace
