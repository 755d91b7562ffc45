// GetClipBox of window DCs: the part of the window that shows on the screen,
// for a table of layouts; memory DCs; and pictures of covered windows kept.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// Registers the test class before every creation, so any test may call Make first. Popups take
// screen coordinates; children take coordinates in their parent's client area.
HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr)
{
    RegisterTestClass("ClipBoxWindow", DefWindowProcA, GetSysColorBrush(COLOR_WINDOW));
    return CreateWindowExA(0, "ClipBoxWindow", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Filled by a case's build step. The loop below destroys made in reverse, then target. Windows a
// case creates without recording them are children of a recorded window.
struct Layout
{
    HWND target = nullptr; // whose DC is asked
    bool windowDc = false; // GetWindowDC instead of GetDC
    std::vector<HWND> made;
};

// region is what GetClipBox must return. box is the bounding rectangle it must write, in the DC's
// own coordinates with the client corner at 0, 0.
struct ClipCase
{
    const char* name;
    std::function<void(Layout&)> build; // windows made later lie above earlier ones
    int region;
    RECT box;
};

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(ClipBox, WindowDcAnswersThePartThatShows)
{
    // The headless screen is 1024 x 768.
    const std::vector<ClipCase> cases = {
        {"alone",
         [](Layout& l) { l.target = Make(kPopup, 100, 100, 200, 100); },
         SIMPLEREGION,
         {0, 0, 200, 100}},
        {"a corner covered by a window above",
         [](Layout& l) {
             // The cover spans 250..350 by 150..250 on the screen. It hides client columns
             // 150..200 of rows 50..100. What shows is L-shaped, so the region is complex while
             // its bounding box stays the whole client.
             l.target = Make(kPopup, 100, 100, 200, 100);
             l.made.push_back(Make(kPopup, 250, 150, 100, 100));
         },
         COMPLEXREGION,
         {0, 0, 200, 100}},
        {"the bottom band covered",
         [](Layout& l) {
             l.target = Make(kPopup, 100, 100, 200, 100);
             // The cover's top edge at 170 hides client rows 70..100 across the full width. The
             // rest is still one rectangle.
             l.made.push_back(Make(kPopup, 50, 170, 400, 100));
         },
         SIMPLEREGION,
         {0, 0, 200, 70}},
        {"covered by two windows that leave a rectangle",
         [](Layout& l) {
             l.target = Make(kPopup, 100, 100, 200, 100);
             // The first cover hides client columns 0..150 and the second hides 150..200, both
             // from row 50 down. Together they leave only the top 50 rows.
             l.made.push_back(Make(kPopup, 50, 150, 200, 100));
             l.made.push_back(Make(kPopup, 250, 150, 100, 100));
         },
         SIMPLEREGION,
         {0, 0, 200, 50}},
        {"fully covered",
         [](Layout& l) {
             l.target = Make(kPopup, 100, 100, 200, 100);
             // The cover contains the target entirely. The box comes back as all zeros rather than
             // untouched.
             l.made.push_back(Make(kPopup, 50, 50, 400, 300));
         },
         NULLREGION,
         {0, 0, 0, 0}},
        {"the other window lies below",
         [](Layout& l) {
             // The large window is made first, so the target lies above it and nothing is hidden.
             l.made.push_back(Make(kPopup, 50, 50, 400, 300));
             l.target = Make(kPopup, 100, 100, 200, 100);
         },
         SIMPLEREGION,
         {0, 0, 200, 100}},
        {"a hidden window above covers nothing",
         [](Layout& l) {
             l.target = Make(kPopup, 100, 100, 200, 100);
             // WS_POPUP without WS_VISIBLE: a window that is not shown hides nothing.
             l.made.push_back(Make(WS_POPUP, 50, 50, 400, 300));
         },
         SIMPLEREGION,
         {0, 0, 200, 100}},
        {"hidden",
         [](Layout& l) { l.target = Make(WS_POPUP, 100, 100, 200, 100); },
         NULLREGION,
         {0, 0, 0, 0}},
        {"half off the screen",
         [](Layout& l) { l.target = Make(kPopup, 924, 100, 200, 100); },
         SIMPLEREGION,
         {0, 0, 100, 100}},
        {"a child dragged half out of its parent",
         [](Layout& l) {
             HWND parent = Make(kPopup, 100, 100, 200, 100);
             l.made.push_back(parent);
             // The parent's client is 200 wide. The child's columns 150..250 keep only 50 of its
             // 100, and all 50 of its rows.
             l.target = Make(kChild, 150, 20, 100, 50, parent);
         },
         SIMPLEREGION,
         {0, 0, 50, 50}},
        {"a child covered by a sibling above",
         [](Layout& l) {
             HWND parent = Make(kPopup, 100, 100, 300, 200);
             l.made.push_back(parent);
             l.target = Make(kChild, 10, 10, 100, 100, parent);
             // Created after the target, this sibling lies above it and hides the target's 50..100
             // square at bottom right.
             Make(kChild, 60, 60, 100, 100, parent);
         },
         COMPLEXREGION,
         {0, 0, 100, 100}},
        {"a child whose parent is covered by a window above it",
         [](Layout& l) {
             HWND parent = Make(kPopup, 100, 100, 300, 200);
             l.made.push_back(parent);
             l.target = Make(kChild, 10, 10, 100, 100, parent);
             // The child sits at 110..210 on the screen. The popup from 150 hides client 40..100
             // in both directions, which leaves an L-shape.
             l.made.push_back(Make(kPopup, 150, 150, 100, 100));
         },
         COMPLEXREGION,
         {0, 0, 100, 100}},
        {"a grandchild cut by its parent and by its grandparent",
         [](Layout& l) {
             HWND top = Make(kPopup, 100, 100, 300, 200);
             l.made.push_back(top);
             HWND middle = Make(kChild, 250, 0, 100, 100, top); // half out of the top window
             // The middle window keeps only 50 columns inside top's 300-wide client. The target's
             // rows 60..160 keep 40 inside middle's 100. Both cuts apply: 50 by 40.
             l.target = Make(kChild, 0, 60, 100, 100, middle);  // half out of the middle one
         },
         SIMPLEREGION,
         {0, 0, 50, 40}},
        {"a parent that clips its children",
         [](Layout& l) {
             l.target = Make(kPopup | WS_CLIPCHILDREN, 100, 100, 300, 200);
             // With WS_CLIPCHILDREN the child's 10..60 square is taken out of the parent's region,
             // which makes it complex.
             Make(kChild, 10, 10, 50, 50, l.target);
         },
         COMPLEXREGION,
         {0, 0, 300, 200}},
        {"a parent that does not clip its children",
         [](Layout& l) {
             l.target = Make(kPopup, 100, 100, 300, 200);
             // Without the style the child's area stays in the parent's region, so it remains one
             // rectangle.
             Make(kChild, 10, 10, 50, 50, l.target);
         },
         SIMPLEREGION,
         {0, 0, 300, 200}},
        {"a framed window's client area is free when only its caption is covered",
         [](Layout& l) {
             l.target = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 100);
             // The cover's 10 rows lie outside the client area, so the client stays whole. 194 by
             // 75 is the client size under this caption and frame.
             l.made.push_back(Make(kPopup, 100, 100, 50, 10));
         },
         SIMPLEREGION,
         {0, 0, 194, 75}},
        {"... and its whole-window DC is not",
         [](Layout& l) {
             l.target = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 100);
             // A window DC has the window's corner as its origin, so the covered top-left 50 by 10
             // is inside it.
             l.windowDc = true;
             l.made.push_back(Make(kPopup, 100, 100, 50, 10));
         },
         COMPLEXREGION,
         {0, 0, 200, 100}},
    };
    for (const ClipCase& c : cases)
    {
        // Labels any failure below with the case's name.
        SCOPED_TRACE(c.name);
        Layout l;
        c.build(l);
        ASSERT_TRUE(l.target);
        PumpPending();
        HDC dc = l.windowDc ? GetWindowDC(l.target) : GetDC(l.target);
        // Seeded with -1 so that a call which leaves the rectangle unwritten fails, even in the
        // cases expecting zeros.
        RECT box{-1, -1, -1, -1};
        EXPECT_EQ(GetClipBox(dc, &box), c.region);
        EXPECT_TRUE(box == c.box) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        ReleaseDC(l.target, dc);
        // Covers are destroyed in reverse order of creation, and the target last.
        for (auto it = l.made.rbegin(); it != l.made.rend(); ++it)
            DestroyWindow(*it);
        DestroyWindow(l.target);
    }
}

