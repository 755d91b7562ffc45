// The window tree: creation, geometry, classes, composition of children,
// frames, focus and activation, menus, system controls and injected input.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// Every message LoggingProc receives, in order of arrival; it is shared by all tests, so each test
// clears it before the calls it checks.
std::vector<UINT> g_log;
// Each WM_COMMAND that reaches LoggingProc or SolidProc, as its (wParam, lParam); the button and
// menu tests clear it and then expect exactly one entry.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;

// Logs each message and then defers to DefWindowProcA, except that a window whose title has four
// characters answers WM_CREATE with -1, which makes CreateWindowExA return null; "Log" has three,
// so it is created normally.
LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_log.push_back(msg);
    if (msg == WM_COMMAND)
        g_commands.emplace_back(wParam, lParam);
    if (msg == WM_CREATE && GetWindowTextLengthA(hwnd) == 4) // title "fail"
        return -1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Fills its client area with the colour in its user data when painted.
LRESULT SolidProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The colour is read from the user data at every paint, so changing it and invalidating
    // changes the fill.
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, b);
        // A new brush is made and deleted on each paint, so no GDI object outlives the handler.
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_COMMAND)
        g_commands.emplace_back(wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Creates a SolidWindow with the given styles and geometry. The user data is set only after
// CreateWindowExA returns, so the window is invalidated to make sure a later paint fills it with
// that colour.
HWND Solid(HWND parent, DWORD style, DWORD exStyle, int x, int y, int w, int h, COLORREF colour)
{
    RegisterTestClass("SolidWindow", SolidProc);
    HWND hwnd = CreateWindowExA(exStyle, "SolidWindow", "Solid", style, x, y, w, h, parent, nullptr, nullptr,
                                nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    InvalidateRect(hwnd, nullptr, TRUE);
    return hwnd;
}

// Linear search of the shared log; only tells whether the message arrived, not where or how often.
bool Contains(UINT msg)
{
    return std::find(g_log.begin(), g_log.end(), msg) != g_log.end();
}

} // namespace

TEST(Windows, CreationSendsItsMessagesAndDestructionInvalidatesTheHandle)
{
    RegisterTestClass("LoggingWindow", LoggingProc);
    g_log.clear();
    HWND hwnd = CreateWindowExA(0, "LoggingWindow", "Log", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 150,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    // At least four messages are needed before indexing, and the first two must be WM_NCCREATE
    // then WM_CREATE in that order.
    ASSERT_GE(g_log.size(), 4u);
    EXPECT_EQ(g_log[0], WM_NCCREATE);
    EXPECT_EQ(g_log[1], WM_CREATE);
    EXPECT_TRUE(Contains(WM_SIZE));
    EXPECT_TRUE(Contains(WM_MOVE));
    EXPECT_TRUE(Contains(WM_SHOWWINDOW));
    EXPECT_TRUE(Contains(WM_ACTIVATE));
    EXPECT_TRUE(Contains(WM_SETFOCUS));
    // A visible overlapped window becomes both active and focused as part of its creation.
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    char title[16];
    EXPECT_EQ(GetWindowTextA(hwnd, title, sizeof title), 3);
    EXPECT_STREQ(title, "Log");

    // The log is cleared so only the messages sent by destruction are checked.
    g_log.clear();
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(Contains(WM_DESTROY));
    EXPECT_TRUE(Contains(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(hwnd));
    // Destroying the focused window leaves no focus, and a second DestroyWindow on the stale
    // handle fails.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(DestroyWindow(hwnd));

    // Three ways creation fails: WM_CREATE answering -1 (the "fail" title), an unregistered class,
    // and WS_CHILD with no parent.
    EXPECT_EQ(CreateWindowExA(0, "LoggingWindow", "fail", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(
        CreateWindowExA(0, "LoggingWindow", "x", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST(Windows, FrameStylesGiveTheClassicClientArea)
{
    struct Case
    {
        DWORD style;
        DWORD exStyle;
        RECT client; // GetClientRect of a 200 x 100 window
    } cases[] = {
        {WS_POPUP, 0, {0, 0, 200, 100}},
        {WS_POPUP | WS_BORDER, 0, {0, 0, 198, 98}},
        {WS_POPUP | WS_DLGFRAME, 0, {0, 0, 194, 94}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {0, 0, 194, 75}},
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, {0, 0, 192, 73}},
        {WS_POPUP | WS_DLGFRAME, WS_EX_CLIENTEDGE, {0, 0, 190, 90}},
        {WS_POPUP, WS_EX_STATICEDGE, {0, 0, 198, 98}},
    };
    // Worked numbers from the table: a border takes 1 pixel per side (200 to 198), a dialog frame
    // 3 (194), a caption 19 more in height (94 to 75), a thick frame 4 per side (192, then 92 - 19
    // = 73), a client edge 2 more per side (190 x 90), and a static edge 1 (198 x 98).
    for (const Case& c : cases)
    {
        HWND hwnd = Solid(nullptr, c.style, c.exStyle, 0, 0, 200, 100, 0);
        RECT r;
        ASSERT_TRUE(GetClientRect(hwnd, &r));
        EXPECT_EQ(r.right, c.client.right) << std::hex << c.style << " " << c.exStyle;
        EXPECT_EQ(r.bottom, c.client.bottom) << std::hex << c.style << " " << c.exStyle;
        // Growing the client rect back with AdjustWindowRectEx must give the full 200 x 100, so
        // both calls agree on every frame.
        RECT adjusted = r;
        AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
        EXPECT_EQ(adjusted.right - adjusted.left, 200);
        EXPECT_EQ(adjusted.bottom - adjusted.top, 100);
        DestroyWindow(hwnd);
    }
}

TEST(Windows, ChildIsComposedIntoItsParentAtItsPlace)
{
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 100, 50, 120, 80, RGB(0, 0, 255));
    HWND child = Solid(top, WS_CHILD | WS_VISIBLE, 0, 10, 20, 30, 15, RGB(255, 0, 0));
    HWND hidden = Solid(top, WS_CHILD, 0, 60, 20, 30, 15, RGB(0, 255, 0));
    PumpPending();
    // ComposedPixel answers in 0xRRGGBB order: the blue RGB(0, 0, 255) reads 0x0000FF.
    EXPECT_EQ(ComposedPixel(top, 5, 5), 0x0000FF);
    // The child spans x 10..39 and y 20..34 of its parent, so (39, 34) is its last red pixel and
    // (40, 20) is already blue.
    EXPECT_EQ(ComposedPixel(top, 10, 20), 0xFF0000);
    EXPECT_EQ(ComposedPixel(top, 39, 34), 0xFF0000);
    EXPECT_EQ(ComposedPixel(top, 40, 20), 0x0000FF);
    EXPECT_EQ(ComposedPixel(top, 70, 25), 0x0000FF); // hidden child not shown
    // A window shown later appears only after the pending messages are pumped.
    ShowWindow(hidden, SW_SHOW);
    PumpPending();
    EXPECT_EQ(ComposedPixel(top, 70, 25), 0x00FF00);

    // A child reaching past its parent is cut at the parent's edge; moving
    // it moves its pixels.
    MoveWindow(child, 100, 70, 50, 50, TRUE);
    PumpPending();
    // The child now covers 100..149 by 70..119, but its parent is only 120 x 80, so just 100..119
    // by 70..79 shows and (119, 79) is its last pixel.
    EXPECT_EQ(ComposedPixel(top, 119, 79), 0xFF0000);
    EXPECT_EQ(ComposedPixel(top, 10, 20), 0x0000FF);
    RECT wr;
    GetWindowRect(child, &wr);
    // Screen position adds up the offsets: the parent at (100, 50) plus the child at (100, 70)
    // gives (200, 120); a frameless popup's client origin is its window origin.
    EXPECT_EQ(wr.left, 200);
    EXPECT_EQ(wr.top, 120);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 200);
    // (205, 125) falls inside the child, while (105, 55) falls only in the parent.
    EXPECT_EQ(WindowFromPoint(POINT{205, 125}), child);
    EXPECT_EQ(WindowFromPoint(POINT{105, 55}), top);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_TRUE(IsChild(top, child));
    DestroyWindow(top);
    // Destroying the parent destroys its children with it.
    EXPECT_FALSE(IsWindow(child));
}

TEST(Windows, ActiveCaptionIsTheClassicBlueGradient)
{
    HWND hwnd = Solid(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 300, 100,
                      RGB(255, 255, 255));
    // The caption colours depend on activation, so the window is made active first and later
    // deactivated by activating another.
    SetActiveWindow(hwnd);
    PumpPending();
    // Raised frame: light grey outer top-left edge, dark bottom-right.
    EXPECT_EQ(ComposedPixel(hwnd, 5, 0), 0xD4D0C8);
    EXPECT_EQ(ComposedPixel(hwnd, 5, 99), 0x404040);
    // Caption from dark blue at the left to light blue at the right.
    EXPECT_EQ(ComposedPixel(hwnd, 3, 5), 0x0A246A);
    EXPECT_EQ(ComposedPixel(hwnd, 296, 5) & 0xFFFFFF, 0xA6CAF0);
    // The close box is face-coloured with a black cross in its middle.
    long middle = ComposedPixel(hwnd, 287, 10);
    // Either black or the face colour is accepted at this pixel, so the check does not depend on
    // exactly how the cross is drawn.
    EXPECT_TRUE(middle == 0x000000 || middle == 0xD4D0C8);
    // Inactive: grey caption.
    HWND other = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 400, 400, 10, 10, 0);
    SetActiveWindow(other);
    PumpPending();
    EXPECT_EQ(ComposedPixel(hwnd, 3, 5), 0x808080);
    DestroyWindow(other);
    DestroyWindow(hwnd);
}

TEST(Windows, SaveAsPngWritesTheComposedPicture)
{
    HWND top = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 0, 40, 30, RGB(10, 20, 30));
    Solid(top, WS_CHILD | WS_VISIBLE, 0, 5, 5, 10, 10, RGB(200, 100, 50));
    PumpPending();
    // The file is removed first so that one left from an earlier run cannot make the test pass.
    std::string path = std::string(QV_BINARY_DIR) + "/platform_png_test.png";
    std::remove(path.c_str());
    ASSERT_TRUE(SaveWindowPng(top, path.c_str()));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 40);
    EXPECT_EQ(cairo_image_surface_get_height(png), 30);
    // Rows are stride bytes apart, and a cairo ARGB32 pixel is a native 32-bit word whose low 24
    // bits are RGB, so RGB(10, 20, 30) reads 0x0A141E.
    auto pixel = [&](int x, int y) {
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(png) +
                                                y * cairo_image_surface_get_stride(png));
        return row[x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(1, 1), 0x0A141Eu);
    // The child covers 5..14 on both axes, so (7, 7) shows its RGB(200, 100, 50) as 0xC86432.
    EXPECT_EQ(pixel(7, 7), 0xC86432u);
    cairo_surface_destroy(png);
    std::remove(path.c_str());
    // A handle that names no window makes the save fail.
    EXPECT_FALSE(SaveWindowPng(reinterpret_cast<HWND>(0x99), path.c_str()));
    DestroyWindow(top);
}

TEST(Windows, SystemClassesCanBeReadAndSubclassed)
{
    // Class names are found regardless of case: "Button", "BUTTON" and "edit" all resolve.
    for (const char* name : {"Button", "edit", "ListBox", "ScrollBar", "BUTTON"})
    {
        WNDCLASSEXA wc{};
        ASSERT_TRUE(GetClassInfoExA(nullptr, name, &wc)) << name;
        EXPECT_TRUE(wc.lpfnWndProc) << name;
    }
    WNDCLASSEXA none{};
    EXPECT_FALSE(GetClassInfoExA(nullptr, "NoSuchClass", &none));

    // A superclass of "Button": own name and procedure, the base procedure
    // called for the rest, as the toolkit does.
    static WNDPROC base;
    static int seen;
    WNDCLASSEXA wc{};
    ASSERT_TRUE(GetClassInfoExA(nullptr, "Button", &wc));
    base = wc.lpfnWndProc;
    // The copy keeps every other field of "Button" (styles, brushes, cursor) and changes only the
    // name and procedure.
    wc.lpszClassName = "TestSuperButton";
    // The lambda captures nothing, so it converts to WNDPROC; it reaches base and seen only
    // because they are static.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_LBUTTONDOWN)
            ++seen;
        return CallWindowProcA(base, h, m, w, l);
    };
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND parent = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 500, 500, 200, 100, RGB(0, 0, 0));
    HWND button = CreateWindowExA(0, "TestSuperButton", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                                  80, 24, parent, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ASSERT_TRUE(button);
    PumpPending();
    g_commands.clear();
    seen = 0;
    // The parent is a frameless popup at (500, 500) and the button covers 10..89 by 10..33, so
    // (550, 520) is inside the button.
    InjectClick(500 + 50, 500 + 20);
    PumpPending();
    EXPECT_EQ(seen, 1);
    ASSERT_EQ(g_commands.size(), 1u);
    // The base procedure reports the click to the parent's SolidProc with the id passed as hMenu
    // (101) in the low word, BN_CLICKED in the high word and the button as lParam.
    EXPECT_EQ(LOWORD(g_commands[0].first), 101);
    EXPECT_EQ(HIWORD(g_commands[0].first), BN_CLICKED);
    EXPECT_EQ(reinterpret_cast<HWND>(g_commands[0].second), button);
    // The face is the classic button face.
    EXPECT_EQ(ComposedPixel(parent, 50, 30), 0xD4D0C8);
    DestroyWindow(parent);
}

TEST(Windows, ModuleIconAndSystemCursorsLoadAndClassesKeepThem)
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(module, MAKEINTRESOURCEA(128));
    ASSERT_NE(icon, nullptr);
    // Loading the same resource again returns the same handle, not a new one.
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(128)), icon);
    int width = 0, height = 0;
    const uint32_t* pixels = detail::IconPixels(icon, &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(pixels[0] >> 24, 0u) << "the corner is transparent";
    // The pixels are row-major with the alpha in the top byte, so 16 * 32 + 16 is the pixel at
    // (16, 16).
    EXPECT_EQ(pixels[16 * 32 + 16] >> 24, 0xFFu) << "the middle is drawn";
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_IBEAM), arrow);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);

    // Unknown resources answer null.
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(129)), nullptr);
    EXPECT_EQ(LoadIconA(module, "NoSuchIcon"), nullptr);
    // Resource 128 is found only in the module; a null module selects the system icons and
    // cursors, which do not include it.
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(128)), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(LoadCursorA(module, IDC_ARROW), nullptr) << "the module has no cursors";
    EXPECT_EQ(detail::IconPixels(nullptr, &width, &height), nullptr);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = module;
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = arrow;
    wc.lpszClassName = "TestIconClass";
    // The class must hand back exactly the icon and cursor handles it was registered with.
    ASSERT_NE(RegisterClassExA(&wc), 0);
    WNDCLASSEXA read{};
    ASSERT_TRUE(GetClassInfoExA(module, "TestIconClass", &read));
    EXPECT_EQ(read.hIcon, icon);
    EXPECT_EQ(read.hIconSm, icon);
    EXPECT_EQ(read.hCursor, arrow);
    EXPECT_TRUE(UnregisterClassA("TestIconClass", module));
}

