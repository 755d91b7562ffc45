// The theme engine: each push-button state draws its own look, the text in
// the state's colour, and QV_THEME=classic takes the whole engine away.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PlatformTestSupport.h"
#include "platform/Theme.h"

using namespace platform;
using namespace platform::test;

namespace {

constexpr int kW = 90;
constexpr int kH = 28;

struct Rgb
{
    int r, g, b;
    int Sum() const { return r + g + b; }
};

Rgb At(HDC dc, int x, int y)
{
    COLORREF c = GetPixel(dc, x, y);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// One state drawn into its own memory DC over a white background.
struct Drawn
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    Drawn(HTHEME theme, int state, bool withText)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, kW, kH);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, kW, kH};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EXPECT_EQ(DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &all, &all), S_OK);
        if (withText)
        {
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            EXPECT_EQ(DrawThemeText(theme, dc, BP_PUSHBUTTON, state, L"MMMMMM", -1,
                                    DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &all),
                      S_OK);
        }
    }
    ~Drawn()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The darkest pixel of the middle band (where the text is).
    Rgb Darkest() const
    {
        Rgb best{255, 255, 255};
        for (int y = kH / 2 - 5; y <= kH / 2 + 5; ++y)
            for (int x = 10; x < kW - 10; ++x)
                if (At(dc, x, y).Sum() < best.Sum())
                    best = At(dc, x, y);
        return best;
    }
};

struct ThemeTest : testing::Test
{
    void SetUp() override
    {
        unsetenv("QV_THEME");
        theme = OpenThemeData(nullptr, L"Button");
        ASSERT_NE(theme, nullptr);
    }
    void TearDown() override { CloseThemeData(theme); }
    HTHEME theme = nullptr;
};

TEST_F(ThemeTest, EachPushButtonStateHasItsOwnLook)
{
    Drawn normal(theme, PBS_NORMAL, false), hot(theme, PBS_HOT, false), pressed(theme, PBS_PRESSED, false),
        disabled(theme, PBS_DISABLED, false), defaulted(theme, PBS_DEFAULTED, false);
    const int cx = kW / 2;

    // Normal: a light vertical gradient, lighter at the top, and a darker border.
    Rgb nTop = At(normal.dc, cx, 3), nBottom = At(normal.dc, cx, kH - 3), nBorder = At(normal.dc, cx, 0);
    EXPECT_GT(nTop.Sum(), nBottom.Sum() + 30);
    EXPECT_LT(nBorder.Sum(), nBottom.Sum() - 100);
    // Rounded: the very corner keeps the white background, an inner pixel does not.
    EXPECT_EQ(GetPixel(normal.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_NE(GetPixel(normal.dc, cx, kH / 2), RGB(255, 255, 255));

    // Hot: tinted blue compared with normal.
    Rgb hMid = At(hot.dc, cx, kH - 4), nMid = At(normal.dc, cx, kH - 4);
    EXPECT_GT(hMid.b - hMid.r, nMid.b - nMid.r + 20);

    // Pressed: darker, with the gradient turned round (darker at the top).
    Rgb pTop = At(pressed.dc, cx, 3), pBottom = At(pressed.dc, cx, kH - 3);
    EXPECT_LT(pTop.Sum(), pBottom.Sum() - 30);
    EXPECT_LT(pTop.Sum(), nTop.Sum() - 100);

    // Disabled: flat grey.
    Rgb dTop = At(disabled.dc, cx, 3), dBottom = At(disabled.dc, cx, kH - 3);
    EXPECT_EQ(dTop.Sum(), dBottom.Sum());
    EXPECT_EQ(dTop.r, dTop.g);
    EXPECT_EQ(dTop.g, dTop.b);

    // Default: the face of normal, with an accent (blue) border.
    Rgb fBorder = At(defaulted.dc, cx, 0);
    EXPECT_GT(fBorder.b, fBorder.r + 80);
    EXPECT_LT(nBorder.b, nBorder.r + 40);
    EXPECT_EQ(GetPixel(defaulted.dc, cx, kH / 2), GetPixel(normal.dc, cx, kH / 2));
}

TEST_F(ThemeTest, TextTakesTheStateColour)
{
    Drawn normal(theme, PBS_NORMAL, true), disabled(theme, PBS_DISABLED, true);
    EXPECT_LT(normal.Darkest().Sum(), 3 * 0x40) << "dark text";
    Rgb grey = disabled.Darkest();
    EXPECT_GT(grey.Sum(), 3 * 0x80) << "grey text";
    EXPECT_LT(grey.Sum(), 3 * 0xD0) << "text is there";
}

TEST_F(ThemeTest, OpensOnlyTheClassesItKnows)
{
    EXPECT_NE(OpenThemeData(nullptr, L"Window; button"), nullptr);
    EXPECT_EQ(OpenThemeData(nullptr, L"ListView"), nullptr);
    EXPECT_EQ(DrawThemeBackground(nullptr, nullptr, BP_PUSHBUTTON, 1, nullptr, nullptr), E_INVALIDARG);
    for (const char* name :
         {"OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText", "IsThemeActive",
          "GetThemeBackgroundContentRect", "IsThemeBackgroundPartiallyTransparent"})
        EXPECT_NE(FindThemeFunction(name), nullptr) << name;
    EXPECT_EQ(FindThemeFunction("DrawThemeEdge"), nullptr);
}

TEST_F(ThemeTest, ClassicEnvironmentTakesTheEngineAway)
{
    setenv("QV_THEME", "classic", 1);
    EXPECT_FALSE(IsThemeActive());
    EXPECT_FALSE(ThemeLibraryPresent());
    EXPECT_EQ(FindThemeFunction("OpenThemeData"), nullptr);
    EXPECT_EQ(OpenThemeData(nullptr, L"Button"), nullptr);
    setenv("QV_THEME", "aero", 1);
    EXPECT_TRUE(ThemeLibraryPresent()) << "only \"classic\" turns themes off";
    unsetenv("QV_THEME");
}

// A window with the five states side by side, saved for looking at.
TEST_F(ThemeTest, SavesAPictureOfTheButtonSet)
{
    RegisterTestClass("ThemeShowcase", DefWindowProcA, GetSysColorBrush(COLOR_BTNFACE));
    HWND window = CreateWindowExA(0, "ThemeShowcase", "Themed buttons", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                  10, 5 * 100 + 30, 90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PumpPending();
    HDC dc = GetDC(window);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const wchar_t* names[] = {L"Normal", L"Hot", L"Pressed", L"Disabled", L"Default"};
    for (int state = PBS_NORMAL; state <= PBS_DEFAULTED; ++state)
    {
        RECT r{10 + (state - 1) * 100, 15, 10 + (state - 1) * 100 + 90, 15 + 26};
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &r, &r);
        DrawThemeText(theme, dc, BP_PUSHBUTTON, state, names[state - 1], -1,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &r);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(window, dc);
    std::string path = testing::TempDir() + "themed_buttons.png";
    EXPECT_TRUE(SaveWindowPng(window, path.c_str()));
    std::printf("picture: %s\n", path.c_str());
    DestroyWindow(window);
}

} // namespace
