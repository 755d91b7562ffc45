// The edit control as a user meets it: typed characters and keys injected
// into the focused control, mouse selection, the clipboard, and the EM_
// messages the toolkit sends.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Clipboard.h"

using namespace platform;
using namespace platform::test;

namespace {

// Shared by ParentProc and the tests; Make clears it, so a test sees only notes sent after its
// control was made.
std::vector<WORD> g_notes; // EN_ codes the parent received, in order

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A WM_COMMAND from a control carries the control's handle in lParam and the notification code
    // in the high word of wParam.
    if (msg == WM_COMMAND && lParam)
        g_notes.push_back(HIWORD(wParam));
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Holds the edit's own window procedure, saved from SetWindowLongPtrA; NoDigits forwards every
// message it does not swallow to it, so it must be set before the first message reaches NoDigits.
WNDPROC g_editProc = nullptr;

// A subclass that lets no digit through.
LRESULT NoDigits(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Returning without forwarding swallows the digit; the key-down messages that move and delete
    // still pass.
    if (msg == WM_CHAR && wParam >= '0' && wParam <= '9')
        return 0;
    return CallWindowProcA(g_editProc, hwnd, msg, wParam, lParam);
}

// Fixture: a visible top-level parent whose ParentProc records notifications; each test makes its
// edit controls as children of it.
class EditTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClass("EditTestParent", ParentProc, GetSysColorBrush(COLOR_BTNFACE));
        m_parent = CreateWindowExA(0, "EditTestParent", "Edit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420,
                                   300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        // Handles the messages that creation and showing queued before any input is injected.
        PumpPending();
    }
    void TearDown() override
    {
        // Releases Shift and Ctrl in case a failed assertion left one held, so the next test does
        // not start with a modifier down.
        for (int vk : {VK_SHIFT, VK_CONTROL})
            InjectKey(static_cast<UINT>(vk), false);
        DestroyWindow(m_parent);
        PumpPending();
    }

