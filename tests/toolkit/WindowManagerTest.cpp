/*
 * Checks the window manager from a worker thread while the fixture's user-interface thread keeps
 * pumping messages. Each test makes objects through the manager's id-based calls, such as create,
 * show, close and remove. It then checks the result against the platform's own view of the
 * handles: style bits, placement, visibility, owning thread, captured pixels and scroll ranges.
 * Ids come from one sequence shared by windows, images, menus and scroll bars, and the fixture's
 * frame takes 1, so several tests can assert exact ids. Diagnostic text is gathered through a sink
 * under a mutex, and the sink is cleared before the test's locals go away.
 */
#include "UiThreadFixture.h"

#include "platform/Gdi.h"
#include "toolkit/windows/WindowStyle.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace toolkit {
namespace {

using namespace platform;
using testing::UiThreadFixture;

using WindowManagerTest = UiThreadFixture;

// The colour of a captured pixel (0x00RRGGBB) as a COLORREF (0x00BBGGRR).
ColourRef PixelColour(HWND window, int x, int y)
{
    int width = 0, height = 0;
    std::string pixels;
    // The result is 0xFFFFFFFF when the capture fails or the point lies beyond the captured width
    // or height; a real colour here never sets the top byte.
    if (!CaptureWindow(window, &width, &height, &pixels) || x >= width || y >= height)
        return 0xFFFFFFFF;
    std::uint32_t rgb = 0;
    // Pixels are four bytes each, row after row, so (x, y) = (2, 1) in a 10-wide capture starts at
    // byte (1*10+2)*4 = 48; the size_t cast keeps the product out of int arithmetic.
    std::memcpy(&rgb, pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4, 4);
    // Moves red from the high byte to the low one: a captured 0x00112233 becomes RGB(0x11, 0x22,
    // 0x33), which is stored as 0x00332211.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A point inside the window's client area, in window coordinates.
POINT ClientPointInWindow(HWND window, int x, int y)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT point{x, y};
    // The client point goes to the screen first, and the window's screen top-left is then taken
    // off, so the result includes the frame and caption offsets that the capture has.
    ClientToScreen(window, &point);
    return POINT{point.x - frame.left, point.y - frame.top};
}

// The fixture's OpenFrame produced id 1. The frame sits exactly on the requested screen rectangle,
// and its entry records the option text "initial border title," even though OpenFrame was given an
// empty one.
TEST_F(WindowManagerTest, OpenFrameMakesTheFirstWindowCurrent)
{
    EXPECT_EQ(m_iFirstId, 1);
    EXPECT_EQ(Manager().CurrentWindow(), 1);
    ASSERT_NE(Manager().MainWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(Manager().MainWindow())) << "the main window is never shown";
    char name[64] = {};
    GetClassNameA(Manager().MainWindow(), name, sizeof name);
    EXPECT_STREQ(name, "ce_VerEdiWin");
    EXPECT_TRUE(IsWindowVisible(Handle(1)));
    EXPECT_EQ(Manager().MainUserWindow(), Manager().LookupUserWindow(1));
    RECT frame{};
    GetWindowRect(Handle(1), &frame);
    EXPECT_EQ(frame.left, kFrameX);
    EXPECT_EQ(frame.top, kFrameY);
    EXPECT_EQ(frame.right - frame.left, kFrameWidth);
    EXPECT_EQ(frame.bottom - frame.top, kFrameHeight);
    EXPECT_EQ(Manager().Width(1), kFrameWidth);
    EXPECT_EQ(Manager().Height(1), kFrameHeight);
    EXPECT_EQ(Manager().Lookup(1)->m_sOptions, "initial border title,");
    EXPECT_EQ(Manager().Lookup(1)->m_sTitle, "Main");
    // Only one frame per manager: a second OpenFrame is refused with 0 instead of opening another.
    EXPECT_EQ(Manager().OpenFrame(0, 0, 10, 10, "again", ""), 0) << "one frame per window manager";
}

// Ids come from one counter for every object kind, so the window, image, menu and scroll bar
// follow the frame's 1 as 2, 3, 4 and 5.
TEST_F(WindowManagerTest, IdsRunOverAllKindsAndAreNeverReused)
{
    const int window = Manager().CreateWindow(0, 10, 10, 120, 90, "Second", "");
    const int image = Manager().CreateImage(64, 32);
    const int menu = Manager().CreateMenu();
    const int bar = Manager().CreateScrollBar(window, 0, 0, 0, 0, "vert");
    EXPECT_EQ(window, 2);
    EXPECT_EQ(image, 3);
    EXPECT_EQ(menu, 4);
    EXPECT_EQ(bar, 5);
    EXPECT_EQ(Manager().Lookup(image)->m_iKind, ObjectKind::Image);
    EXPECT_EQ(Manager().Lookup(image)->m_iSubtype, kSubtypeImage);
    EXPECT_EQ(Manager().Lookup(menu)->m_iKind, ObjectKind::Menu);
    EXPECT_EQ(Manager().Lookup(bar)->m_iKind, ObjectKind::ScrollBar);
    EXPECT_EQ(Manager().Lookup(bar)->m_iCreationFlags, kControlCreationFlags);
    EXPECT_EQ(Manager().Lookup(window)->m_iSubtype, kSubtypeOrdinaryWindow);

    // Removing id 3 does not free it: the next image gets 6, and after window 2 is closed the next
    // window gets 7, not 2 or 3.
    Manager().Remove(image);
    EXPECT_EQ(Manager().Lookup(image), nullptr);
    EXPECT_EQ(Manager().Width(image), 0);
    EXPECT_EQ(Manager().CreateImage(8, 8), 6);
    EXPECT_EQ(Manager().Lookup(image), nullptr) << "id 3 stays dead";

    EXPECT_EQ(Manager().CloseWindow(window), 1);
    EXPECT_EQ(Manager().Lookup(window), nullptr);
    EXPECT_EQ(Manager().CreateWindow(0, 0, 0, 50, 50, "Next", ""), 7);
}

// Every window call answers 0 for ids that never existed, for extreme ints, and for live ids that
// are not windows (an image, a menu).
TEST_F(WindowManagerTest, BadIdsAnswerZeroAndDoNothing)
{
    const int image = Manager().CreateImage(16, 16);
    const int menu = Manager().CreateMenu();
    for (int bad : {0, -1, 999, INT32_MAX, INT32_MIN, image, menu})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Manager().SetCurrentWindow(bad), 0);
        EXPECT_EQ(Manager().ShowWindow(bad), 0);
        EXPECT_EQ(Manager().HideWindow(bad), 0);
        EXPECT_EQ(Manager().CloseWindow(bad), 0);
        EXPECT_EQ(Manager().BringToFront(bad), 0);
        // Parent 0 is skipped because CreateWindow reads it as "no parent" and would succeed.
        if (bad != 0)
        { // parent 0 means none
            EXPECT_EQ(Manager().CreateWindow(bad, 0, 0, 10, 10, "x", ""), 0);
        }
        EXPECT_EQ(Manager().CreateScrollBar(bad, 0, 0, 10, 10, "vert"), 0);
    }
    // Window 1 is refused too, since only menu ids take items.
    for (int bad : {0, -1, 999, image, 1})
        EXPECT_EQ(Manager().AddMenuItem(bad, "Item"), 0);
    EXPECT_EQ(Manager().SetMenu(image), 0);
    EXPECT_EQ(Manager().Width(999), 0);
    EXPECT_EQ(Manager().Height(-4), 0);
    Manager().Remove(999);
    Manager().Remove(0);
    EXPECT_EQ(Manager().CurrentWindow(), 1);
    // The count of 3 shows that none of the failed calls left anything in the registry.
    EXPECT_EQ(Manager().Registry().Count(), 3) << "nothing but the first window, the image and the menu";
}

