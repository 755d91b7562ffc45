// The list box as a user meets it: keys and clicks injected into it, its
// scroll bar and the wheel, the notifications its parent hears, and the LB_
// messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// Shared by ParentProc and the tests; Make clears it after creating each list.
std::vector<WORD> g_notes; // LBN_ codes the parent received

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A control's WM_COMMAND carries its handle in lParam and the notification code in the high
    // word of wParam.
    if (msg == WM_COMMAND && lParam)
        g_notes.push_back(HIWORD(wParam));
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Counts how many times the parent heard one notification code.
int CountOf(WORD code)
{
    return static_cast<int>(std::count(g_notes.begin(), g_notes.end(), code));
}

// Fixture: a visible parent that records notifications; each test makes its list boxes as children
// of it.
class ListBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClass("ListBoxTestParent", ParentProc, GetSysColorBrush(COLOR_BTNFACE));
        m_parent = CreateWindowExA(0, "ListBoxTestParent", "List box", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30,
                                   30, 360, 260, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        PumpPending();
    }
    void TearDown() override
    {
        DestroyWindow(m_parent);
        PumpPending();
    }

    // A list box with `n` items ("Item 0", ...) about `rows` items high.
    HWND Make(DWORD style, int n, int rows = 6)
    {
        // Created 10 pixels high and resized once the item height is known; child id 9.
        HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 180,
                                    10, m_parent, reinterpret_cast<HMENU>(9), nullptr, nullptr);
        // The item height is kept in m_height so tests can click a given item's row.
        m_height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        RECT frame{0, 0, 180, 10}, client{};
        GetWindowRect(list, &frame);
        GetClientRect(list, &client);
        // Window height less client height gives what the border adds; e.g. a 10-high window with
        // an 8-high client gives 2.
        int border = (frame.bottom - frame.top) - client.bottom;
        // The client area is exactly rows items tall, so a page shows rows items.
        MoveWindow(list, 10, 10, 180, rows * m_height + border, TRUE);
        for (int i = 0; i < n; ++i)
            SendMessageA(list, LB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(("Item " + std::to_string(i)).c_str()));
        SetFocus(list);
        PumpPending();
        // Focus and creation produce notes; clearing after the pump leaves only those the test
        // causes.
        g_notes.clear();
        return list;
    }
    static void Key(UINT vk, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
        PumpPending();
    }
    static POINT Screen(HWND list, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(list, &p);
        return p;
    }
    static void Click(HWND list, int x, int y)
    {
        POINT p = Screen(list, x, y);
        InjectClick(p.x, p.y);
        PumpPending();
    }
    // -1 when nothing is selected.
    static LRESULT Sel(HWND list) { return SendMessageA(list, LB_GETCURSEL, 0, 0); }
    static LRESULT Top(HWND list) { return SendMessageA(list, LB_GETTOPINDEX, 0, 0); }

    HWND m_parent = nullptr;
    int m_height = 0;
};

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInView)
{
    HWND list = Make(LBS_NOTIFY | WS_VSCROLL, 30);
    // The list starts with no selection; the first Down picks item 0.
    Key(VK_DOWN);
    EXPECT_EQ(Sel(list), 0) << "the first key picks the first item";
    Key(VK_DOWN, 3);
    EXPECT_EQ(Sel(list), 3);
    Key(VK_NEXT);
    // A page moves 6 - 1 = 5 from 3 to 8, and the top becomes 8 - 6 + 1 = 3 so item 8 sits in the
    // last row.
    EXPECT_EQ(Sel(list), 8) << "a page is the rows shown less one";
    EXPECT_EQ(Top(list), 3) << "scrolled to show it";
    Key(VK_END);
    EXPECT_EQ(Sel(list), 29);
    // End selects 29 and scrolls to 30 - 6 = 24.
    EXPECT_EQ(Top(list), 24);
    Key(VK_PRIOR);
    // Page Up moves 5 from 29 to 24, already the top.
    EXPECT_EQ(Sel(list), 24);
    Key(VK_UP);
    EXPECT_EQ(Sel(list), 23);
    // Item 23 is above the top 24, so the view scrolls up one.
    EXPECT_EQ(Top(list), 23);
    Key(VK_HOME);
    EXPECT_EQ(Sel(list), 0);
    EXPECT_EQ(Top(list), 0);
    // Nine changes: Down, three Downs, Page Down, End, Page Up, Up and Home.
    EXPECT_EQ(CountOf(LBN_SELCHANGE), 9);
    Key(VK_UP);
    EXPECT_EQ(Sel(list), 0);
    EXPECT_EQ(CountOf(LBN_SELCHANGE), 9) << "no change, no notification";
    InjectChar('i');
    PumpPending();
    // Every item starts with "Item"; the lower-case 'i' matches and the search begins after the
    // current item 0.
    EXPECT_EQ(Sel(list), 1) << "a letter: the next item starting with it";
}