    // Creates a child edit with id 7, gives it the keyboard focus so injected input reaches it,
    // then clears the notes its creation produced.
    HWND Make(DWORD style, const char* text = "", int width = 200, int height = 24)
    {
        HWND edit = CreateWindowExA(0, "Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, width,
                                    height, m_parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        SetFocus(edit);
        PumpPending();
        g_notes.clear();
        return edit;
    }

    // Characters go in as typed; '\b' acts as Backspace and '\r' as Enter.
    static void Type(const std::string& text)
    {
        for (char c : text)
            InjectChar(static_cast<unsigned char>(c));
        PumpPending();
    }
    // Holds the modifier, taps the key times times, pumps while the modifier is still down, then
    // releases it.
    static void Key(UINT vk, UINT modifier = 0, int times = 1)
    {
        if (modifier)
            InjectKey(modifier, true);
        for (int i = 0; i < times; ++i)
        {
            InjectKey(vk, true);
            InjectKey(vk, false);
        }
        PumpPending(); // the modifier is read while the keys are handled
        if (modifier)
            InjectKey(modifier, false);
        PumpPending();
    }
    static std::string Text(HWND edit)
    {
        char buffer[512] = {};
        GetWindowTextA(edit, buffer, sizeof buffer);
        return buffer;
    }
    static std::pair<DWORD, DWORD> Sel(HWND edit)
    {
        // 99 shows through if EM_GETSEL writes neither value.
        DWORD from = 99, to = 99;
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }
    // Converts client coordinates of the edit to the screen coordinates injected mouse input
    // needs.
    POINT Screen(HWND edit, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(edit, &p);
        return p;
    }

    HWND m_parent = nullptr;
};

using Range = std::pair<DWORD, DWORD>;

TEST_F(EditTest, KeyboardEditsWhereTheCaretIs)
{
    HWND edit = Make(0);
    Type("hello world");
    EXPECT_EQ(Text(edit), "hello world");
    // Caret after the 11 characters typed.
    EXPECT_EQ(Sel(edit), Range(11, 11));
    Key(VK_HOME);
    // Home, then five Rights puts the caret between "hello" and " world".
    Key(VK_RIGHT, 0, 5);
    Type(",");
    EXPECT_EQ(Text(edit), "hello, world");
    Key(VK_END);
    Type("\b");
    EXPECT_EQ(Text(edit), "hello, worl");
    Key(VK_HOME);
    Key(VK_DELETE);
    // Delete at the start removes the 'h'.
    EXPECT_EQ(Text(edit), "ello, worl");
    Key(VK_LEFT, VK_CONTROL); // already at the start: stays
    Key(VK_RIGHT, VK_CONTROL);
    // In "ello, worl", Ctrl+Right from 0 skips "ello, " to 6.
    EXPECT_EQ(Sel(edit), Range(6, 6)) << "Ctrl+Right: the next word";

    // Shift extends the selection; typing replaces it.
    Key(VK_RIGHT, VK_SHIFT, 2);
    // The anchor stays at 6 and the caret moves to 8.
    EXPECT_EQ(Sel(edit), Range(6, 8));
    Key(VK_LEFT, VK_SHIFT, 3);
    // Three Lefts move the caret from 8 to 5, on the other side of the anchor 6; the range comes
    // back ordered.
    EXPECT_EQ(Sel(edit), Range(5, 6)) << "the anchor stays where the selection began";
    Type("_");
    // The typed character replaces the selected space at 5.
    EXPECT_EQ(Text(edit), "ello,_worl");
    Key(VK_END, VK_SHIFT);
    // Shift+End selects 6..10; plain Left drops the selection at its start.
    Key(VK_LEFT);
    EXPECT_EQ(Sel(edit), Range(6, 6)) << "Left collapses a selection to its start";

    // Ctrl+A selects everything; the character the A key types is not inserted.
    InjectKey(VK_CONTROL, true);
    InjectKey('A', true);
    InjectKey('A', false);
    PumpPending();
    InjectKey(VK_CONTROL, false);
    PumpPending();
    // All 10 characters selected.
    EXPECT_EQ(Sel(edit), Range(0, 10));
    EXPECT_EQ(Text(edit), "ello,_worl");
    Key(VK_DELETE);
    EXPECT_EQ(Text(edit), "");

    // Each change tells the parent: EN_UPDATE, then EN_CHANGE.
    ASSERT_GE(g_notes.size(), 2u);
    EXPECT_EQ(g_notes[g_notes.size() - 2], EN_UPDATE);
    EXPECT_EQ(g_notes.back(), EN_CHANGE);
}

TEST_F(EditTest, MultiLineMovesByLinesWrapsAndScrolls)
{
    HWND edit = Make(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, "one\r\ntwo\r\nthree", 200, 60);
    SendMessageA(edit, EM_SETSEL, 1, 1);
    Key(VK_DOWN);
    EXPECT_EQ(Sel(edit), Range(6, 6)) << "line 2, same column";
    Key(VK_DOWN);
    EXPECT_EQ(Sel(edit), Range(11, 11));
    Key(VK_END);
    // Enter in a multi-line control inserts CR LF.
    Type("\r");
    Type("four");
    EXPECT_EQ(Text(edit), "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 4);
    Key(VK_HOME);
    Type("\b"); // joins the line to the one above: CR LF goes as one
    EXPECT_EQ(Text(edit), "one\r\ntwo\r\nthreefour");
    Key(VK_UP, VK_SHIFT);
    // The caret sits at 15, the join inside "threefour"; Up lands at column 5 of "two", which is
    // only 3 long, so the caret stops at its end 8 while the anchor stays at 15.
    EXPECT_EQ(Sel(edit), Range(8, 15)) << "up to the end of the shorter line";

    // Long text wraps at words in a multi-line control without ES_AUTOHSCROLL.
    SetWindowTextA(edit, "the quick brown fox jumps over the lazy dog and runs far away into the woods, "
                         "where it sleeps under an old oak tree until the morning comes again");
    PumpPending();
    LRESULT lines = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    // At 200 pixels wide the long text wraps into at least five lines.
    EXPECT_GE(lines, 5);
    EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 1, 0) > 0, true);
    char first = Text(edit)[static_cast<size_t>(SendMessageA(edit, EM_LINEINDEX, 1, 0))];
    EXPECT_NE(first, ' ') << "wrapped at a word";

