// The same drawing shows the same pixels under the headless presenter and under SDL2. The
// presenter is chosen once per process, so the test draws its scene headless, runs itself
// again under SDL (its dummy video driver: no display needed) to draw the scene there, and
// compares the two pictures byte for byte. Its own binary for the same reason.

#include "UiThreadFixture.h"

#include "platform/Display.h"
#include "toolkit/windows/Drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace toolkit {
namespace {

using namespace platform;

constexpr const char* kOutputVariable = "QV_TEST_SCENE_OUT";

class PresenterScene : public testing::UiThreadFixture
{
protected:
    // Draws the scene into the first window and answers its composed picture.
    std::string DrawScene()
    {
        WindowManager& manager = Manager();
        Clear(manager, 1, 0x808000, 0x400000);
        SetFont(manager, 1, "Arial,20,+bold,+italic,name=Scene");
        Print(manager, 1, "{red}Red{/} {lbg=blue}{y}banded{/}\n{italic}{bold}both{/}{/} {{braces}\n");
        SetPenWidth(manager, 1, 3);
        DrawRectangle(manager, 1, 20, 120, 80, 40, 0x00FF00, 0xFFFFFF);
        DrawLine(manager, 1, 0, 200, 300, 180, 0x00FFFF);
        SetShadow(manager, 3, 70, 3, 3);
        ShadowText(manager, 1, 130, 130, "Shadow text");
        int width = 0, height = 0;
        std::string pixels;
        EXPECT_TRUE(CaptureWindow(Handle(1), &width, &height, &pixels));
        return std::to_string(width) + "x" + std::to_string(height) + ":" + pixels;
    }
};

TEST_F(PresenterScene, SamePixelsHeadlessAndUnderSdl)
{
    if (const char* out = std::getenv(kOutputVariable))
    {
        // The second run: draw under the presenter the environment chose and hand back.
        std::ofstream(out, std::ios::binary)
            << (CurrentPresenter() == PresenterKind::Sdl ? "sdl" : "headless") << "\n"
            << DrawScene();
        return;
    }
    ASSERT_EQ(CurrentPresenter(), PresenterKind::Headless);
    const std::string headless = DrawScene();
    SaveWindowPng(Handle(1), (std::string(QV_BINARY_DIR) + "/tests/toolkit/presenter_scene.png").c_str());

    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string out = std::string(QV_BINARY_DIR) + "/tests/toolkit/presenter_scene_sdl.bin";
    std::remove(out.c_str());
    const std::string command = std::string("QV_PRESENTER=sdl SDL_VIDEODRIVER=dummy ") + kOutputVariable +
                                "='" + out + "' '" + self + "' --gtest_filter=PresenterScene.* > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    const std::string sdl((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (sdl.rfind("sdl\n", 0) != 0)
        GTEST_SKIP() << "SDL2 could not start here";
    EXPECT_TRUE(sdl.substr(4) == headless) << "the pictures differ";
}

} // namespace
} // namespace toolkit