TEST_F(ListBoxTest, ClicksSelectAndNotify)
{
    HWND list = Make(LBS_NOTIFY | WS_VSCROLL, 10);
    // Two rows down plus 2 pixels lands inside item 2.
    Click(list, 20, m_height * 2 + 2);
    EXPECT_EQ(Sel(list), 2);
    EXPECT_EQ(CountOf(LBN_SELCHANGE), 1);
    Click(list, 20, m_height * 2 + 2); // again at once: a double click
    EXPECT_EQ(CountOf(LBN_DBLCLK), 1);
    // The double click selects nothing new, so no second LBN_SELCHANGE.
    EXPECT_EQ(CountOf(LBN_SELCHANGE), 1);

    // Dragging with the button down follows the pointer.
    Sleep(600);
    // From the row of item 0 to the row of item 4.
    POINT from = Screen(list, 20, 2), to = Screen(list, 20, m_height * 4 + 2);
    InjectMouseMove(from.x, from.y);
    InjectMouseButton(from.x, from.y, MouseButton::Left, true);
    InjectMouseMove(to.x, to.y);
    InjectMouseButton(to.x, to.y, MouseButton::Left, false);
    PumpPending();
    EXPECT_EQ(Sel(list), 4);

    // Without LBS_NOTIFY the parent hears nothing.
    HWND quiet = Make(WS_VSCROLL, 10);
    // Waits so the first click on this list is not paired with the earlier click.
    Sleep(600);
    Click(quiet, 20, m_height + 2);
    Click(quiet, 20, m_height + 2);
    EXPECT_EQ(Sel(quiet), 1);
    EXPECT_TRUE(g_notes.empty());
    // Forty rows down is past the ten items; the selection stays.
    Click(quiet, 20, m_height * 40); // below the items
    EXPECT_EQ(Sel(quiet), 1);
}

TEST_F(ListBoxTest, ScrollBarAndWheelScroll)
{
    HWND list = Make(LBS_NOTIFY | WS_VSCROLL, 30);
    RECT client;
    GetClientRect(list, &client);
    // 4 pixels in from the client's right edge hits the scroll bar, which these tests treat as
    // lying inside the client rectangle.
    int barX = client.right - 4;
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    // One notch down scrolls 3 items.
    EXPECT_EQ(Top(list), 3);
    SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA * 2)), 0);
    // Two notches up would go 6 above 3; the top stops at 0.
    EXPECT_EQ(Top(list), 0) << "not above the first item";

    Click(list, barX, client.bottom - 3); // the down arrow
    // A press on the down arrow scrolls one item.
    EXPECT_EQ(Top(list), 1);
    Sleep(600);
    Click(list, barX, 3); // the up arrow
    EXPECT_EQ(Top(list), 0);
    Sleep(600);
    Click(list, barX, client.bottom - GetSystemMetrics(SM_CXVSCROLL) - 3); // the track below the thumb
    // Just above the down arrow, with the top at 0, is the track below the thumb; a press there
    // scrolls a page of 6.
    EXPECT_EQ(Top(list), 6) << "a page";
    EXPECT_EQ(Sel(list), -1) << "scrolling does not select";

    // Dragging the thumb to the bottom shows the last items.
    Sleep(600);
    SendMessageA(list, LB_SETTOPINDEX, 0, 0);
    // With the top reset to 0 the thumb sits just below the up arrow, taken here as SM_CXVSCROLL
    // high.
    POINT grab = Screen(list, barX, GetSystemMetrics(SM_CXVSCROLL) + 3);
    // 40 pixels below the client, past the bottom of the bar.
    POINT end = Screen(list, barX, client.bottom + 40);
    InjectMouseMove(grab.x, grab.y);
    InjectMouseButton(grab.x, grab.y, MouseButton::Left, true);
    PumpPending(); // the press takes the capture before the pointer leaves
    InjectMouseMove(end.x, end.y);
    PumpPending();
    // The thumb at the bottom shows the last page: 30 - 6 = 24.
    EXPECT_EQ(Top(list), 24);
    InjectMouseButton(end.x, end.y, MouseButton::Left, false);
    PumpPending();
    EXPECT_TRUE(g_notes.empty() || CountOf(LBN_SELCHANGE) == 0);
}

