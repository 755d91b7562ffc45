// The toolkit's list box: the styles, font and colours its options give (with and
// without its scroll bar, on its picture), lines and their automatic selection, the
// stored selection that a worker reads once, a double-click waking a worker, the
// description pane, and ids that are not list boxes.

#include "DrawingFixture.h"

#include "platform/Display.h"
#include "toolkit/controls/Events.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/ListBoxControl.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing::DrawingFixture;

// Adds helpers that ask the list box itself, through window messages, for its style bits, current
// line and line count, plus a screen point for a line, a pixel capture and a polling wait, so each
// test can check the window system's view against the manager's.
class ListBoxTest : public DrawingFixture
{
protected:
    // Each list box here is 160 by 90; the options test relies on this when it expects the last
    // control's right edge at 10 + 160 = 170.
    static constexpr int kWidth = 160, kHeight = 90;

    DWORD Style(int id) { return static_cast<DWORD>(GetWindowLongPtrA(Handle(id), GWL_STYLE)); }
    DWORD ExtendedStyle(int id) { return static_cast<DWORD>(GetWindowLongPtrA(Handle(id), GWL_EXSTYLE)); }
    // LB_GETCURSEL answers -1 while no line is highlighted, which is what a fresh or cleared list
    // shows.
    int CurrentLine(int id) { return static_cast<int>(SendMessageA(Handle(id), LB_GETCURSEL, 0, 0)); }
    int Lines(int id) { return static_cast<int>(SendMessageA(Handle(id), LB_GETCOUNT, 0, 0)); }

    // The screen point in the middle of a line of the list box.
    POINT LinePoint(int id, int line)
    {
        const int height = static_cast<int>(SendMessageA(Handle(id), LB_GETITEMHEIGHT, 0, 0));
        POINT point{20, line * height + height / 2};
        ClientToScreen(Handle(id), &point);
        return point;
    }

    // The list box's composed picture, 0x00RRGGBB row by row.
    std::vector<std::uint32_t> Shot(int id, int* width, int* height)
    {
        // The capture is failed with EXPECT, not ASSERT, so the test goes on with whatever bytes
        // came back; dividing by 4 drops any bytes that do not fill a whole pixel.
        std::string pixels;
        EXPECT_TRUE(CaptureWindow(Handle(id), width, height, &pixels));
        std::vector<std::uint32_t> result(pixels.size() / 4);
        std::memcpy(result.data(), pixels.data(), result.size() * 4);
        return result;
    }

    // Polls every 2 ms for up to 5 seconds and then checks once more, so a condition that turns
    // true right at the deadline still passes.
    bool Soon(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        return condition();
    }
};

