// The windowed uninstall as a user meets it: quietvistas-setup --uninstall on
// a real X server (Xvfb), its question answered with the keyboard (xdotool),
// the install gone (or kept, after No), the final box closed with Return.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/package/PackageImage.h"

#include "Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace installer_test;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The middle of the screen is not black: a window or a box is up there.
bool SomethingInTheMiddle(const std::string& display)
{
    std::string dump;
    auto shot = e2e::Screenshot(display, &dump);
    return shot && (shot->Pixel(kScreenWidth / 2, kScreenHeight / 2) & 0xFFFFFF) != 0;
}

template <typename Test>
bool WaitFor(Test test, std::chrono::seconds deadline = 30s)
{
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end)
    {
        if (test())
            return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

class WindowedUninstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e2e::StartXServer(server, kScreenWidth, kScreenHeight, display, 20s))
            << "Xvfb did not start";
        setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
        ASSERT_FALSE(setup.empty());
        RunResult r = RunProgram(setup, {"--silent", "--prefix", dir.file("prefix")});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        ASSERT_TRUE(std::filesystem::exists(Product()));
        ASSERT_TRUE(program.Start({setup, "--uninstall", "--prefix", dir.file("prefix")},
                                  {"DISPLAY=" + display, "QV_PRESENTER=sdl"}, 1));
        ASSERT_TRUE(WaitFor([&] { return SomethingInTheMiddle(display); })) << "no question";
    }
    void Key(const std::string& key) { ASSERT_TRUE(e2e::Xdotool(display, {"key", key}, 20s)) << "xdotool"; }
    std::string Product() const { return dir.file("prefix/drive_c/Program Files/QuietVistas Software"); }

    package_test::TempDir dir;
    e2e::Process server;
    std::string display;
    std::string setup;
    e2e::Process program;
};

TEST_F(WindowedUninstall, YesRemovesTheInstallAndTheEndIsAnnounced)
{
    Key("y");
    ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(Product()); })) << "not removed";
    // The final box: the program waits for it to be closed.
    ASSERT_TRUE(WaitFor([&] { return SomethingInTheMiddle(display); })) << "no final box";
    EXPECT_EQ(program.Wait(1s), -1) << "ended without its final box";
    Key("Return");
    EXPECT_EQ(program.Wait(30s), 0);
}

TEST_F(WindowedUninstall, NoKeepsTheInstall)
{
    Key("n");
    EXPECT_EQ(program.Wait(30s), 0);
    EXPECT_TRUE(std::filesystem::exists(Product() + "/QuietVistas/QuietVistas.scr"));
}

} // namespace
