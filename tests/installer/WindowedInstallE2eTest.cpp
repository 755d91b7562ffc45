// The windowed install as a user meets it: quietvistas-setup on a real X
// server (Xvfb), its three screens checked on screenshots (kept beside the
// test as installer_*.xwd), its buttons clicked with xdotool, its message
// boxes answered with the keyboard.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/installer/JpegSupport.h"
#include "tests/package/PackageImage.h"

#include "Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace installer_test;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// The main window is 700 x 525, centred: its frame at (162, 121) on this
// screen, its 694 x 500 client area at (165, 143). The buttons of the welcome
// screen sit 45 pixels above the client's bottom.
constexpr int kWindowX = 162, kClientX = 165, kClientY = 143;
constexpr int kInstallX = 223, kCancelX = 324, kButtonsY = 609;
constexpr int kBannerX = 512, kBannerY = 190;
// The progress window, 300 x 150, centred over the main window's client
// area: its frame at (362, 318), its close box near the frame's top right.
constexpr int kProgressX = 362, kProgressY = 318, kProgressCloseX = 650, kProgressCloseY = 328;
// The finish screen, 700 x 550 over the main window: its client area at
// (165, 140); its four stacked buttons centred at x 532 from y 504, 34 apart.
constexpr int kFinishClientX = 165, kFinishClientY = 140;
constexpr int kFinishButtonX = 532, kSettingY = 504, kReadMeY = 538, kProductY = 572, kExitY = 606;
// The banner's colour (a plain JPEG of it decodes within a few steps), and
// the progress bar's: red 0x80, green 0x80, blue 0xFF.
constexpr int kBannerRed = 40, kBannerGreen = 160, kBannerBlue = 90;

const std::string kArtefacts = std::string(QV_BINARY_DIR) + "/tests/installer/";

bool Near(uint32_t pixel, int r, int g, int b)
{
    auto close = [](int a, int b) { return a - b < 12 && b - a < 12; };
    return close(int(pixel >> 16 & 0xFF), r) && close(int(pixel >> 8 & 0xFF), g) &&
           close(int(pixel & 0xFF), b);
}

bool IsBanner(uint32_t pixel)
{
    return Near(pixel, kBannerRed, kBannerGreen, kBannerBlue);
}

// Waits until test(screenshot) holds; false after the deadline. With a name,
// the screenshot that passed is kept as an artefact; one that never passed is
// kept as installer_unexpected.xwd.
bool WaitForScreen(const std::string& display, const std::function<bool(const e2e::XwdImage&)>& test,
                   const std::string& keepAs = "", std::chrono::seconds deadline = 30s)
{
    std::string dump;
    auto shot = e2e::ShotWhen(display, test, &dump, std::chrono::steady_clock::now() + deadline);
    const bool passed = shot && test(*shot);
    if (!passed || !keepAs.empty())
        std::ofstream(kArtefacts + (passed ? keepAs : "installer_unexpected.xwd"), std::ios::binary) << dump;
    return passed;
}

void Xdotool(const std::string& display, const std::vector<std::string>& args)
{
    ASSERT_TRUE(e2e::Xdotool(display, args, 20s)) << "xdotool";
}

void ClickAt(const std::string& display, int x, int y)
{
    ASSERT_TRUE(e2e::Click(display, x, y)) << "xdotool";
}

// A message box is up in the middle of the screen: a row of its grey face
// where the screens have none (the welcome screen's text window, the finish
// screen's and the progress window's background, the empty desktop).
bool MessageBoxShown(const e2e::XwdImage& shot)
{
    for (int y = 300; y < 540; y += 2)
    {
        int grey = 0;
        for (int x = 300; x < 720; ++x)
            grey += Near(shot.Pixel(x, y), 212, 208, 200) ? 1 : 0;
        if (grey >= 150)
            return true;
    }
    return false;
}

bool WelcomeShown(const e2e::XwdImage& shot)
{
    return IsBanner(shot.Pixel(kClientX, kClientY)) && IsBanner(shot.Pixel(kBannerX, kBannerY)) &&
           !IsBanner(shot.Pixel(kClientX - 1, kClientY - 1));
}