TEST_F(ListBoxTest, ScrollBarOnlyWithWsVscroll)
{
    // Reads the drawn colour near the bottom-right corner, where a down arrow would be.
    auto rightEdge = [](HWND list) {
        RECT client;
        GetClientRect(list, &client);
        POINT p{client.right - 4, client.bottom - 4}; // inside the down arrow's face
        return ComposedPixel(list, p.x + 1, p.y + 1); // +1: the border
    };
    // Packs the button-face colour as 0xRRGGBB to compare with ComposedPixel; the window colour
    // below is packed the same way.
    const long face = static_cast<long>((GetRValue(GetSysColor(COLOR_BTNFACE)) << 16) |
                                        (GetGValue(GetSysColor(COLOR_BTNFACE)) << 8) |
                                        GetBValue(GetSysColor(COLOR_BTNFACE)));
    const long window =
        static_cast<long>((GetRValue(GetSysColor(COLOR_WINDOW)) << 16) |
                          (GetGValue(GetSysColor(COLOR_WINDOW)) << 8) | GetBValue(GetSysColor(COLOR_WINDOW)));

    HWND plain = Make(LBS_NOTIFY, 30);
    EXPECT_EQ(rightEdge(plain), window) << "no bar without WS_VSCROLL";
    RECT client;
    GetClientRect(plain, &client);
    Click(plain, client.right - 3, 2);
    // Without a bar, a click near the right edge of the top row selects item 0.
    EXPECT_EQ(Sel(plain), 0) << "the right edge is an item";
    SendMessageA(plain, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(Top(plain), 3) << "the wheel still scrolls";

    HWND few = Make(WS_VSCROLL, 3);
    // 3 items fit in 6 rows, so there is nothing to scroll and no bar.
    EXPECT_EQ(rightEdge(few), window) << "nothing to scroll: no bar";
    HWND kept = Make(WS_VSCROLL | LBS_DISABLENOSCROLL, 3);
    // LBS_DISABLENOSCROLL keeps a disabled bar even with nothing to scroll.
    EXPECT_EQ(rightEdge(kept), face) << "LBS_DISABLENOSCROLL keeps it";
    GetClientRect(kept, &client);
    Click(kept, client.right - 3, client.bottom - 3);
    EXPECT_EQ(Top(kept), 0);
    EXPECT_EQ(Sel(kept), -1) << "a press on the disabled bar selects nothing";
    HWND many = Make(WS_VSCROLL, 30);
    // 30 items need the bar.
    EXPECT_NE(rightEdge(many), window);
}

TEST_F(ListBoxTest, ListMessages)
{
    HWND list = Make(0, 0);
    // Without LBS_SORT each added string goes to the end; the index is returned.
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b")), 0);
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("d")), 1);
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
    // Index -1 appends; the list is now a, b, d, e.
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("e")), 3);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 2, 0), 2);
    // Inserting at 2 pushes "d" from 2 to 3, and its selection follows.
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 2, reinterpret_cast<LPARAM>("c")), 2);
    EXPECT_EQ(Sel(list), 3) << "the selection moves with its item";
    char text[16] = {};
    // LB_GETTEXT returns the length copied.
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_STREQ(text, "d");
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 2, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(text)), LB_ERR);
    // Deleting returns the count left, 4: b, c, d, e; the selection on "d" moves from 3 to 2.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(Sel(list), 2);
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(Sel(list), -1) << "its item went";
    // Index 7 is past the three items.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 7, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 5, 0), LB_ERR);
    EXPECT_EQ(Sel(list), -1);
    EXPECT_GT(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 8);
    EXPECT_EQ(SendMessageA(list, LB_RESETCONTENT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Sel(list), -1);

    // The top index: within the items, and a selection set by message is shown.
    HWND tall = Make(WS_VSCROLL, 30);
    // Success is 0 here, not the index.
    EXPECT_EQ(SendMessageA(tall, LB_SETTOPINDEX, 10, 0), 0);
    EXPECT_EQ(Top(tall), 10);
    EXPECT_EQ(SendMessageA(tall, LB_SETTOPINDEX, 29, 0), 0);
    // 29 is clamped to 30 - 6 = 24 so a full page shows.
    EXPECT_EQ(Top(tall), 24) << "the last page at most";
    EXPECT_EQ(SendMessageA(tall, LB_SETTOPINDEX, 30, 0), LB_ERR);
    SendMessageA(tall, LB_SETCURSEL, 2, 0);
    // Selecting item 2 above the top 24 scrolls it into view.
    EXPECT_EQ(Top(tall), 2);
    EXPECT_TRUE(g_notes.empty()) << "messages never notify";

    HWND sorted = Make(LBS_SORT, 0);
    // With LBS_SORT the strings read back as "Apple", "fig", "pear".
    for (const char* s : {"pear", "Apple", "fig"})
        SendMessageA(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(sorted, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Apple");
    SendMessageA(sorted, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "pear");
}

TEST_F(ListBoxTest, SavesAPictureOfAScrolledList)
{
    // Eight rows high; top 9 and selection 12 put the selected item in the visible rows 9..16.
    HWND list = Make(LBS_NOTIFY | WS_VSCROLL, 30, 8);
    SendMessageA(list, LB_SETTOPINDEX, 9, 0);
    SendMessageA(list, LB_SETCURSEL, 12, 0);
    PumpPending();
    std::string path = testing::TempDir() + "list_scrolled.png";
    EXPECT_TRUE(SaveWindowPng(m_parent, path.c_str()));
    std::printf("picture: %s\n", path.c_str());
}

} // namespace
