// The SDL2 presenter without a display (SDL's dummy or offscreen video
// driver): windows appear as SDL windows showing exactly the composed
// pixels, and SDL input arrives as messages. Its own binary, because the
// presenter is chosen once per process.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// Proc is a plain function with no context of its own, so the left-button presses it sees are kept
// here for the test to read; the click test clears the list before it sends its event.
std::vector<MSG> g_clicks;

// Paints the whole client area navy with white text, so the SDL window has pixels to compare, and
// records each WM_LBUTTONDOWN before passing every message on to DefWindowProcA.
LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 96));
        FillRect(dc, &r, b);
        DeleteObject(b);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 5, 5, "QuietVistas", 11);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_LBUTTONDOWN)
        g_clicks.push_back(MSG{hwnd, msg, wParam, lParam, 0, {}});
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Tries SDL's dummy video driver, then its offscreen one, and answers whether either let the SDL
// presenter be selected; each test skips itself when neither starts.
bool StartSdl()
{
    for (const char* driver : {"dummy", "offscreen"})
    {
        setenv("SDL_VIDEODRIVER", driver, 1);
        unsetenv("QV_PRESENTER");
        if (SelectPresenter(PresenterKind::Sdl) == PresenterKind::Sdl)
            return true;
    }
    return false;
}

} // namespace

TEST(SdlPresenter, ShowsTheComposedPixelsAndDeliversInput)
{
    if (!StartSdl())
        GTEST_SKIP() << "SDL video cannot start here";
    ASSERT_EQ(CurrentPresenter(), PresenterKind::Sdl);
    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_GT(mode.dmPelsWidth, 0u);

    RegisterTestClass("SdlSmokeWindow", Proc);
    HWND hwnd = CreateWindowExA(0, "SdlSmokeWindow", "Smoke", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                40, 30, 160, 90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    SDL_Window* window = nullptr;
    // SDL numbers its windows from 1, so with this the first window of the process, ID 1 is the
    // SDL window that shows hwnd.
    ASSERT_TRUE(PumpUntil([&] {
        window = SDL_GetWindowFromID(1);
        return window != nullptr;
    }));
    // A predicate that never holds makes PumpUntil just pump for the span given, which lets the
    // first paint reach the SDL window before the pixels are compared.
    PumpUntil([] { return false; }, 100);

    int w = 0, h = 0;
    std::string ours;
    ASSERT_TRUE(CaptureWindow(hwnd, &w, &h, &ours));
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->w, w);
    ASSERT_EQ(shown->h, h);
    // The window surface's format depends on the driver, so it is first converted to 32-bit
    // RGB888; rows of the copy are reached through its pitch, while the captured picture is packed
    // at w pixels a row.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGB888, 0);
    ASSERT_TRUE(copy);
    int differences = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Only the low 24 bits, the colour, are compared; the top byte of either picture plays
            // no part.
            uint32_t a = reinterpret_cast<const uint32_t*>(ours.data())[y * w + x] & 0xFFFFFF;
            uint32_t b = reinterpret_cast<const uint32_t*>(static_cast<const char*>(copy->pixels) +
                                                           y * copy->pitch)[x] &
                         0xFFFFFF;
            differences += a != b;
        }
    SDL_FreeSurface(copy);
    EXPECT_EQ(differences, 0);

    // A click in the SDL window becomes WM_LBUTTONDOWN in client coordinates.
    g_clicks.clear();
    // The SDL window shows the whole window, frame included, so the event's point counts from the
    // frame's corner: with the 3-pixel border and 19-pixel caption the test assumes, (23, 32) must
    // arrive as client point (20, 10).
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 3 + 20;
    e.button.y = 3 + 19 + 10;
    SDL_PushEvent(&e);
    ASSERT_TRUE(PumpUntil([] { return !g_clicks.empty(); }));
    EXPECT_EQ(GET_X_LPARAM(g_clicks[0].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(g_clicks[0].lParam), 10);
    DestroyWindow(hwnd);
    PumpUntil([] { return false; }, 50);
    // Destroying the window must also destroy its SDL window, so ID 1 no longer resolves.
    EXPECT_EQ(SDL_GetWindowFromID(1), nullptr);
}