// The finish screen: its banner from its client area's corner, and under it
// the window's own background (not the grey of the welcome screen).
bool FinishShown(const e2e::XwdImage& shot)
{
    return IsBanner(shot.Pixel(kFinishClientX, kFinishClientY)) && IsBanner(shot.Pixel(kBannerX, 150)) &&
           !IsBanner(shot.Pixel(kFinishClientX - 1, kFinishClientY - 1)) &&
           !Near(shot.Pixel(kWindowX + 10, kButtonsY), 212, 208, 200) && !MessageBoxShown(shot);
}

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes = package_test::ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The value of "name"= in the registry file's text ("" when it is not there).
std::string RegistryValue(const std::string& registry, const std::string& name)
{
    std::string key = "\"" + name + "\"=";
    size_t at = registry.find(key);
    if (at == std::string::npos)
        return "";
    size_t end = registry.find('\n', at);
    std::string value = registry.substr(at + key.size(), end - at - key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
        value.pop_back();
    return value;
}

class WindowedInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e2e::StartXServer(server, kScreenWidth, kScreenHeight, display, 20s))
            << "Xvfb did not start";
    }
    // A setup program of the sample product with a banner and a welcome text;
    // its product program is a script that notes each start, and its read-me
    // is installed as readme.rtf, where the finish screen's button looks.
    void MakeSetup(const std::string& extraManifest = "", Files extraFiles = {}, int needInstallMB = 1)
    {
        std::string welcome = "Welcome to the test product.\r\n\r\nSecond line.";
        Files files = SampleFiles();
        std::string product = "#!/bin/sh\necho started >> \"$QV_TEST_MARKER\"\n";
        files["files/qv.scr"] = std::vector<uint8_t>(product.begin(), product.end());
        files["files/banner.jpg"] = EncodeSolidJpeg(700, 96, kBannerRed, kBannerGreen, kBannerBlue);
        files["files/welcome.txt"] = std::vector<uint8_t>(welcome.begin(), welcome.end());
        for (auto& [name, bytes] : extraFiles)
            files[name] = std::move(bytes);
        std::string manifest = SampleManifest();
        manifest.replace(manifest.find("Read me.first.rtf"), 17, "readme.rtf");
        const std::string need = "key NeedInstallMB = 1\n";
        manifest.replace(manifest.find(need), need.size(),
                         "key NeedInstallMB = " + std::to_string(needInstallMB) + "\n");
        setup = MakeSetupProgram(dir,
                                 manifest +
                                     "file banner.jpg = files/banner.jpg\n"
                                     "file welcome.txt = files/welcome.txt\n" +
                                     extraManifest,
                                 files);
        ASSERT_FALSE(setup.empty());
        productBytes = files["files/qv.scr"];
    }
    void Start(std::vector<std::string> environment = {})
    {
        // A recording xdg-open first on the program's PATH.
        std::filesystem::create_directories(dir.file("bin"));
        const std::string opener = dir.file("bin/xdg-open");
        std::ofstream(opener) << "#!/bin/sh\necho \"$PWD|$*\" >> \"" << dir.file("opened") << "\"\n";
        ::chmod(opener.c_str(), 0755);
        environment.push_back("PATH=" + dir.file("bin") + ":" + std::getenv("PATH"));
        environment.push_back("QV_TEST_MARKER=" + dir.file("started"));
        environment.push_back("DISPLAY=" + display);
        environment.push_back("QV_PRESENTER=sdl");
        program.Stop();
        ASSERT_TRUE(program.Start({setup, "--prefix", dir.file("prefix")}, environment, 1));
    }
    void WaitForWelcome(const std::string& keepAs = "")
    {
        ASSERT_TRUE(WaitForScreen(display, WelcomeShown, keepAs)) << "no welcome screen with its banner";
    }
    std::string ProductFolder() const
    {
        return dir.file("prefix/drive_c/Program Files/QuietVistas Software/QuietVistas/");
    }
    int Lines(const std::string& name) const
    {
        std::string text = std::filesystem::exists(dir.file(name)) ? ReadText(dir.file(name)) : "";
        return int(std::count(text.begin(), text.end(), '\n'));
    }

    package_test::TempDir dir;
    e2e::Process server;
    std::string display;
    std::string setup;
    std::vector<uint8_t> productBytes;
    e2e::Process program;
};