TEST(Windows, ScrollBarAnswersItsMessagesAndTellsItsParent)
{
    static std::vector<WPARAM> scrolls;
    RegisterTestClass("ScrollParent", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_VSCROLL)
            scrolls.push_back(w);
        return DefWindowProcA(h, m, w, l);
    });
    HWND parent = CreateWindowExA(0, "ScrollParent", "p", WS_POPUP | WS_VISIBLE, 300, 300, 100, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 84, 0, 16, 200, parent,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(bar);
    SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
    // SetScrollPos returns the previous position: 0 the first time, 50 the second.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 50, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, TRUE), 50);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100); // clamped to the range
    int lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    PumpPending();
    scrolls.clear();
    // The parent is a frameless popup at (300, 300) and the bar covers x 84..99, so x 390 is on
    // the bar; y 5 is on the top arrow and y 195 on the bottom one.
    InjectClick(300 + 90, 300 + 5);   // the up arrow
    InjectClick(300 + 90, 300 + 195); // the down arrow
    PumpPending();
    // Each arrow click sends a line scroll followed by SB_ENDSCROLL, so two clicks give four
    // messages; the fourth is not checked.
    ASSERT_EQ(scrolls.size(), 4u);
    EXPECT_EQ(LOWORD(scrolls[0]), SB_LINEUP);
    EXPECT_EQ(LOWORD(scrolls[1]), SB_ENDSCROLL);
    EXPECT_EQ(LOWORD(scrolls[2]), SB_LINEDOWN);
    // Arrow buttons are drawn with the face colour.
    EXPECT_EQ(ComposedPixel(parent, 90, 2), 0xD4D0C8);
    // With both arrows disabled, a click on an arrow sends no WM_VSCROLL at all.
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    scrolls.clear();
    InjectClick(300 + 90, 300 + 5);
    PumpPending();
    EXPECT_TRUE(scrolls.empty());
    DestroyWindow(parent);
}