TEST_F(ListBoxTest, OptionsGiveStylesFontAndColours)
{
    // style holds bits that must all be set, absent bits that must all be clear, extended the
    // expected WS_EX_CLIENTEDGE bit; ownFont and ownColours say whether the control gets a font of
    // its own and answers colour requests with its own brush.
    struct Case
    {
        const char* options;
        DWORD style, absent, extended;
        bool ownFont, ownColours;
    };
    // Empty options give the full default style; each other entry changes one option and checks
    // only the bits that option touches.
    const Case cases[] = {
        {"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 0, 0, true, true},
        {"Sunken", WS_VSCROLL, WS_BORDER, WS_EX_CLIENTEDGE, true, true},
        {"noscrollbar", WS_BORDER | LBS_NOTIFY, WS_VSCROLL, 0, true, true},
        {"defaultfont", WS_VSCROLL, 0, 0, false, true},
        {"usedefaultcolors", WS_VSCROLL, 0, 0, true, false},
    };
    // Colour requests go to the owner, the first window, so its colours are the expected ones.
    UserWindow& owner = Object(m_iFirstId);
    for (const Case& c : cases)
    {
        // Every case is created at the same place and removed at the end of the loop, so the cases
        // never overlap.
        const int id = Manager().CreateListBox(m_iFirstId, 10, 10, kWidth, kHeight, c.options);
        ASSERT_NE(id, 0) << c.options;
        EXPECT_EQ(Manager().IsListBox(id), 1);
        const RegistryEntry* entry = Manager().Lookup(id);
        EXPECT_EQ(entry->m_iCreationFlags, kControlCreationFlags);
        EXPECT_EQ(Style(id) & c.style, c.style) << c.options;
        EXPECT_EQ(Style(id) & c.absent, 0u) << c.options;
        EXPECT_EQ(ExtendedStyle(id) & WS_EX_CLIENTEDGE, c.extended) << c.options;
        // Every list box carries the same control id, kListBoxControlId, whatever its manager id.
        EXPECT_EQ(GetDlgCtrlID(Handle(id)), kListBoxControlId);
        char text[32] = {};
        GetWindowTextA(Handle(id), text, sizeof text);
        EXPECT_STREQ(text, "noname");
        char className[32] = {};
        GetClassNameA(Handle(id), className, sizeof className);
        EXPECT_STREQ(className, "ListBox");
        EXPECT_EQ(CurrentLine(id), -1);
        EXPECT_EQ(Manager().ListSelection(id), -1);

        // A copy of the window system's list box font, or the control's own.
        const auto font = reinterpret_cast<HFONT>(SendMessageA(Handle(id), WM_GETFONT, 0, 0));
        // With "defaultfont" WM_GETFONT answers null, the window system's default; otherwise the
        // font is a separate handle from the system list box font, and the registry entry holds
        // that same handle.
        EXPECT_EQ(font != nullptr, c.ownFont) << c.options;
        EXPECT_NE(font, Manager().System().ListBoxFont());
        EXPECT_EQ(entry->m_pListBox->m_hFont, font);

        // The owner answers the colour request with the list box's colours and brush.
        Manager().RunOnUiThread([&] {
            HDC dc = CreateCompatibleDC(nullptr);
            SetTextColor(dc, 0x123456);
            const LRESULT brush = SendMessageA(owner.m_hWnd, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                                               reinterpret_cast<LPARAM>(Handle(id)));
            if (c.ownColours)
            {
                EXPECT_EQ(brush, reinterpret_cast<LRESULT>(entry->m_pListBox->m_hBackgroundBrush));
                EXPECT_NE(brush, 0);
                EXPECT_EQ(GetTextColor(dc), owner.m_rgbText);
                EXPECT_EQ(GetBkColor(dc), owner.m_rgbBackground.load());
            }
            else
            {
                EXPECT_EQ(entry->m_pListBox->m_hBackgroundBrush, nullptr);
                EXPECT_NE(brush, reinterpret_cast<LRESULT>(owner.m_hBackgroundBrush));
                EXPECT_NE(GetTextColor(dc), owner.m_rgbText) << "the default handling's colours";
            }
            DeleteDC(dc);
        });
        Manager().Remove(id);
    }
    // The last control's edge and height stay as the final case set them, even after its removal.
    EXPECT_EQ(Manager().LastControlRight(), 10 + kWidth);
    EXPECT_EQ(Manager().LastControlHeight(), kHeight);
}

TEST_F(ListBoxTest, NoScrollBarMeansNoScrollBar)
{
    // Two lists with more lines than they show, in the owner's dark blue: with a scroll bar
    // its right edge is the bar, without it the list's background.
    const int with = Manager().CreateListBox(m_iFirstId, 10, 10, kWidth, kHeight, "");
    // At x 200 the second list starts past the first one's right edge at 170, so the two captures
    // never overlap.
    const int without = Manager().CreateListBox(m_iFirstId, 200, 10, kWidth, kHeight, "noscrollbar");
    ASSERT_NE(with, 0);
    ASSERT_NE(without, 0);
    // Thirty lines are more than 90 pixels can show, so the list with a scroll bar has a bar to
    // draw.
    for (int line = 0; line < 30; ++line)
    {
        Manager().AddString(with, ("line " + std::to_string(line)).c_str(), nullptr);
        Manager().AddString(without, ("line " + std::to_string(line)).c_str(), nullptr);
    }
    const ColourRef background = Object(m_iFirstId).m_rgbBackground;
    // Swaps the low and high bytes to match the capture's 0x00RRGGBB order; for example 0x00112233
    // becomes 0x00332211.
    const std::uint32_t rgb =
        ((background & 0xFF) << 16) | (background & 0xFF00) | ((background >> 16) & 0xFF);
    // Looks at the column 6 pixels in from the right edge over the middle third of the rows. With
    // a height of 90 that is rows 30 to 59, so all 30 of those pixels must be background.
    auto edgeIsBackground = [&](int id) {
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = Shot(id, &width, &height);
        int count = 0;
        for (int y = height / 3; y < 2 * height / 3; ++y)
            count += pixels[static_cast<std::size_t>(y) * width + width - 6] == rgb;
        return count == 2 * height / 3 - height / 3;
    };
    EXPECT_FALSE(edgeIsBackground(with)) << "a scroll bar at the right edge";
    EXPECT_TRUE(edgeIsBackground(without)) << "no scroll bar at the right edge";
    // It still scrolls by keys and the wheel.
    SendMessageA(Handle(without), LB_SETCURSEL, 29, 0);
    EXPECT_GT(SendMessageA(Handle(without), LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxTest, LinesSelectionAndClearing)
{
    const int id = Manager().CreateListBox(m_iFirstId, 10, 10, kWidth, kHeight, nullptr);
    ASSERT_NE(id, 0);
    const ListBoxData& data = *Manager().Lookup(id)->m_pListBox;
    for (const char* text : {"one", "two", "three"})
        EXPECT_EQ(Manager().AddString(id, text, text), 1);
    EXPECT_EQ(Lines(id), 3);
    // m_iCount counts every line ever added, not the lines shown now.
    EXPECT_EQ(data.m_iCount.load(), 3);
    EXPECT_EQ(CurrentLine(id), 0) << "the first line ever added is selected";
    EXPECT_EQ(Manager().HasListSelection(id), 0) << "without anyone being told";

    EXPECT_EQ(Manager().SelectListLine(id, 2), 1);
    EXPECT_EQ(CurrentLine(id), 2);
    EXPECT_EQ(Manager().ListSelection(id), -1) << "selecting tells nobody";

    // Clearing empties both the control and the data texts but keeps the count, so the next line
    // added is the fourth ever added and is not selected by itself.
    EXPECT_EQ(Manager().ClearList(id), 1);
    EXPECT_EQ(Lines(id), 0);
    EXPECT_EQ(data.m_iCount.load(), 3) << "the count of lines ever added stays";
    // The data list is read on the user-interface thread.
    Manager().RunOnUiThread([&] { EXPECT_TRUE(data.m_dataList.empty()); });
    EXPECT_EQ(Manager().AddString(id, "four", nullptr), 1);
    EXPECT_EQ(CurrentLine(id), -1) << "only the first line ever added is selected by itself";
    EXPECT_EQ(data.m_iCount.load(), 4);
    Manager().RunOnUiThread([&] {
        ASSERT_EQ(data.m_dataList.size(), 1u);
        // "four" was added with no data text, so its entry holds no value.
        EXPECT_FALSE(data.m_dataList[0].has_value());
    });
}

TEST_F(ListBoxTest, HighlightIsReadOnceAndDoubleClickWakesTheWorker)
{
    const int id = Manager().CreateListBox(m_iFirstId, 10, 10, kWidth, kHeight, nullptr);
    ASSERT_NE(id, 0);
    for (const char* text : {"one", "two", "three"})
        Manager().AddString(id, text, nullptr);
    std::this_thread::sleep_for(50ms);

    // A click highlights the line: the worker reads it once.
    const POINT second = LinePoint(id, 1);
    InjectClick(second.x, second.y);
    // A click sets the stored selection, which the worker sees through HasListSelection.
    // ListSelection then answers 1 once and -1 after that, and a single click never sets the
    // chosen flag.
    ASSERT_TRUE(Soon([&] { return Manager().HasListSelection(id) == 1; }));
    EXPECT_EQ(Manager().ListSelection(id), 1);
    EXPECT_EQ(Manager().ListSelection(id), -1);
    EXPECT_EQ(Manager().HasListSelection(id), 0);
    EXPECT_FALSE(Manager().Lookup(id)->m_bListChosen.load());
    // The highlight comes with the button down; the list holds the mouse capture until it
    // goes up, and would take the next clicks wherever they are.
    ASSERT_TRUE(Soon([&] {
        HWND capture = nullptr;
        Manager().RunOnUiThread([&] { capture = GetCapture(); });
        return capture == nullptr;
    }));

    // A double-click raises the ListBox event on the owner.
    std::atomic<int> woken{-1};
    std::thread worker([&] { woken.store(Manager().WaitForEvents(m_iFirstId, "ListBox")); });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Waits up to 30 seconds for the worker to suspend. If it never does, the owner is removed
    // before the join, and FAIL then ends the test.
    while (!Manager().WaitStatus().m_iWaiterSuspended.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    if (!Manager().WaitStatus().m_iWaiterSuspended.load())
    {
        Manager().Remove(m_iFirstId);
        worker.join();
        FAIL() << "the worker never suspended in its wait";
    }
    std::this_thread::sleep_for(600ms); // the earlier click is no half of this double-click
    const POINT third = LinePoint(id, 2);
    InjectClick(third.x, third.y);
    InjectClick(third.x, third.y);
    worker.join();
    EXPECT_EQ(woken.load(), 1);
    EXPECT_TRUE(Manager().Lookup(id)->m_bListChosen.load());
    EXPECT_EQ(Manager().ListSelection(id), 2);
    EXPECT_EQ(Manager().ListSelection(id), -1);
}

TEST_F(ListBoxTest, PaneShowsTheHighlightedLinesDataText)
{
    const int id = Manager().CreateListBox(m_iFirstId, 10, 10, kWidth, kHeight, nullptr);
    // The pane is a child window to the right of the list, at x 200.
    const int pane = Manager().CreateWindow(m_iFirstId, 200, 10, 180, 120, "Pane", "child");
    ASSERT_NE(id, 0);
    ASSERT_NE(pane, 0);
    Manager().AddString(id, "Alpha", "First data text");
    Manager().AddString(id, "Beta", "Second data text");
    Manager().AddString(id, "Gamma", nullptr);

    // What the pane shows for a text: the same printed into an image of its size.
    int width = 0, height = 0;
    // The reference image has the pane's client size, so the two pictures can be compared value
    // for value.
    ASSERT_EQ(ClientSize(Manager(), pane, &width, &height), 1);
    const int reference = Manager().CreateImage(width, height);
    auto printed = [&](const char* text) {
        Clear(Manager(), reference, -1, -1);
        Print(Manager(), reference, text, true);
        return Picture(reference);
    };

    EXPECT_EQ(Manager().AttachWindow(id, pane), 1);
    UserWindow& window = Object(pane);
    EXPECT_EQ(window.m_iDrawingMode.load(), DrawingMode::AlwaysOffScreen);
    EXPECT_TRUE(window.m_bOffScreen.load());
    EXPECT_FALSE(window.m_bVisible.load()) << "held";
    EXPECT_EQ(Manager().ListSelection(id), 0) << "attaching tells the owner of the current line";
    EXPECT_EQ(Picture(pane), printed("First data text\n"));

    // The user highlights line 1: its data text replaces the first.
    SendMessageA(Handle(id), WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(Manager().ListSelection(id), 1);
    const std::vector<ColourRef> second = Picture(pane);
    EXPECT_EQ(second, printed("Second data text\n"));
    EXPECT_NE(second, printed("First data text\n"));

    // A line without data text leaves the pane as it was.
    SendMessageA(Handle(id), WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(Manager().ListSelection(id), 2);
    EXPECT_EQ(Picture(pane), second);
}

TEST_F(ListBoxTest, BadIdsAndRemoval)
{
    const int id = Manager().CreateListBox(m_iFirstId, 10, 10, kWidth, kHeight, nullptr);
    const int edit = Manager().CreateEditBox(m_iFirstId, 10, 120, 100, 24, nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Manager().CreateListBox(0, 0, 0, 10, 10, nullptr), 0);
    // Only a real window can own a list box, and only a real window can be a pane; a window cannot
    // be attached to itself.
    EXPECT_EQ(Manager().CreateListBox(id, 0, 0, 10, 10, nullptr), 0) << "a list box owns no list box";
    EXPECT_EQ(Manager().AttachWindow(id, edit), 0) << "an edit box is no pane";
    EXPECT_EQ(Manager().AttachWindow(id, 9999), 0);
    EXPECT_EQ(Manager().AttachWindow(m_iFirstId, m_iFirstId), 0);

    Manager().AddString(id, "one", "data");
    HWND window = Handle(id);
    const ListBoxData* data = Manager().Lookup(id)->m_pListBox.get();
    // Removal destroys the window, empties the data texts and leaves the brush and font handles
    // null.
    Manager().Remove(id);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(data->m_dataList.empty()) << "the data texts go with the list box";
    EXPECT_EQ(data->m_hBackgroundBrush, nullptr);
    EXPECT_EQ(data->m_hFont, nullptr);

    // Each bad id is checked: no id, a window, an edit box, a removed list box and an unknown id.
    // Every list box call answers 0, or -1 for ListSelection.
    for (int bad : {0, m_iFirstId, edit, id, 9999})
    {
        EXPECT_EQ(Manager().AddString(bad, "x", nullptr), 0) << bad;
        EXPECT_EQ(Manager().ClearList(bad), 0) << bad;
        EXPECT_EQ(Manager().ListSelection(bad), -1) << bad;
        EXPECT_EQ(Manager().HasListSelection(bad), 0) << bad;
        EXPECT_EQ(Manager().SelectListLine(bad, 0), 0) << bad;
        EXPECT_EQ(Manager().IsListBox(bad), 0) << bad;
        EXPECT_EQ(Manager().AttachWindow(bad, m_iFirstId), 0) << bad;
    }
}

} // namespace
} // namespace toolkit