    // The caret at the end scrolls the view; the wheel scrolls it back.
    Key(VK_END, VK_CONTROL);
    // Ctrl+End moves the caret to the end, which scrolls the view down.
    EXPECT_GT(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // One notch of the wheel upwards is expected to bring the first line back into view.
    SendMessageA(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, MouseClickPlacesTheCaretAndDragSelects)
{
    HWND edit = Make(0, "alpha beta gamma");
    // Far left: before the first character; far right: after the last.
    POINT left = Screen(edit, 1, 10), right = Screen(edit, 190, 10);
    // A click right of the text puts the caret after all 16 characters.
    InjectClick(right.x, right.y);
    PumpPending();
    EXPECT_EQ(Sel(edit), Range(16, 16));
    // Waits 600 ms so the next press is not taken as the second click of a double click.
    Sleep(600); // no double click
    InjectMouseMove(left.x, left.y);
    InjectMouseButton(left.x, left.y, MouseButton::Left, true);
    POINT mid = Screen(edit, 40, 10);
    InjectMouseMove(mid.x, mid.y);
    // The drag from x 1 to x 40 selects from the start; the bounds on its end are loose because
    // glyph widths depend on the font.
    InjectMouseButton(mid.x, mid.y, MouseButton::Left, false);
    PumpPending();
    Range sel = Sel(edit);
    EXPECT_EQ(sel.first, 0u);
    EXPECT_GT(sel.second, 2u);
    EXPECT_LT(sel.second, 10u);

    // A double click selects the word under the pointer.
    SendMessageA(edit, WM_LBUTTONDBLCLK, 0, MAKELPARAM(static_cast<WORD>(mid.x - left.x + 1), 10));
    // The double click is sent with client x = 39 + 1 = 40, inside "beta"; the word is selected as
    // 6..10, without the following space.
    EXPECT_EQ(Sel(edit), Range(6, 10)) << "beta";
}

TEST_F(EditTest, ClipboardRoundTrip)
{
    HWND edit = Make(0, "hello world");
    SendMessageA(edit, EM_SETSEL, 6, 11);
    // Ctrl+C copies the selected 6..11, "world".
    Key('C', VK_CONTROL);
    EXPECT_EQ(GetClipboardText(), "world");
    Key(VK_HOME);
    Key('V', VK_CONTROL);
    EXPECT_EQ(Text(edit), "worldhello world");
    SendMessageA(edit, EM_SETSEL, 0, 5);
    // Cutting 0..5 takes out the pasted "world" and puts it back on the clipboard.
    Key('X', VK_CONTROL);
    EXPECT_EQ(Text(edit), "hello world");
    EXPECT_EQ(GetClipboardText(), "world");

    // The messages do the same.
    SendMessageA(edit, EM_SETSEL, 0, 5);
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(GetClipboardText(), "hello");
    SendMessageA(edit, EM_SETSEL, 11, 11);
    SendMessageA(edit, WM_PASTE, 0, 0);
    // Pasted at the caret 11, the end.
    EXPECT_EQ(Text(edit), "hello worldhello");
    SendMessageA(edit, EM_SETSEL, 0, 6);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), "worldhello");
    // The cut 0..6 took "hello " with its space.
    EXPECT_EQ(GetClipboardText(), "hello ");

    // A single-line control takes only the first line of what is pasted.
    SetClipboardText("first\r\nsecond");
    // Selects all, so the paste replaces the whole text with "first".
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "first");

    // A password is never copied; a read-only control is never changed.
    HWND secret = Make(ES_PASSWORD, "s3cret");
    // A known value, so any copy from the password control would show.
    SetClipboardText("before");
    SendMessageA(secret, EM_SETSEL, 0, -1);
    SendMessageA(secret, WM_COPY, 0, 0);
    SendMessageA(secret, WM_CUT, 0, 0);
    EXPECT_EQ(GetClipboardText(), "before");
    // WM_CUT neither copied nor removed anything.
    EXPECT_EQ(Text(secret), "s3cret");
    // The control made first, holding "first", becomes read-only; paste and cut leave it
    // unchanged.
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    SendMessageA(edit, WM_PASTE, 0, 0);
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), "first");
}