TEST(Windows, MenuBarClickSendsTheItemsCommand)
{
    HWND hwnd = Solid(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 50, 50, 300, 200,
                      RGB(255, 255, 255));
    RECT before;
    GetClientRect(hwnd, &before);
    HMENU menu = CreateMenu();
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 4096, "File"));
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 4097, "Help"));
    ASSERT_TRUE(SetMenu(hwnd, menu));
    EXPECT_EQ(GetMenu(hwnd), menu);
    RECT after;
    GetClientRect(hwnd, &after);
    // Adding a menu bar takes exactly SM_CYMENU from the client height.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    RECT item;
    // Item index 1 is "Help", so its id 4097 is the one expected.
    ASSERT_TRUE(GetMenuItemRect(hwnd, menu, 1, &item));
    PumpPending();
    g_commands.clear();
    InjectClick((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    PumpPending();
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(LOWORD(g_commands[0].first), 4097);
    // A menu command carries 0 in lParam, where a control would put its own handle.
    EXPECT_EQ(g_commands[0].second, 0);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    DestroyWindow(hwnd);
    // DestroyMenu fails because destroying the window already destroyed its menu.
    EXPECT_FALSE(DestroyMenu(menu)); // went with its window
}

TEST(Windows, InputGoesToTheWindowUnderThePointerAndTheFocus)
{
    static std::vector<MSG> got;
    RegisterTestClass("InputWindow", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_LBUTTONDOWN || m == WM_MOUSEMOVE || m == WM_KEYDOWN || m == WM_CHAR ||
            m == WM_NCLBUTTONDOWN)
            got.push_back(MSG{h, m, w, l, 0, {}});
        return DefWindowProcA(h, m, w, l);
    });
    HWND hwnd = CreateWindowExA(0, "InputWindow", "in", WS_POPUP | WS_CAPTION | WS_VISIBLE, 600, 100, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
    PumpPending();
    got.clear();
    // As in the frame table, a caption window has a 3-pixel frame and a 19-pixel caption, so (600
    // + 3 + 10, 100 + 3 + 19 + 5) is the client point (10, 5).
    InjectMouseMove(600 + 3 + 10, 100 + 3 + 19 + 5);
    InjectMouseButton(600 + 3 + 10, 100 + 3 + 19 + 5, MouseButton::Left, true);
    InjectMouseButton(600 + 3 + 10, 100 + 3 + 19 + 5, MouseButton::Left, false);
    // y 108 lies in the caption band, which runs from 103 to 121, so the press arrives as
    // WM_NCLBUTTONDOWN with HTCAPTION.
    InjectMouseButton(600 + 50, 100 + 8, MouseButton::Left, true); // caption
    InjectMouseButton(600 + 50, 100 + 8, MouseButton::Left, false);
    SetFocus(hwnd);
    InjectKey('A', true);
    InjectKey('A', false);
    PumpPending();
    // Only the messages in the filter are logged, so the button-up events do not appear and the
    // expected order is move, down, caption down, key down, char.
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 5);
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[1].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(got[2].message, WM_NCLBUTTONDOWN);
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(got[3].message, WM_KEYDOWN);
    EXPECT_EQ(got[3].wParam, 'A');
    EXPECT_EQ(got[4].message, WM_CHAR);
    // The key goes in as 'A' without shift, so the translated character is the lowercase 'a'.
    EXPECT_EQ(got[4].wParam, 'a');
    DestroyWindow(hwnd);
}

