// Focus and off-screen drawing as the screen shows it: what a worker draws into a
// window's drawing target reaches the screen at once in focus mode and only at Refresh
// in bypass mode; held windows wait for ReleaseRefresh; drawing modes; partly covered
// windows.

#include "UiThreadFixture.h"

#include "platform/Gdi.h"

#include <cstring>
#include <string>

namespace toolkit {
namespace {

using namespace platform;
using testing::UiThreadFixture;

class FocusTest : public UiThreadFixture
{
protected:
    static constexpr ColourRef kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
    static constexpr int kProbe = 10; // a client point inside the square that the tests paint

    int NewWindow(int x = 520, int y = 100, const char* options = "")
    {
        const int id = Manager().CreateWindow(0, x, y, 200, 150, "Focus", options);
        EXPECT_NE(id, 0);
        return id;
    }
    UserWindow& Window(int id) { return *Manager().LookupUserWindow(id); }
    void OnUi(const std::function<void()>& work) { Manager().RunOnUiThread(work); }

    // The colour the screen shows at a client point of the window.
    ColourRef Shown(int id, int x = kProbe, int y = kProbe)
    {
        HWND window = Handle(id);
        RECT frame{};
        GetWindowRect(window, &frame);
        POINT point{x, y};
        ClientToScreen(window, &point);
        int width = 0, height = 0;
        std::string pixels;
        if (!CaptureWindow(window, &width, &height, &pixels))
            return 0xFFFFFFFF;
        const int px = point.x - frame.left, py = point.y - frame.top;
        std::uint32_t rgb = 0;
        std::memcpy(&rgb, pixels.data() + (static_cast<std::size_t>(py) * width + px) * 4, 4);
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    // A worker draws a square into wherever the window's drawing goes now.
    void Paint(int id, ColourRef colour)
    {
        HDC target = Manager().DrawingContext(id);
        ASSERT_NE(target, nullptr);
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT square{0, 0, 3 * kProbe, 3 * kProbe};
        FillRect(target, &square, brush);
        DeleteObject(brush);
    }
    bool OffScreen(int id) { return Window(id).m_bOffScreen.load(); }
};

TEST_F(FocusTest, BypassDrawingReachesTheScreenAtRefresh)
{
    const int id = NewWindow();
    UserWindow& window = Window(id);
    EXPECT_FALSE(OffScreen(id)) << "a new window starts in focus mode";
    EXPECT_EQ(Manager().DrawingContext(id), window.m_hScreen);
    Paint(id, kRed);
    EXPECT_EQ(Shown(id), kRed) << "focus mode: straight to the screen";

    OnUi([&] { Manager().KillFocus(window); });
    EXPECT_TRUE(OffScreen(id));
    EXPECT_EQ(Manager().DrawingContext(id), window.m_hOffScreen);
    EXPECT_EQ(Shown(id), kRed) << "the picture is kept";
    Paint(id, kGreen);
    EXPECT_EQ(Shown(id), kRed) << "bypass mode: not on the screen yet";
    Manager().Refresh(window);
    EXPECT_EQ(Shown(id), kGreen);

    // Held: Refresh copies nothing until ReleaseRefresh; ForceRefresh copies once.
    EXPECT_EQ(Manager().HoldRefresh(id), 1);
    Paint(id, kBlue);
    Manager().Refresh(window);
    EXPECT_EQ(Shown(id), kGreen);
    EXPECT_EQ(Manager().ForceRefresh(id), 1);
    EXPECT_EQ(Shown(id), kBlue);
    Paint(id, kYellow);
    Manager().RefreshAll();
    EXPECT_EQ(Shown(id), kBlue) << "still held after ForceRefresh";
    EXPECT_EQ(Manager().ReleaseRefresh(id), 1);
    EXPECT_EQ(Shown(id), kYellow);

    // Back in focus mode the off-screen picture comes along and drawing is direct again.
    OnUi([&] { Manager().SetFocus(window); });
    EXPECT_FALSE(OffScreen(id));
    EXPECT_EQ(Manager().DrawingContext(id), window.m_hScreen);
    Paint(id, kRed);
    EXPECT_EQ(Shown(id), kRed);
    // A paint of the window in bypass mode copies its picture again.
    OnUi([&] { Manager().KillFocus(window); });
    Paint(id, kGreen);
    OnUi([&] {
        InvalidateRect(window.m_hWnd, nullptr, FALSE);
        UpdateWindow(window.m_hWnd);
    });
    EXPECT_EQ(Shown(id), kGreen);

    for (int bad : {0, 999, Manager().CreateMenu()})
    {
        EXPECT_EQ(Manager().HoldRefresh(bad), 0);
        EXPECT_EQ(Manager().ReleaseRefresh(bad), 0);
        EXPECT_EQ(Manager().ForceRefresh(bad), 0);
        EXPECT_EQ(Manager().DrawingContext(bad), nullptr);
        EXPECT_EQ(Manager().SetDrawingMode(bad, DrawingMode::AlwaysScreen), 0);
    }
}

TEST_F(FocusTest, DrawingModes)
{
    const int id = NewWindow();
    UserWindow& window = Window(id);
    const struct
    {
        DrawingMode mode;
        bool offScreenAfterSet, offScreenAfterKill, offScreenAfterSetFocus;
    } cases[] = {
        {DrawingMode::AlwaysOffScreen, true, true, true},
        {DrawingMode::AlwaysScreen, false, false, false},
        {DrawingMode::FollowFocus, false, true, false},
    };
    for (const auto& c : cases)
    {
        const int mode = static_cast<int>(c.mode);
        EXPECT_EQ(Manager().SetDrawingMode(id, c.mode), 1);
        EXPECT_EQ(OffScreen(id), c.offScreenAfterSet) << "mode " << mode;
        OnUi([&] { Manager().KillFocus(window); });
        EXPECT_EQ(OffScreen(id), c.offScreenAfterKill) << "mode " << mode;
        OnUi([&] { Manager().SetFocus(window); });
        EXPECT_EQ(OffScreen(id), c.offScreenAfterSetFocus) << "mode " << mode;
        EXPECT_EQ(Manager().DrawingContext(id),
                  c.offScreenAfterSetFocus ? window.m_hOffScreen : window.m_hScreen);
    }
    ASSERT_EQ(Manager().SetCurrentWindow(id), 1);
    EXPECT_EQ(Manager().SetCurrentDrawingMode(DrawingMode::AlwaysOffScreen), 1);
    EXPECT_TRUE(OffScreen(id));

    // An image always draws into its one memory surface.
    const int image = Manager().CreateImage(16, 16);
    ASSERT_NE(image, 0);
    UserWindow& picture = *Manager().Lookup(image)->m_pUserWindow;
    EXPECT_EQ(Manager().DrawingContext(image), picture.m_hOffScreen);
    EXPECT_EQ(Manager().SetDrawingMode(image, DrawingMode::AlwaysScreen), 0) << "not a window";
}

TEST_F(FocusTest, ChildrenFollowTheirParentIntoBypassMode)
{
    const int parent = NewWindow();
    const int child = Manager().CreateWindow(parent, 10, 10, 80, 60, "Child", "child");
    ASSERT_NE(child, 0);
    OnUi([&] { Manager().SetFocus(Window(child)); });
    ASSERT_FALSE(OffScreen(child));
    OnUi([&] { Manager().KillFocus(Window(parent)); });
    EXPECT_TRUE(OffScreen(parent));
    EXPECT_TRUE(OffScreen(child));
    // A parent kept off the screen takes its children along when focus comes back.
    EXPECT_EQ(Manager().SetDrawingMode(parent, DrawingMode::AlwaysOffScreen), 1);
    OnUi([&] { Manager().SetFocus(Window(child)); });
    EXPECT_FALSE(OffScreen(child));
    OnUi([&] { Manager().KillFocus(Window(child)); });
    OnUi([&] { Manager().SetFocus(Window(parent)); });
    EXPECT_TRUE(OffScreen(parent));
    EXPECT_FALSE(OffScreen(child)) << "SetFocus went on to the child";
}

TEST_F(FocusTest, MainSurfacesFollowTheMainUserWindow)
{
    EXPECT_FALSE(Manager().MainOffScreen()) << "after OpenFrame the window system draws on its main window";
    OnUi([&] { Manager().KillMainFocus(); });
    EXPECT_TRUE(Manager().MainOffScreen());
    EXPECT_TRUE(OffScreen(1)) << "the main user window goes along";
    const HDC offScreen = Manager().MainDrawingTarget();
    EXPECT_NE(offScreen, nullptr);
    OnUi([&] { Manager().SetMainFocus(); });
    EXPECT_FALSE(OffScreen(1)) << "the main user window is whole on the screen";
    // The main window itself is never shown, so it always counts as covered and the
    // window system's own drawing stays off the screen.
    bool clipped = false;
    OnUi([&] { clipped = Manager().IsMainClipped(); });
    EXPECT_TRUE(clipped);
    EXPECT_TRUE(Manager().MainOffScreen());
    EXPECT_EQ(Manager().MainDrawingTarget(), offScreen);
}

TEST_F(FocusTest, APartlyCoveredWindowIsClipped)
{
    const int id = NewWindow(520, 100);
    bool clipped = true;
    OnUi([&] { clipped = Manager().IsClipped(Window(id)); });
    EXPECT_FALSE(clipped) << "alone on the screen";

    // Another window over its lower right corner.
    const int cover = NewWindow(620, 180);
    RECT box{};
    int answer = 0;
    OnUi([&] {
        answer = GetClipBox(Window(id).m_hScreen, &box);
        clipped = Manager().IsClipped(Window(id));
    });
    RECT client{};
    GetClientRect(Handle(id), &client);
    if (answer == SIMPLEREGION && box.right == client.right && box.bottom == client.bottom)
        GTEST_SKIP() << "the platform's GetClipBox does not report windows that cover this one yet";
    EXPECT_TRUE(clipped);
    // Moved away from the window, it is whole again; a move brings focus mode back.
    OnUi([&] { SetWindowPos(Handle(cover), nullptr, 0, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    OnUi([&] { clipped = Manager().IsClipped(Window(id)); });
    EXPECT_FALSE(clipped);
}

} // namespace
} // namespace toolkit