TEST_F(WindowedInstall, InstallThenEveryButtonOfTheFinishScreen)
{
    MakeSetup();
    Start();
    WaitForWelcome("installer_welcome.xwd");
    ClickAt(display, kInstallX, kButtonsY);
    ASSERT_TRUE(WaitForScreen(display, FinishShown, "installer_finish.xwd")) << "no finish screen";
    EXPECT_EQ(package_test::ReadWholeFile(ProductFolder() + "QuietVistas.scr"), productBytes);
    const std::string registry = dir.file("prefix/user.reg");
    const std::string identifier = RegistryValue(ReadText(registry), "InstallationID");
    EXPECT_EQ(identifier.size(), 34u) << identifier; // 32 characters in quotes

    // The system setting, answered by its message box.
    ClickAt(display, kFinishButtonX, kSettingY);
    ASSERT_TRUE(WaitForScreen(display, MessageBoxShown)) << "no message box for the setting";
    Xdotool(display, {"key", "Return"});
    EXPECT_EQ(RegistryValue(ReadText(registry), "SCRNSAVE.EXE"),
              "\"C:\\\\WINDOWS\\\\system32\\\\QuietVistas.scr\"");
    ASSERT_TRUE(WaitForScreen(display, FinishShown)) << "the message box stayed";

    // The read-me and the product, each twice: the buttons serve any number of
    // times (clicks on one button far enough apart to be no double click,
    // which an owner-drawn button does not count as a press).
    for (int time = 1; time <= 2; ++time)
    {
        std::this_thread::sleep_for(600ms);
        ClickAt(display, kFinishButtonX, kReadMeY);
        ClickAt(display, kFinishButtonX, kProductY);
        for (int wait = 0; wait < 100 && (Lines("opened") < time || Lines("started") < time); ++wait)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(Lines("opened"), time);
        EXPECT_EQ(Lines("started"), time);
    }
    // The read-me opens with the desktop's choice, in the product folder.
    std::string folder = ProductFolder();
    folder.pop_back();
    EXPECT_EQ(ReadText(dir.file("opened")).substr(0, ReadText(dir.file("opened")).find('\n')),
              folder + "|" + ProductFolder() + "readme.rtf");

    ClickAt(display, kFinishButtonX, kExitY);
    EXPECT_EQ(program.Wait(30s), 0);

    // A second run: the identifier stays, the folder values are written again.
    std::string text = ReadText(registry);
    text.replace(text.find("\"InstallFolder\"="), 16, "\"InstallFolder\"=\"elsewhere\"\r\n\"Unused\"=");
    std::ofstream(registry, std::ios::binary) << text;
    Start();
    WaitForWelcome();
    ClickAt(display, kInstallX, kButtonsY);
    ASSERT_TRUE(WaitForScreen(display, FinishShown)) << "no finish screen the second time";
    ClickAt(display, kFinishButtonX, kExitY);
    EXPECT_EQ(program.Wait(30s), 0);
    text = ReadText(registry);
    EXPECT_EQ(RegistryValue(text, "InstallationID"), identifier);
    EXPECT_EQ(RegistryValue(text, "InstallFolder"),
              "\"C:\\\\Program Files\\\\QuietVistas Software\\\\QuietVistas\"");
}

