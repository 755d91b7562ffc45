// QuietVistas.scr on a real X display (Xvfb on a free display, the SDL
// presenter): it fills the screen with its night, keeps running while nobody
// touches anything, and ends with status 0 when xdotool moves the mouse or
// presses a key.
#include "tests/e2e/Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::Desktop;
using e2e::XwdImage;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr auto kTimeout = 60s; // a loaded machine draws the first full-screen frames slowly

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
        Desktop desktop;
        ASSERT_EQ(desktop.Start({std::string(QV_CONTENT_DIR) + "/QuietVistas.scr"}), "");

        // Its night covers most of the upper half of the screen.
        const auto night = [](const XwdImage& shot) {
            return NightPixels(shot) > (kScreenWidth / 2) * (kScreenHeight / 4) * 6 / 10;
        };
        std::string dump;
        const auto shot =
            e2e::ShotWhen(desktop.display, night, &dump, std::chrono::steady_clock::now() + kTimeout);
        ASSERT_TRUE(shot && night(*shot)) << "the screensaver's night is not on " << desktop.display;

        // Left alone, it goes on.
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(desktop.program.Wait(0ms), -1) << sign.name << ": the screensaver ended by itself";

        ASSERT_TRUE(e2e::Xdotool(desktop.display, sign.first)) << sign.name;
        int status = desktop.program.Wait(5s);
        if (status == -1)
        {
            ASSERT_TRUE(e2e::Xdotool(desktop.display, sign.second)) << sign.name;
            status = desktop.program.Wait(kTimeout);
        }
        EXPECT_EQ(status, 0) << sign.name << " did not end the screensaver";
        desktop.Stop();
    }
}

} // namespace