// Even when the worker thread asks, the platform objects belong to the user-interface thread, so
// their messages reach the fixture's loop.
TEST_F(WindowManagerTest, ObjectsAreMadeOnTheUserInterfaceThread)
{
    const DWORD worker = GetCurrentThreadId();
    ASSERT_NE(worker, m_dwUiThreadId);
    const int window = Manager().CreateWindow(1, 5, 5, 100, 80, "Worker's", "child");
    ASSERT_NE(window, 0);
    EXPECT_EQ(GetWindowThreadProcessId(Handle(window), nullptr), m_dwUiThreadId);
    const int bar = Manager().CreateScrollBar(window, 0, 0, 0, 0, "Horizontal");
    ASSERT_NE(bar, 0);
    EXPECT_EQ(GetWindowThreadProcessId(Handle(bar), nullptr), m_dwUiThreadId);
    EXPECT_EQ(GetParent(Handle(bar)), Handle(window));
}

// Two threads create windows at once, and each call must return its own window. Every request is
// made unique by title and size: worker w, step i asks for width 60+w and height 40+i, so a
// crossed answer shows up as a wrong title or size.
TEST_F(WindowManagerTest, TwoWorkersCreatingAtOnceGetDistinctWindows)
{
    constexpr int kPerWorker = 10;
    std::vector<int> ids[2];
    std::thread workers[2];
    for (int w = 0; w < 2; ++w)
    {
        workers[w] = std::thread([&, w] {
            for (int i = 0; i < kPerWorker; ++i)
                ids[w].push_back(
                    Manager().CreateWindow(0, 10 * i, 10 * w, 60 + w, 40 + i, w ? "B" : "A", "hidden"));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::set<int> all;
    for (int w = 0; w < 2; ++w)
    {
        for (int i = 0; i < kPerWorker; ++i)
        {
            const int id = ids[w][i];
            ASSERT_NE(id, 0);
            all.insert(id);
            EXPECT_EQ(Manager().Lookup(id)->m_sTitle, w ? "B" : "A") << "each worker got its own window back";
            EXPECT_EQ(Manager().Width(id), 60 + w);
            EXPECT_EQ(Manager().Height(id), 40 + i);
        }
    }
    // Twenty distinct ids means no two requests were answered with the same window.
    EXPECT_EQ(all.size(), 2u * kPerWorker);
}

// Each option text goes both through ComputeWindowStyle directly and through CreateWindow, and the
// real window's styles and place must match the computed ones.
TEST_F(WindowManagerTest, OptionsGiveStylesAndPlaces)
{
    struct Case
    {
        const char* m_sOptions;
        int m_iParent;
    };
    const Case cases[] = {
        {"", 0},
        {"raised nosizing", 0},
        {"border sunken", 0},
        {"noborder", 0},
        {"recessed nosysmenu", 0},
        {"child", 1},
        {"child sunken", 1},
        {"notitle", 1},
        {"nocaption", 1},
        {"initial", 1},
    };
    RegistryEntry* parent = Manager().Lookup(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_sOptions);
        // The parent's client origin is read for every case, because the expected place of a child
        // depends on it.
        const POINT parentClient = parent->m_pUserWindow->m_ptClient;
        const WindowStyle expected =
            ComputeWindowStyle(WindowOptions::Parse(c.m_sOptions), 30, 40, c.m_iParent != 0, parentClient);
        const int id = Manager().CreateWindow(c.m_iParent, 30, 40, 150, 100, c.m_sOptions, c.m_sOptions);
        ASSERT_NE(id, 0);
        const HWND window = Handle(id);
        const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
        // The visibility bit is left out, so the computed style is compared apart from whether the
        // window was shown.
        EXPECT_EQ(style & ~WS_VISIBLE, expected.m_dwStyle) << std::hex << style;
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), expected.m_dwExStyle);

        // Where it went, in its parent's client coordinates for a child, else on the screen.
        RECT frame{};
        GetWindowRect(window, &frame);
        POINT place{frame.left, frame.top};
        // GetWindowRect gives screen coordinates, so a child's corner is mapped into its parent's
        // client coordinates before it is compared with the computed x and y.
        if (style & WS_CHILD)
            ScreenToClient(GetParent(window), &place);
        EXPECT_EQ(place.x, expected.m_iX);
        EXPECT_EQ(place.y, expected.m_iY);
        EXPECT_EQ(frame.right - frame.left, 150);
        EXPECT_EQ(frame.bottom - frame.top, 100);
    }
    // A popup over window 1 is placed from window 1's client origin.
    const int popup = Manager().CreateWindow(1, 30, 40, 150, 100, "popup", "");
    // A popup is not a child, yet it is still offset from window 1's client origin: 30 and 40 from
    // that origin on the screen.
    RECT frame{};
    GetWindowRect(Handle(popup), &frame);
    POINT origin{};
    ClientToScreen(Handle(1), &origin);
    EXPECT_EQ(frame.left, origin.x + 30);
    EXPECT_EQ(frame.top, origin.y + 40);
}