TEST_F(WindowedInstall, ClosingTheProgressWindowEndsTheProgram)
{
    // 200 MB in 20 files take long enough to see the progress window and close it.
    constexpr int kParts = 20;
    constexpr size_t kPartSize = 10u << 20;
    std::string manifest;
    Files parts;
    for (int i = 0; i < kParts; ++i)
    {
        std::string name = "part" + std::to_string(i) + ".bin";
        manifest += "key APPLICATIONDATA Entry = " + name + "\nkey APPLICATIONDATA Target = " + name +
                    "\nfile " + name + " = files/" + name + "\n";
        parts["files/" + name] = SampleBytes(kPartSize, 9 + i);
    }
    MakeSetup(manifest, std::move(parts), 210);
    Start();
    WaitForWelcome();
    ClickAt(display, kInstallX, kButtonsY);
    // The progress window comes (its own dark background where the main
    // window's banner was).
    const int barY = kProgressY + 150 - 20;
    ASSERT_TRUE(WaitForScreen(display, [](const e2e::XwdImage& shot) {
        uint32_t inside = shot.Pixel(kProgressX + 20, kProgressY + 40);
        return !IsBanner(shot.Pixel(kBannerX, kBannerY)) && (inside & 0xFF) > 0x40 &&
               (inside >> 16 & 0xFF) < 0x20;
    })) << "no progress window";
    // The program is let go on in short steps until its bar shows, and held
    // there: it still has most of its bytes to write when the close comes.
    // (A ThreadSanitizer build takes many steps.)
    std::string dump;
    std::optional<e2e::XwdImage> shot;
    const auto giveUp = std::chrono::steady_clock::now() + 200s;
    while (std::chrono::steady_clock::now() < giveUp)
    {
        ASSERT_TRUE(program.Signal(SIGSTOP));
        shot = e2e::Screenshot(display, &dump);
        ASSERT_TRUE(shot.has_value());
        if (Near(shot->Pixel(kProgressX + 8, barY), 0x80, 0x80, 0xFF))
            break;
        ASSERT_TRUE(program.Signal(SIGCONT));
        std::this_thread::sleep_for(20ms);
    }
    std::ofstream(kArtefacts + "installer_progress.xwd", std::ios::binary) << dump;
    EXPECT_TRUE(Near(shot->Pixel(kProgressX + 8, barY), 0x80, 0x80, 0xFF));
    EXPECT_FALSE(Near(shot->Pixel(kProgressX + 264, barY), 0x80, 0x80, 0xFF));
    ClickAt(display, kProgressCloseX, kProgressCloseY);
    ASSERT_TRUE(program.Signal(SIGCONT));
    EXPECT_NE(program.Wait(30s), -1) << "the program went on";
    // The install stopped part way, and whatever was being written stays
    // under its temporary name: every part is whole or not there.
    int whole = 0;
    for (int i = 0; i < kParts; ++i)
    {
        std::string part = ProductFolder() + "part" + std::to_string(i) + ".bin";
        if (!std::filesystem::exists(part))
            continue;
        EXPECT_EQ(std::filesystem::file_size(part), kPartSize) << part;
        ++whole;
    }
    EXPECT_LT(whole, kParts);
}

TEST_F(WindowedInstall, CancelEndsWithoutInstalling)
{
    MakeSetup();
    Start();
    WaitForWelcome();
    ClickAt(display, kCancelX, kButtonsY);
    EXPECT_EQ(program.Wait(30s), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("prefix/drive_c/Program Files/QuietVistas Software")));
}

// Each failure shows its message box; answered, the program ends with its
// status and nothing of the product is written.
TEST_F(WindowedInstall, RefusalsAndFaultsEndWithTheirMessage)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> environment;
        int needInstallMB;
        bool damage;
        bool welcomeFirst;
        std::string key;
        int status;
    };
    const Case cases[] = {
        {"Windows 98 answered No", {"QV_WINVER=win98"}, 1, false, false, "n", 1},
        {"Windows 7 answered No", {"QV_WINVER=6.1"}, 1, false, false, "n", 1},
        {"one changed byte", {}, 1, true, false, "Return", 3},
        {"more than the disk holds", {}, 900000000, false, true, "Return", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("prefix"));
        MakeSetup("", {}, c.needInstallMB);
        if (c.damage)
        {
            // A byte in the middle of the package, which lies right before
            // the program's 16-byte trailer.
            std::vector<uint8_t> bytes = package_test::ReadWholeFile(setup);
            const size_t packageLength = package_test::ReadWholeFile(dir.file("setup.voz")).size();
            bytes[bytes.size() - 16 - packageLength / 2] ^= 0x01;
            package_test::WriteWholeFile(setup, bytes);
            std::filesystem::permissions(setup, std::filesystem::perms::owner_all);
        }
        Start(c.environment);
        if (c.welcomeFirst)
        {
            WaitForWelcome();
            ClickAt(display, kInstallX, kButtonsY);
        }
        ASSERT_TRUE(WaitForScreen(display, MessageBoxShown)) << "no message box";
        Xdotool(display, {"key", c.key});
        EXPECT_EQ(program.Wait(30s), c.status);
        EXPECT_FALSE(std::filesystem::exists(dir.file("prefix/drive_c/Program Files/QuietVistas Software")));
    }
}

} // namespace