TEST(SdlPresenter, MessageBoxShowsAsAnSdlWindowAndTakesSdlKeys)
{
    if (!StartSdl())
        GTEST_SKIP() << "SDL video cannot start here";
    RegisterTestClass("SdlSmokeWindow", Proc);
    HWND owner = CreateWindowExA(0, "SdlSmokeWindow", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 400,
                                 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    PumpUntil([] { return false; }, 50);
    // The timer callback has to be a captureless lambda to convert to a TIMERPROC, so what it
    // finds is handed back through statics.
    static int s_windowsWhileUp = 0;
    SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
        // The callback runs inside MessageBoxA's own message loop; only once the active window has
        // the dialog class "#32770" is the box up.
        HWND box = GetActiveWindow();
        char name[16] = {};
        GetClassNameA(box, name, sizeof name);
        if (std::string(name) != "#32770")
            return;
        // The owner and the box each have their SDL window once the box has been presented;
        // on a busy machine that may take a few ticks (a second at most before giving up).
        static int s_ticks = 0;
        s_windowsWhileUp = 0;
        // Counts the live SDL windows among IDs 1 to 15; at 30 a tick, 33 ticks is about a second,
        // after which the key is sent anyway and the count is checked as it stands.
        for (Uint32 i = 1; i < 16; ++i)
            s_windowsWhileUp += SDL_GetWindowFromID(i) != nullptr;
        if (s_windowsWhileUp < 2 && ++s_ticks < 33)
            return;
        KillTimer(nullptr, id);
        // Escape arrives as an SDL key event; the test expects the Yes/No box to answer it with
        // IDNO and the owner to be enabled again once the box is gone.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
    });
    EXPECT_EQ(MessageBoxA(owner, "Install now?", "Setup", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(s_windowsWhileUp, 2);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
    PumpUntil([] { return false; }, 50);
}

TEST(SdlPresenter, FilteredPeekPassesOverOtherWindowsMessages)
{
    if (!StartSdl())
        GTEST_SKIP() << "SDL video cannot start here";
    RegisterTestClass("SdlSmokeWindow", Proc);
    HWND posted = CreateWindowExA(0, "SdlSmokeWindow", "Posted", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND peeked = CreateWindowExA(0, "SdlSmokeWindow", "Peeked", WS_POPUP, 60, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(posted && peeked);
    PumpUntil([] { return false; }, 50);
    constexpr UINT kOther = WM_USER + 5, kRescue = WM_USER + 6;
    // The message is queued for a different window than the one the peek below filters on.
    ASSERT_TRUE(PostMessageA(posted, kOther, 0, 0));

    // A peek for the other window answers at once that it has nothing. Should it not, a
    // message for it from another thread ends the wait, so that the test fails instead.
    std::atomic<bool> answered{false};
    // Waits up to five seconds (500 sleeps of 10 ms) for the peek to return; if it has not, a
    // message for the peeked window ends a peek that blocked, so the test fails instead of
    // hanging.
    std::thread rescue([&] {
        for (int i = 0; i < 500 && !answered.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!answered.load())
            PostMessageA(peeked, kRescue, 0, 0);
    });
    MSG message{};
    const BOOL found = PeekMessageA(&message, peeked, 0, 0, PM_NOREMOVE);
    answered.store(true);
    rescue.join();
    EXPECT_FALSE(found) << "the peek only ended with a message of its own window";
    // Takes away the rescue message if the thread posted one, so it does not stay queued; when
    // there is none this call finds nothing.
    PeekMessageA(&message, peeked, kRescue, kRescue, PM_REMOVE);
    // The message for the other window must still be queued after the filtered peek passed it
    // over.
    ASSERT_TRUE(PeekMessageA(&message, posted, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, kOther);
    DestroyWindow(posted);
    DestroyWindow(peeked);
    PumpUntil([] { return false; }, 50);
}