// A plain window starts with background 0x600000 and text 0xFFFFFF, checked both in its fields and
// in a captured pixel; "asdialog" switches both to the system button colours.
TEST_F(WindowManagerTest, NewWindowsShowTheirBackground)
{
    const int plain = Manager().CreateWindow(0, 20, 20, 120, 90, "Plain", "");
    const int dialog = Manager().CreateWindow(0, 200, 20, 120, 90, "Dialog", "asdialog");
    UserWindow* window = Manager().LookupUserWindow(plain);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_rgbBackground.load(), 0x600000u);
    EXPECT_EQ(window->m_rgbText, 0xFFFFFFu);
    EXPECT_EQ(window->m_iDrawingMode, DrawingMode::FollowFocus);
    EXPECT_EQ(window->m_iPenX, 0);
    // 5,5 is given in client coordinates and converted, because the capture covers the whole
    // window with its frame.
    const POINT inside = ClientPointInWindow(Handle(plain), 5, 5);
    EXPECT_EQ(PixelColour(Handle(plain), inside.x, inside.y), 0x600000u);
    EXPECT_EQ(Manager().LookupUserWindow(dialog)->m_rgbBackground.load(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Manager().LookupUserWindow(dialog)->m_rgbText, GetSysColor(COLOR_BTNTEXT));
    const POINT dialogInside = ClientPointInWindow(Handle(dialog), 5, 5);
    EXPECT_EQ(PixelColour(Handle(dialog), dialogInside.x, dialogInside.y), GetSysColor(COLOR_BTNFACE));
}