TEST(ClipBox, PaintAndOwnClipNarrowTheVisiblePart)
{
    HWND w = Make(kPopup, 100, 100, 200, 100);
    // The cover spans screen columns 250..350 and takes client columns 150..200.
    HWND cover = Make(kPopup, 250, 50, 100, 300); // covers the right 50 columns
    HDC dc = GetDC(w);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(box == (RECT{0, 0, 150, 100}));
    // A clip rectangle of the DC's own cuts it further, in logical coordinates.
    IntersectClipRect(dc, 100, 10, 200, 90);
    // The clip rectangle was fixed in device space when it was set, at 100..200. Intersected with
    // the visible 0..150 it leaves 100..150. With the viewport origin at 10, GetClipBox reports
    // that in logical units as 90..140.
    SetViewportOrgEx(dc, 10, 0, nullptr);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(box == (RECT{90, 10, 140, 90}));
    ReleaseDC(w, dc);
    DestroyWindow(cover);
    DestroyWindow(w);
}

TEST(ClipBox, MemoryDcAnswersItsBitmap)
{
    // A fresh memory DC holds a 1 by 1 default bitmap, and its clip box is that bitmap's size.
    HDC memory = CreateCompatibleDC(nullptr);
    RECT box;
    EXPECT_EQ(GetClipBox(memory, &box), SIMPLEREGION);
    EXPECT_TRUE(box == (RECT{0, 0, 1, 1}));
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 30, 20);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_EQ(GetClipBox(memory, &box), SIMPLEREGION);
    EXPECT_TRUE(box == (RECT{0, 0, 30, 20}));
    // The default bitmap goes back in before the created one is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    // Once deleted, the handle no longer answers and the call reports ERROR.
    EXPECT_EQ(GetClipBox(memory, &box), ERROR);
}

TEST(ClipBox, DrawingWhileCoveredIsKept)
{
    HWND w = Make(kPopup, 100, 100, 200, 100);
    HWND cover = Make(kPopup, 50, 50, 400, 300);
    PumpPending();
    HDC dc = GetDC(w);
    RECT box;
    // The rest of the test depends on the window being fully hidden here.
    ASSERT_EQ(GetClipBox(dc, &box), NULLREGION);
    // Drawn while nothing of the window shows: it lands in the window's pixels.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT r{20, 20, 60, 60};
    // The fill covers client 20..60 in both directions, so 40, 40 is its centre.
    FillRect(dc, &r, blue);
    DeleteObject(blue);
    DestroyWindow(cover);
    PumpPending();
    // The visible part is recomputed for a DC already handed out, not fixed when GetDC was called.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION); // the same DC sees the window uncovered
    EXPECT_EQ(ComposedPixel(w, 40, 40), 0x0000FF);
    ReleaseDC(w, dc);
    DestroyWindow(w);
}
