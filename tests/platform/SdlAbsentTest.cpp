// A program that asks for the real display on a machine where SDL2 cannot be loaded
// ($QV_SDL_LIBRARY names a file that is not there) carries on as when no display can be
// opened: it says so once on standard error and draws its windows off-screen. Its own
// binary, because the presenter is chosen once per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PlatformTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/detail/SdlLibrary.h"

using namespace platform;
using namespace platform::test;

namespace {

constexpr const char* kMissing = "/nonexistent/libSDL2-2.0.so.0";

} // namespace

TEST(SdlAbsent, TheRealDisplayFallsBackToOffScreenWindows)
{
    setenv("QV_SDL_LIBRARY", kMissing, 1);
    // Were SDL loaded after all, its dummy driver would start without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("DISPLAY", ":0", 1);
    unsetenv("QV_PRESENTER");

    testing::internal::CaptureStderr();
    const PresenterKind chosen = UseRealDisplay();
    const PresenterKind again = CurrentPresenter();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(chosen, PresenterKind::Headless);
    EXPECT_EQ(again, PresenterKind::Headless);
    EXPECT_EQ(detail::Sdl(), nullptr);
    EXPECT_EQ(said, "display: the display could not be opened (" + detail::SdlLoadError() +
                        "); windows are drawn off-screen\n");
    EXPECT_NE(said.find(kMissing), std::string::npos) << said;

    // The windows live off-screen: drawn, and their pictures can be taken.
    // The class's navy background is all the window draws.
    RegisterTestClass("SdlAbsentWindow", DefWindowProcA, CreateSolidBrush(RGB(0, 0, 96)));
    HWND hwnd = CreateWindowExA(0, "SdlAbsentWindow", "Absent", WS_POPUP | WS_VISIBLE, 40, 30, 160, 90,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    PumpPending();
    UpdateWindow(hwnd);
    EXPECT_EQ(ComposedPixel(hwnd, 80, 45), 0x000060);

    // The clipboard is the one inside the process.
    ASSERT_TRUE(SetClipboardText("one\r\ntwo"));
    EXPECT_EQ(GetClipboardText(), "one\r\ntwo");
    DestroyWindow(hwnd);
    PumpPending();
}