// The first window makes one "DEFAULTFONT" entry with four Arial variants; bold is 18 high, 7 wide
// and weight 900, and the window draws with that bold variant.
TEST_F(WindowManagerTest, TheFirstWindowMakesTheDefaultFont)
{
    FontListEntry* first = Manager().System().Fonts().First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_sName, "DEFAULTFONT");
    EXPECT_EQ(first->m_pNext.load(), nullptr) << "made once";
    for (HFONT font : {first->m_hRegular, first->m_hBold, first->m_hItalic, first->m_hBoldItalic})
        ASSERT_NE(font, nullptr);
    LOGFONTA bold{};
    ASSERT_NE(GetObjectA(first->m_hBold, sizeof bold, &bold), 0);
    EXPECT_EQ(bold.lfHeight, 18);
    EXPECT_EQ(bold.lfWidth, 7);
    EXPECT_EQ(bold.lfWeight, 900);
    EXPECT_EQ(bold.lfItalic, 0);
    EXPECT_STREQ(bold.lfFaceName, "Arial");
    LOGFONTA italic{};
    GetObjectA(first->m_hItalic, sizeof italic, &italic);
    EXPECT_EQ(italic.lfWeight, 400);
    EXPECT_NE(italic.lfItalic, 0);
    UserWindow* window = Manager().LookupUserWindow(1);
    EXPECT_EQ(window->m_hFont, first->m_hBold);
    EXPECT_EQ(window->m_pFontEntry, first);
    EXPECT_GT(window->m_iLineHeight, 0);
    // A later window must reuse the entry, leaving the font list at one member.
    Manager().CreateWindow(0, 0, 0, 50, 50, "", "");
    EXPECT_EQ(Manager().System().Fonts().First()->m_pNext.load(), nullptr);
}

// Both spellings keep a new window invisible until ShowWindow; ShowWindow and HideWindow answer 1
// when they act.
TEST_F(WindowManagerTest, HiddenWindowsAndShowHide)
{
    for (const char* options : {"hidden", "hide"})
    {
        const int id = Manager().CreateWindow(0, 0, 0, 80, 60, options, options);
        ASSERT_NE(id, 0);
        EXPECT_FALSE(IsWindowVisible(Handle(id))) << options;
        EXPECT_EQ(Manager().ShowWindow(id), 1);
        EXPECT_TRUE(IsWindowVisible(Handle(id)));
        EXPECT_EQ(Manager().HideWindow(id), 1);
        EXPECT_FALSE(IsWindowVisible(Handle(id)));
    }
}

// CreateChildOfCurrent parents the child on whichever window is current, here the second one.
// SelectFirstWindow then returns current to id 1.
TEST_F(WindowManagerTest, CurrentWindow)
{
    const int second = Manager().CreateWindow(0, 0, 0, 80, 60, "second", "");
    const int image = Manager().CreateImage(4, 4);
    EXPECT_EQ(Manager().SetCurrentWindow(image), 0) << "an image is not a window";
    EXPECT_EQ(Manager().SetCurrentWindow(second), 1);
    EXPECT_EQ(Manager().CurrentWindow(), second);
    const int child = Manager().CreateChildOfCurrent(5, 5, 30, 30, "child", "child");
    ASSERT_NE(child, 0);
    EXPECT_EQ(GetParent(Handle(child)), Handle(second));
    EXPECT_EQ(Manager().SelectFirstWindow(), 1);
    EXPECT_EQ(Manager().CurrentWindow(), 1);
    EXPECT_EQ(Manager().BringCurrentToFront(), 1);
}