TEST(Windows, FocusChangesSendKillAndSetFocus)
{
    static std::vector<std::pair<HWND, UINT>> seen;
    RegisterTestClass("FocusWindow", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_SETFOCUS || m == WM_KILLFOCUS)
            seen.emplace_back(h, m);
        return DefWindowProcA(h, m, w, l);
    });
    HWND top = CreateWindowExA(0, "FocusWindow", "f", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    HWND a = CreateWindowExA(0, "FocusWindow", "a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr,
                             nullptr, nullptr);
    HWND b = CreateWindowExA(0, "FocusWindow", "b", WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top, nullptr,
                             nullptr, nullptr);
    SetFocus(a);
    seen.clear();
    // SetFocus returns the window that held the focus, and the old window gets WM_KILLFOCUS before
    // the new one gets WM_SETFOCUS.
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(a, WM_KILLFOCUS));
    EXPECT_EQ(seen[1], std::make_pair(b, WM_SETFOCUS));
    EXPECT_EQ(GetFocus(), b);
    DestroyWindow(b);
    // When the focused child is destroyed, the focus does not move to its parent; it is left
    // empty.
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(top);
}

TEST(Display, ModeComesFromThePresenter)
{
    // The headless screen size and depth show up both in EnumDisplaySettingsA and in
    // GetSystemMetrics, and a later call replaces them.
    SetHeadlessScreen(800, 600, 16);
    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 800u);
    EXPECT_EQ(mode.dmPelsHeight, 600u);
    EXPECT_EQ(mode.dmBitsPerPel, 16u);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    SetHeadlessScreen(1024, 768, 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(CurrentPresenter(), PresenterKind::Headless);
}