TEST_F(EditTest, EditMessages)
{
    // One case: style and text to create with, messages sent in order, then the expected text and
    // ordered selection.
    struct Case
    {
        const char* what;
        DWORD style;
        const char* text;
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> sends;
        const char* expectText;
        Range expectSel;
    };
    // Static arrays whose addresses go into lParam for EM_REPLACESEL and WM_SETTEXT.
    static const char kXY[] = "XY";
    static const char kLong[] = "123456789";
    // For example, "replace is cut to the limit": the limit is 5 and "abc" holds 3, so only "12"
    // of the nine digits fit and the caret ends at 5; "past the end" clamps 99 to the length 3.
    const std::vector<Case> cases = {
        {"set and get", 0, "abcdef", {{EM_SETSEL, 2, 5}}, "abcdef", {2, 5}},
        {"backwards is ordered", 0, "abcdef", {{EM_SETSEL, 5, 2}}, "abcdef", {2, 5}},
        {"0, -1 selects all", 0, "abcdef", {{EM_SETSEL, 0, static_cast<LPARAM>(-1)}}, "abcdef", {0, 6}},
        {"-1 deselects",
         0,
         "abcdef",
         {{EM_SETSEL, 1, 3}, {EM_SETSEL, static_cast<WPARAM>(-1), 0}},
         "abcdef",
         {3, 3}},
        {"past the end is the end", 0, "abc", {{EM_SETSEL, 1, 99}}, "abc", {1, 3}},
        {"replace the selection",
         0,
         "abcdef",
         {{EM_SETSEL, 2, 5}, {EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(kXY)}},
         "abXYf",
         {4, 4}},
        {"replace is cut to the limit",
         0,
         "abc",
         {{EM_LIMITTEXT, 5, 0}, {EM_SETSEL, 3, 3}, {EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(kLong)}},
         "abc12",
         {5, 5}},
        {"read-only still takes EM_REPLACESEL",
         ES_READONLY,
         "abc",
         {{EM_SETSEL, 0, 1}, {EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(kXY)}},
         "XYbc",
         {2, 2}},
        {"WM_SETTEXT puts the caret at the start",
         0,
         "abc",
         {{EM_SETSEL, 1, 2}, {WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kLong)}},
         "123456789",
         {0, 0}},
    };
    for (const Case& c : cases)
    {
        // A fresh control per case, destroyed once it is checked.
        HWND edit = Make(c.style, c.text);
        for (const auto& [msg, w, l] : c.sends)
            SendMessageA(edit, msg, w, l);
        EXPECT_EQ(Text(edit), c.expectText) << c.what;
        EXPECT_EQ(Sel(edit), c.expectSel) << c.what;
        // With null pointers EM_GETSEL still returns the start in the low word and the end in the
        // high word.
        LRESULT packed = SendMessageA(edit, EM_GETSEL, 0, 0);
        EXPECT_EQ(LOWORD(packed), c.expectSel.first) << c.what;
        EXPECT_EQ(HIWORD(packed), c.expectSel.second) << c.what;
        EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0),
                  static_cast<LRESULT>(std::string(c.expectText).size()))
            << c.what;
        DestroyWindow(edit);
    }

    // The limit: typing stops there and the parent hears EN_MAXTEXT.
    HWND edit = Make(0);
    SendMessageA(edit, EM_SETLIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 3);
    // The 'd' is refused, and EN_MAXTEXT is the last note the parent got.
    Type("abcd");
    EXPECT_EQ(Text(edit), "abc");
    EXPECT_EQ(g_notes.back(), EN_MAXTEXT);
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    // EM_LIMITTEXT 0 sets a limit far above any text these tests use.
    EXPECT_GT(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 1000000) << "0: no limit to speak of";

    // Read-only refuses typing and toggles back.
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    Type("x");
    EXPECT_EQ(Text(edit), "abc");
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    Type("x");
    EXPECT_EQ(Text(edit), "abcx");
    // A single-line control answers FALSE to line scrolling.
    EXPECT_EQ(SendMessageA(edit, EM_LINESCROLL, 0, 1), FALSE) << "single-line does not scroll by lines";
    char buffer[8] = {};
    // The 8-byte buffer holds the 4 characters and the terminator; the return value counts only
    // the characters.
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "abcx");

    // Lines: count, scroll and scroll to the caret.
    HWND multi =
        Make(ES_MULTILINE | ES_AUTOVSCROLL, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10", 200, 40);
    // Ten lines, the last "10" without a line break.
    EXPECT_EQ(SendMessageA(multi, EM_GETLINECOUNT, 0, 0), 10);
    EXPECT_EQ(SendMessageA(multi, EM_LINESCROLL, 0, 3), TRUE);
    EXPECT_EQ(SendMessageA(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    // Scrolling 10 up from 3 stops at 0.
    SendMessageA(multi, EM_LINESCROLL, 0, -10);
    EXPECT_EQ(SendMessageA(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "stops at the top";
    SendMessageA(multi, EM_LINESCROLL, 0, 100);
    LRESULT bottom = SendMessageA(multi, EM_GETFIRSTVISIBLELINE, 0, 0);
    // The control is 40 pixels high and shows only a few lines, so scrolling 100 down stops
    // between 6 and 9.
    EXPECT_GT(bottom, 5);
    EXPECT_LT(bottom, 10) << "stops with the last line in view";
    SendMessageA(multi, EM_LINESCROLL, 0, -100);
    // Lines "1" to "9" with CR LF take 27 characters, so 28 falls between the '1' and '0' of "10".
    SendMessageA(multi, EM_SETSEL, 28, 28); // in the last line
    SendMessageA(multi, EM_SCROLLCARET, 0, 0);
    // Bringing the caret's last line into view scrolls as far as the bottom did.
    EXPECT_EQ(SendMessageA(multi, EM_GETFIRSTVISIBLELINE, 0, 0), bottom);
    EXPECT_EQ(SendMessageA(multi, EM_LINEFROMCHAR, 28, 0), 9);
    // Line index 9 counts from 0; "10" is 2 characters long.
    EXPECT_EQ(SendMessageA(multi, EM_LINELENGTH, 28, 0), 2);
}

TEST_F(EditTest, SubclassSeesCharactersFirst)
{
    HWND edit = Make(0);
    // The previous procedure comes back from SetWindowLongPtrA and is stored before anything is
    // typed, so NoDigits can forward from the first character.
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoDigits)));
    Type("a1b2c3");
    EXPECT_EQ(Text(edit), "abc");
    // The keys that move and delete still reach the control through the subclass.
    Key(VK_LEFT);
    // Left puts the caret before 'c', and Backspace removes the 'b'.
    Type("\b");
    EXPECT_EQ(Text(edit), "ac");
}

TEST_F(EditTest, SavesAPictureOfASelection)
{
    HWND edit =
        Make(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
             "An edit box with a selection\r\nthat runs over two lines,\r\nand a caret.\r\nMore\r\nlines\r\n"
             "to scroll",
             260, 70);
    // 8..40 runs from the first line across its line break into the second.
    SendMessageA(edit, EM_SETSEL, 8, 40);
    PumpPending();
    // The selection shows in the highlight colour.
    int w = 0, h = 0;
    std::string pixels;
    ASSERT_TRUE(CaptureWindow(edit, &w, &h, &pixels));
    COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF holds red in its low byte; the wanted value puts red in bits 16..23 to match the
    // captured pixels read as 32-bit words with the top byte masked off.
    uint32_t want = (static_cast<uint32_t>(GetRValue(hl)) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
    size_t highlighted = 0;
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
    {
        uint32_t p;
        std::memcpy(&p, pixels.data() + i, 4);
        highlighted += (p & 0xFFFFFF) == want;
    }
    // More than 200 pixels in the highlight colour show the selection was drawn.
    EXPECT_GT(highlighted, 200u);
    std::string path = testing::TempDir() + "edit_selection.png";
    // The picture of the whole parent goes into the test temp directory and its path is printed.
    EXPECT_TRUE(SaveWindowPng(m_parent, path.c_str()));
    std::printf("picture: %s\n", path.c_str());
}

} // namespace