// A scroll bar needs exactly one of vertical or horizontal: "right" (neither), "vert horz" (both)
// and null text each give 0 and one identical error line.
TEST_F(WindowManagerTest, ScrollBars)
{
    std::vector<std::string> diagnostics;
    std::mutex lock;
    Manager().SetDiagnosticSink([&](const std::string& text) {
        std::lock_guard guard(lock);
        diagnostics.push_back(text);
    });
    EXPECT_EQ(Manager().CreateScrollBar(1, 0, 0, 10, 100, "right"), 0);
    EXPECT_EQ(Manager().CreateScrollBar(1, 0, 0, 10, 100, "vert horz"), 0);
    EXPECT_EQ(Manager().CreateScrollBar(1, 0, 0, 10, 100, nullptr), 0);
    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), "Error -> Need 'Vert' or 'Horz' qualifier"),
              3);

    RECT client{};
    GetClientRect(Handle(1), &client);
    // With a zero size, "right" fills the parent's right edge: the width is the system scroll-bar
    // thickness and the height is the whole client height.
    const int right = Manager().CreateScrollBar(1, 0, 0, 0, 0, "vertical right");
    ASSERT_NE(right, 0);
    const int thickness = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(Manager().Width(right), thickness);
    EXPECT_EQ(Manager().Height(right), client.bottom);
    RECT bar{};
    GetWindowRect(Handle(right), &bar);
    POINT barOrigin{bar.left, bar.top};
    ScreenToClient(Handle(1), &barOrigin);
    EXPECT_EQ(barOrigin.x, client.right - thickness) << "on the right edge";
    EXPECT_EQ(bar.right - bar.left, thickness);
    int low = -1, high = -1;
    GetScrollRange(Handle(right), SB_CTL, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    // A new bar starts with range 0 to 100 and position 50.
    EXPECT_EQ(GetScrollPos(Handle(right), SB_CTL), 50);
    // Creation also reports the new id through the diagnostic sink.
    EXPECT_THAT(diagnostics, ::testing::Contains("Window id = " + std::to_string(right)));

    const int bottom = Manager().CreateScrollBar(1, 0, 0, 0, 0, "Horz bottom disabled");
    ASSERT_NE(bottom, 0);
    EXPECT_EQ(Manager().Height(bottom), GetSystemMetrics(SM_CYHSCROLL));
    // "bottom" puts a horizontal bar flush with the client bottom, one bar-height up from it.
    EXPECT_EQ(Manager().Lookup(bottom)->m_iY, client.bottom - GetSystemMetrics(SM_CYHSCROLL));
    // Non-zero sizes and places are used as given.
    const int placed = Manager().CreateScrollBar(1, 10, 20, 150, 16, "horz");
    EXPECT_EQ(Manager().Width(placed), 150);
    EXPECT_EQ(Manager().Lookup(placed)->m_iX, 10);

    Manager().Remove(placed);
    EXPECT_FALSE(IsWindow(Handle(placed)));
    EXPECT_EQ(Manager().Lookup(placed), nullptr);
    // The sink captures this test's locals, so it is removed before they go out of scope.
    Manager().SetDiagnosticSink(nullptr);
}

// Null item text still adds an item, giving a count of 2. Items get kMenuItemCommand as their id,
// and SetMenu attaches the menu to the hidden main window.
TEST_F(WindowManagerTest, Menus)
{
    const int menu = Manager().CreateMenu();
    ASSERT_NE(menu, 0);
    EXPECT_EQ(Manager().AddMenuItem(menu, "File"), 1);
    EXPECT_EQ(Manager().AddMenuItem(menu, nullptr), 1);
    const HMENU handle = Manager().Lookup(menu)->m_hMenu;
    EXPECT_EQ(GetMenuItemCount(handle), 2);
    EXPECT_EQ(GetMenuItemID(handle, 0), kMenuItemCommand);
    EXPECT_EQ(Manager().SetMenu(menu), 1);
    EXPECT_EQ(GetMenu(Manager().MainWindow()), handle);
}

