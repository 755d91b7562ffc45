// The windowed install as a user meets it: quietvistas-setup on a real X
// server (Xvfb), its welcome screen checked on a screenshot, its buttons
// clicked with xdotool, its message boxes answered with the keyboard.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/installer/JpegSupport.h"
#include "tests/package/PackageImage.h"

#include "Process.h"
#include "XwdImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

using namespace installer_test;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// The main window is 700 x 525, centred: at (162, 121) on this screen. Its
// client area starts below the caption; the buttons sit 45 pixels above its
// bottom. The points below are the middles of the two buttons and a point of
// the banner, as the welcome screen lays them out.
constexpr int kWindowX = 162, kWindowY = 121;
constexpr int kInstallX = 223, kCancelX = 324, kButtonsY = 609;
constexpr int kBannerX = 512, kBannerY = 190;
// The banner's colour (a plain JPEG of it decodes within a few steps).
constexpr int kBannerRed = 40, kBannerGreen = 160, kBannerBlue = 90;

std::optional<e2e::XwdImage> Screenshot(const std::string& display)
{
    e2e::Process xwd;
    std::string dump;
    if (!xwd.Start({"xwd", "-root", "-silent", "-display", display}, {}, 1))
        return std::nullopt;
    if (!xwd.ReadAll(dump, 20s) || xwd.Wait(20s) != 0)
        return std::nullopt;
    return e2e::XwdImage::Parse(dump);
}

bool Near(uint32_t pixel, int r, int g, int b)
{
    auto close = [](int a, int b) { return a - b < 12 && b - a < 12; };
    return close(int(pixel >> 16 & 0xFF), r) && close(int(pixel >> 8 & 0xFF), g) &&
           close(int(pixel & 0xFF), b);
}

// Waits until test(screenshot) holds; false after the deadline.
template <typename Test>
bool WaitForScreen(const std::string& display, Test test, std::chrono::seconds deadline = 30s)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end)
    {
        if (auto shot = Screenshot(display); shot && test(*shot))
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

void Xdotool(const std::string& display, std::vector<std::string> args)
{
    e2e::Process tool;
    args.insert(args.begin(), "xdotool");
    ASSERT_TRUE(tool.Start(args, {"DISPLAY=" + display}, -1));
    ASSERT_EQ(tool.Wait(20s), 0);
}

class WindowedInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e2e::StartXServer(server, kScreenWidth, kScreenHeight, display, 20s))
            << "Xvfb did not start";
        std::string welcome = "Welcome to the test product.\r\n\r\nSecond line.";
        Files files = SampleFiles();
        files["files/banner.jpg"] = EncodeSolidJpeg(700, 100, kBannerRed, kBannerGreen, kBannerBlue);
        files["files/welcome.txt"] = std::vector<uint8_t>(welcome.begin(), welcome.end());
        setup = MakeSetupProgram(dir,
                                 SampleManifest() + "file banner.jpg = files/banner.jpg\n"
                                                    "file welcome.txt = files/welcome.txt\n",
                                 files);
        ASSERT_FALSE(setup.empty());
    }
    void Start(std::vector<std::string> environment = {})
    {
        environment.push_back("DISPLAY=" + display);
        environment.push_back("QV_PRESENTER=sdl");
        ASSERT_TRUE(program.Start({setup, "--prefix", dir.file("prefix")}, environment, 1));
    }
    // The welcome screen is up: its banner at the top of the centred window.
    void WaitForWelcome()
    {
        ASSERT_TRUE(WaitForScreen(display, [](const e2e::XwdImage& shot) {
            return Near(shot.Pixel(kBannerX, kBannerY), kBannerRed, kBannerGreen, kBannerBlue) &&
                   !Near(shot.Pixel(kWindowX - 2, kBannerY), kBannerRed, kBannerGreen, kBannerBlue);
        })) << "no welcome screen with its banner";
    }
    std::string ProductFile() const
    {
        return dir.file("prefix/drive_c/Program Files/QuietVistas Software/QuietVistas/QuietVistas.scr");
    }

    package_test::TempDir dir;
    e2e::Process server;
    std::string display;
    std::string setup;
    e2e::Process program;
};

TEST_F(WindowedInstall, InstallButtonInstallsAndTheEndIsAnnounced)
{
    Start();
    WaitForWelcome();
    Xdotool(display, {"mousemove", std::to_string(kInstallX), std::to_string(kButtonsY), "click", "1"});
    // The main window goes (the progress window comes and goes); the message
    // box that ends the install shows in the middle of the empty screen.
    ASSERT_TRUE(WaitForScreen(display, [](const e2e::XwdImage& shot) {
        return !Near(shot.Pixel(kBannerX, kBannerY), kBannerRed, kBannerGreen, kBannerBlue) &&
               !Near(shot.Pixel(kScreenWidth / 2, kScreenHeight / 2), 0, 0, 0) &&
               Near(shot.Pixel(kWindowX + 5, kButtonsY), 0, 0, 0);
    })) << "no message box at the end";
    EXPECT_TRUE(std::filesystem::exists(ProductFile()));
    Xdotool(display, {"key", "Return"});
    EXPECT_EQ(program.Wait(30s), 0);
    EXPECT_EQ(package_test::ReadWholeFile(ProductFile()), SampleFiles().at("files/qv.scr"));
}

TEST_F(WindowedInstall, CancelEndsWithoutInstalling)
{
    Start();
    WaitForWelcome();
    Xdotool(display, {"mousemove", std::to_string(kCancelX), std::to_string(kButtonsY), "click", "1"});
    EXPECT_EQ(program.Wait(30s), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("prefix/drive_c/Program Files/QuietVistas Software")));
}

TEST_F(WindowedInstall, NoToTheVersionQuestionEndsBeforeAnyOtherWindow)
{
    Start({"QV_WINVER=win98"});
    // The question's box in the middle of the screen, then No.
    ASSERT_TRUE(WaitForScreen(display, [](const e2e::XwdImage& shot) {
        return !Near(shot.Pixel(kScreenWidth / 2, kScreenHeight / 2), 0, 0, 0) &&
               !Near(shot.Pixel(kBannerX, kBannerY), kBannerRed, kBannerGreen, kBannerBlue);
    })) << "no version question";
    Xdotool(display, {"key", "n"});
    EXPECT_EQ(program.Wait(30s), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("prefix/drive_c/Program Files/QuietVistas Software")));
}

} // namespace
