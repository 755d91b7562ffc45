/*
 * Checks ComputeWindowStyle against two tables. In the first, option strings parsed by
 * WindowOptions::Parse must give exact style and extended-style bit masks. In the second, with or
 * without a parent, they must give the expected window position. Every row runs the same call, and
 * a failing row is named by its option string in the message.
 */
#include "toolkit/windows/WindowStyle.h"

#include "platform/Styles.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

using namespace platform;

struct StyleCase
{
    const char* m_sOptions;
    DWORD m_dwStyle;
    DWORD m_dwExStyle;
};

constexpr DWORD kClip = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Base style of a framed top-level popup. Most rows add or remove bits from it, so each row shows
// only what its options change.
constexpr DWORD kPopupFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | kClip;

TEST(WindowStyle, Table)
{
    const StyleCase cases[] = {
        {"", kPopupFrame | WS_DLGFRAME, 0},
        {"border", kPopupFrame | WS_DLGFRAME, 0},
        {"raised", kPopupFrame | WS_DLGFRAME, WS_EX_WINDOWEDGE},
        {"recessed", kPopupFrame | WS_BORDER, WS_EX_CLIENTEDGE},
        {"border sunken", kPopupFrame, WS_EX_STATICEDGE}, // the caption holds the dialog frame already
        {"noborder", kPopupFrame, 0},
        {"nosizing", (kPopupFrame & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX)), 0},
        {"nosysmenu", (kPopupFrame & ~WS_SYSMENU), 0},
        {"nocaption", (kPopupFrame & ~WS_CAPTION) | WS_DLGFRAME, 0},
        {"nocaption noborder", (kPopupFrame & ~WS_CAPTION), 0},
        {"notitle", WS_CHILD | WS_DLGFRAME | kClip, 0},
        {"notitle noborder", WS_CHILD | kClip, 0},
        {"child", (kPopupFrame & ~WS_POPUP) | WS_CHILD, 0},
        {"child sunken", WS_CHILD | kClip, WS_EX_CLIENTEDGE},
        {"child recessed", (kPopupFrame & ~WS_POPUP) | WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE},
        {"hidden", kPopupFrame | WS_DLGFRAME, 0},
    };
    for (const StyleCase& c : cases)
    {
        // The position 10,20 and the absent parent stay fixed here, so this table checks only the
        // bits; the placement table varies those.
        const WindowStyle s = ComputeWindowStyle(WindowOptions::Parse(c.m_sOptions), 10, 20, false, {});
        EXPECT_EQ(s.m_dwStyle, c.m_dwStyle) << c.m_sOptions << std::hex << " got 0x" << s.m_dwStyle;
        EXPECT_EQ(s.m_dwExStyle, c.m_dwExStyle) << c.m_sOptions << std::hex << " got 0x" << s.m_dwExStyle;
        // No row may set a sizing frame or the visible bit, which is why "hidden" expects the same
        // bits as the empty option string.
        EXPECT_EQ(s.m_dwStyle & (WS_THICKFRAME | WS_VISIBLE), 0u) << c.m_sOptions;
    }
}

struct PlaceCase
{
    const char* m_sOptions;
    bool m_bParent;
    int m_iX, m_iY;
};

TEST(WindowStyle, PlaceTable)
{
    const POINT parentClient{100, 200};
    // With noborder the given 10,20 is dropped. Without a parent the window goes to 0,0, and a
    // popup with a parent goes to the parent's client origin 100,200. A noborder child still goes
    // to 0,0.
    const PlaceCase cases[] = {
        {"", false, 10, 20},
        {"", true, 110, 220}, // popup over a parent: parent's client origin
        {"initial", true, 10, 20},
        {"child", true, 10, 20}, // a child is placed in its parent's client area already
        {"notitle", true, 10, 20},
        {"noborder", false, 0, 0},
        {"noborder", true, 100, 200},
        {"noborder child", true, 0, 0},
    };
    for (const PlaceCase& c : cases)
    {
        const WindowStyle s =
            ComputeWindowStyle(WindowOptions::Parse(c.m_sOptions), 10, 20, c.m_bParent, parentClient);
        EXPECT_EQ(s.m_iX, c.m_iX) << c.m_sOptions << " parent " << c.m_bParent;
        EXPECT_EQ(s.m_iY, c.m_iY) << c.m_sOptions << " parent " << c.m_bParent;
    }
}

} // namespace
} // namespace toolkit