// An image has no platform window: all drawing goes to its off-screen context, which doubles as
// m_hScreen. It is filled with the default background up to its last pixel, 39,29 for 40x30.
TEST_F(WindowManagerTest, ImagesAreOffScreen)
{
    const int image = Manager().CreateImage(40, 30);
    ASSERT_NE(image, 0);
    UserWindow* window = Manager().Lookup(image)->m_pUserWindow.get();
    EXPECT_EQ(window->m_hWnd, nullptr);
    EXPECT_EQ(window->m_iDrawingMode, DrawingMode::AlwaysOffScreen);
    EXPECT_TRUE(window->m_bOffScreen);
    EXPECT_FALSE(window->m_bVisible);
    EXPECT_EQ(window->m_hScreen, window->m_hOffScreen);
    EXPECT_EQ(GetPixel(window->m_hOffScreen, 39, 29), 0x600000u);
    EXPECT_EQ(Manager().Width(image), 40);
    EXPECT_EQ(Manager().Height(image), 30);
    // Zero or negative sizes and a width of 100000 are refused with 0.
    for (auto size : {std::pair{0, 10}, {10, -1}, {100000, 10}})
        EXPECT_EQ(Manager().CreateImage(size.first, size.second), 0);
}

// Option and title texts of 100000 bytes carry every byte value 1 to 255, one every seventh byte,
// so no zero ends them early. These, and null texts, still create windows; as scroll-bar options
// the same text has no vertical or horizontal word and is refused.
TEST_F(WindowManagerTest, OptionTextsOfAnyLengthAndContent)
{
    std::string junk(100000, 'x');
    for (int i = 0; i < 256; ++i)
        junk[i * 7] = static_cast<char>(i == 0 ? 1 : i);
    EXPECT_NE(Manager().CreateWindow(0, 0, 0, 30, 30, junk.c_str(), junk.c_str()), 0);
    EXPECT_NE(Manager().CreateWindow(0, 0, 0, 30, 30, nullptr, nullptr), 0);
    EXPECT_EQ(Manager().CreateScrollBar(1, 0, 0, 0, 0, junk.c_str()), 0);
}

} // namespace
} // namespace toolkit

namespace toolkit {
namespace {

using namespace platform;
using WindowManagerLifeTest = testing::UiThreadFixture;

// MinimizeFirst iconifies only window 1, and BringToFront then makes the second window the
// foreground one.
TEST_F(WindowManagerLifeTest, MinimizeFirstAndBringToFront)
{
    const int second = Manager().CreateWindow(0, 300, 300, 100, 80, "second", "");
    Manager().MinimizeFirst();
    EXPECT_TRUE(IsIconic(Handle(1)));
    EXPECT_FALSE(IsIconic(Handle(second)));
    EXPECT_EQ(Manager().BringToFront(second), 1);
    EXPECT_EQ(GetForegroundWindow(), Handle(second));
}

// Removing a window destroys its platform window and drops it from both the id and the handle
// lookup, taking its child entry with it. A removed menu takes no items, and a removed window is
// no parent.
TEST_F(WindowManagerLifeTest, RemovingWindowsAndMenus)
{
    const int window = Manager().CreateWindow(0, 0, 0, 100, 80, "gone", "");
    const int child = Manager().CreateWindow(window, 0, 0, 50, 40, "child", "child");
    const int menu = Manager().CreateMenu();
    const HWND handle = Handle(window);
    Manager().Remove(window);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(Manager().Lookup(window), nullptr);
    EXPECT_EQ(Manager().Lookup(child), nullptr) << "children go with their window";
    EXPECT_EQ(Manager().LookupByHandle(handle), nullptr);
    Manager().Remove(menu);
    EXPECT_EQ(Manager().AddMenuItem(menu, "x"), 0);
    EXPECT_EQ(Manager().CreateWindow(window, 0, 0, 10, 10, "", "child"), 0) << "a dead parent";
}

TEST_F(WindowManagerLifeTest, ClosingTheFirstWindowEndsTheMessageLoop)
{
    Manager().CreateWindow(0, 0, 0, 100, 80, "other", "");
    EXPECT_EQ(Manager().CloseWindow(1), 1);
    // The user-interface thread leaves its loop and tears the window manager down.
    auto ended = std::async(std::launch::async, [this] { m_uiThread.join(); });
    // Closing id 1 makes the user-interface thread leave its loop and reset the manager. The join
    // runs through async so that a hang fails after 30 seconds instead of blocking the run.
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // TearDown then finds a joinable thread: it posts WM_QUIT to the old thread id and joins this
    // one, which has nothing to do.
    m_uiThread = std::thread([] {});
}

} // namespace
} // namespace toolkit
