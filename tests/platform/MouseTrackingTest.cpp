// Pointer messages beyond clicks: WM_SETCURSOR before every mouse message, mouse-leave
// tracking (TrackMouseEvent / WM_MOUSELEAVE) and the injected wheel; and the pushed
// state of an owner-drawn button reaching its owner as a selection drawing.

#include <gtest/gtest.h>

#include <vector>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// Record of one WM_SETCURSOR, WM_MOUSELEAVE or WM_MOUSEWHEEL as TrackingProc received it. The
// tests read the packed wParam and lParam from it, not only which message arrived.
struct Seen
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Records are kept in arrival order for every window of the test class. SetUp clears the list, so
// each test starts from nothing.
std::vector<Seen> g_seen;
// Copies of each DRAWITEMSTRUCT taken by value, so a record never depends on the sender's struct
// after the message has returned.
std::vector<DRAWITEMSTRUCT> g_drawn;

LRESULT TrackingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only these three messages are recorded; they still go on to DefWindowProcA below, so default
    // handling is unchanged.
    if (msg == WM_SETCURSOR || msg == WM_MOUSELEAVE || msg == WM_MOUSEWHEEL)
        g_seen.push_back(Seen{hwnd, msg, wParam, lParam});
    if (msg == WM_DRAWITEM)
    {
        // WM_DRAWITEM is answered here with TRUE and never reaches DefWindowProcA.
        g_drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Counts records that match both the window and the message. For example, a WM_SETCURSOR sent to
// m_hTop does not count towards m_hLeft.
int Count(HWND hwnd, UINT message)
{
    int n = 0;
    for (const Seen& s : g_seen)
        n += s.hwnd == hwnd && s.message == message;
    return n;
}

class MouseTrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presenter is chosen before any window is created.
        SelectPresenter(PresenterKind::Headless);
        RegisterTestClass("MouseTrackingTest", &TrackingProc);
        // The popup sits at screen (300,300) and is 200 by 100; the child fills its left half. So
        // (350,350) lands on m_hLeft and (450,350) lands on the top window only.
        m_hTop = CreateWindowExA(0, "MouseTrackingTest", "", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        m_hLeft = CreateWindowExA(0, "MouseTrackingTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, m_hTop,
                                  nullptr, nullptr, nullptr);
        // Messages from creation and showing are dispatched and then dropped, so the counts only
        // see what each test injects.
        PumpPending();
        g_seen.clear();
        g_drawn.clear();
    }
    // Destroying the top window also destroys its child and any button a test created on it.
    void TearDown() override { DestroyWindow(m_hTop); }
    HWND m_hTop = nullptr, m_hLeft = nullptr;
};

TEST_F(MouseTrackingTest, SetCursorPrecedesMouseMessages)
{
    InjectMouseMove(350, 350);
    PumpPending();
    // An ASSERT rather than an EXPECT, because the lines below read g_seen[0] and take it to be
    // this WM_SETCURSOR.
    ASSERT_EQ(Count(m_hLeft, WM_SETCURSOR), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(g_seen[0].wParam), m_hLeft);
    // lParam carries the hit-test code in its low word and the mouse message that caused it in its
    // high word.
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(g_seen[0].lParam)), HTCLIENT);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(g_seen[0].lParam)), WM_MOUSEMOVE);
}

TEST_F(MouseTrackingTest, LeaveComesOnceWhenThePointerLeaves)
{
    InjectMouseMove(350, 350);
    // Fields in order: size, flags, target window, hover time (unused with TME_LEAVE alone).
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hLeft, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    InjectMouseMove(360, 360); // still inside
    PumpPending();
    EXPECT_EQ(Count(m_hLeft, WM_MOUSELEAVE), 0);
    InjectMouseMove(450, 350); // over the parent, outside the child
    InjectMouseMove(460, 350);
    PumpPending();
    // Two moves outside the child give a single leave, because delivering it ends the tracking.
    EXPECT_EQ(Count(m_hLeft, WM_MOUSELEAVE), 1) << "once, then disarmed";

    // Armed while the pointer is elsewhere: it has left already.
    ASSERT_TRUE(TrackMouseEvent(&track));
    PumpPending();
    EXPECT_EQ(Count(m_hLeft, WM_MOUSELEAVE), 2);

    // Cancelled: nothing comes.
    InjectMouseMove(350, 350);
    // Tracking is armed while the pointer is inside and then cancelled before it leaves, so the
    // count stays at 2.
    ASSERT_TRUE(TrackMouseEvent(&track));
    track.dwFlags = TME_LEAVE | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&track));
    InjectMouseMove(450, 350);
    PumpPending();
    EXPECT_EQ(Count(m_hLeft, WM_MOUSELEAVE), 2);

    // A wrong cbSize and a null pointer are both refused.
    track.cbSize = 0;
    EXPECT_FALSE(TrackMouseEvent(&track));
    EXPECT_FALSE(TrackMouseEvent(nullptr));
}

TEST_F(MouseTrackingTest, WheelGoesToTheFocusWindow)
{
    SetFocus(m_hLeft);
    // The wheel turns over the top window at (450,350), yet it is delivered to the focus window
    // m_hLeft.
    InjectMouseWheel(450, 350, -WHEEL_DELTA);
    PumpPending();
    ASSERT_EQ(Count(m_hLeft, WM_MOUSEWHEEL), 1);
    // The high word is cast to SHORT to recover the negative delta from the unsigned word.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(g_seen.back().wParam)), -WHEEL_DELTA);
    // The position is in screen coordinates: x is 450, not the client x of either window.
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(g_seen.back().lParam)), 450);
}

TEST_F(MouseTrackingTest, OwnerDrawnButtonPushReachesOwnerAsSelection)
{
    // At client (110,10) and 80 by 30, the button covers screen x 410..489 and y 310..339, so
    // (450,330) hits it. m_hTop is its owner, so WM_DRAWITEM reaches TrackingProc.
    HWND button = CreateWindowExA(0, "Button", "Go", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 110, 10, 80, 30,
                                  m_hTop, nullptr, nullptr, nullptr);
    PumpPending();
    ASSERT_FALSE(g_drawn.empty());
    // The first paint of a new button draws the whole item.
    EXPECT_EQ(g_drawn.back().itemAction, ODA_DRAWENTIRE);
    g_drawn.clear();
    InjectMouseButton(450, 330, MouseButton::Left, true);
    PumpPending();
    // The first drawing after the change is the selection drawing; repaints after it
    // (activation) draw the whole item again.
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn.front().itemAction, ODA_SELECT);
    EXPECT_EQ(g_drawn.front().itemState & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
    for (std::size_t i = 1; i < g_drawn.size(); ++i)
        EXPECT_EQ(g_drawn[i].itemAction, ODA_DRAWENTIRE);
    g_drawn.clear();
    // Repainting without any state change must give full drawings only.
    InvalidateRect(button, nullptr, FALSE);
    PumpPending();
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn.back().itemAction, ODA_DRAWENTIRE) << "no change, no selection drawing";
    g_drawn.clear();
    // On release the selection drawing comes again, this time with ODS_SELECTED cleared.
    InjectMouseButton(450, 330, MouseButton::Left, false);
    PumpPending();
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn.front().itemAction, ODA_SELECT);
    EXPECT_EQ(g_drawn.front().itemState & ODS_SELECTED, 0u);
}

} // namespace