TEST(Windows, WorkerDrawsIntoAWindowWhileTheOwnerComposesIt)
{
    // The toolkit's workers print straight into a window's device context
    // while the user-interface thread paints and presents it.
    HWND hwnd = Solid(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 0, 64, 64, RGB(0, 0, 0));
    PumpPending();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        HDC dc = GetDC(hwnd);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        for (int i = 0; i < 200; ++i)
        {
            RECT r{i % 32, 0, i % 32 + 32, 32};
            FillRect(dc, &r, red);
            TextOutA(dc, 0, 40, "busy", 4);
        }
        // The final fill covers the whole top half, so the checked pixel is red however the
        // worker's drawing and the owner's composing interleave.
        RECT all{0, 0, 64, 32};
        FillRect(dc, &all, red);
        DeleteObject(red);
        ReleaseDC(hwnd, dc);
        done = true;
    });
    // The owner keeps pumping and composing while the worker draws, so both threads use the
    // window's surface at the same time.
    while (!done)
    {
        PumpPending();
        ComposedPixel(hwnd, 1, 1);
    }
    worker.join();
    EXPECT_EQ(ComposedPixel(hwnd, 5, 5), 0xFF0000);
    DestroyWindow(hwnd);
}

TEST(Windows, WindowDcFollowsTheWindowWhenItGrows)
{
    HWND hwnd = Solid(nullptr, WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 0, 20, 20, RGB(0, 0, 0));
    PumpPending();
    // The DC is taken while the window is 20 x 20 and is still used after the window grows.
    HDC dc = GetDC(hwnd);
    MoveWindow(hwnd, 0, 0, 60, 40, TRUE);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(0, 0, 0)));
    PumpPending();
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // With a 1-pixel border, a 60 x 40 window has a 58 x 38 client, so this fill covers the whole
    // new client area through the old DC.
    RECT r{0, 0, 58, 38};
    FillRect(dc, &r, green);
    DeleteObject(green);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(ComposedPixel(hwnd, 50, 30), 0x00FF00); // inside the border, past the old size
    EXPECT_EQ(ComposedPixel(hwnd, 0, 0), 0x000000);   // the border itself
    DestroyWindow(hwnd);
}
