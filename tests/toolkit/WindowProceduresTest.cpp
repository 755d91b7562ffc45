// The window procedures' message rows as a window meets them (sent messages are handled
// when the send returns), the message-name table and the diagnostics with a debug window.

#include "UiThreadFixture.h"

#include "platform/Gdi.h"
#include "toolkit/windows/MessageNames.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

using namespace platform;
using ::testing::Contains;
using ::testing::HasSubstr;
using testing::UiThreadFixture;

using WindowProceduresTest = UiThreadFixture;

// Only the first 222 entries, ending at WM_APP, must be in number order; the button messages with
// markup follow after them. Lookup returns the first name of a number, and an unknown number gets
// an italic "Not Found" text with the number in decimal, 0x416 giving 1046.
TEST(MessageNames, TableAndLookup)
{
    EXPECT_STREQ(kMessageNames.front().m_sName, "WM_NULL");
    EXPECT_STREQ(kMessageNames[221].m_sName, "WM_APP");
    EXPECT_STREQ(kMessageNames.back().m_sName, "{b}BM_SETIMAGE{/}");
    for (std::size_t i = 1; i < 222; ++i)
        EXPECT_LE(kMessageNames[i - 1].m_uMessage, kMessageNames[i].m_uMessage) << "in number order at " << i;
    const struct
    {
        UINT message;
        const char* name;
    } cases[] = {
        {WM_CREATE, "WM_CREATE"},
        {0x0100, "WM_KEYFIRST"}, // the first name of a number wins
        {0x0109, "WM_UNICHAR"},
        {0x0200, "WM_MOUSEFIRST"},
        {WM_CTLCOLORLISTBOX, "WM_CTLCOLORLISTBOX"},
        {0x00F0, "{b}BM_GETCHECK"},
        {0x00F5, "{b}BM_CLICK{/}"},
        {0x0400, "WM_USER"},
        {0x8000, "WM_APP"},
        {0x0416, "{italic}Not Found -- Message number = 1046{/}"},
        {0x7FFF, "{italic}Not Found -- Message number = 32767{/}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageNameOf(c.message), c.name);
}

// Growing past the created 200x150 is held back, while shrinking goes through. SetWindowPos runs
// through RunOnUiThread so the window procedure handles it on the thread that owns the window.
TEST_F(WindowProceduresTest, AWindowDoesNotGrowBeyondItsSize)
{
    const int id = Manager().CreateWindow(0, 520, 100, 200, 150, "Sized", "");
    HWND window = Handle(id);
    const auto frameSize = [&] {
        RECT frame{};
        GetWindowRect(window, &frame);
        return SIZE{frame.right - frame.left, frame.bottom - frame.top};
    };
    // Dragging the border out by a lot gives a client area larger than the window was.
    Manager().RunOnUiThread(
        [&] { SetWindowPos(window, nullptr, 0, 0, 320, 260, SWP_NOMOVE | SWP_NOZORDER); });
    EXPECT_EQ(frameSize().cx, 200);
    EXPECT_EQ(frameSize().cy, 150);
    // Smaller is fine.
    Manager().RunOnUiThread(
        [&] { SetWindowPos(window, nullptr, 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER); });
    EXPECT_EQ(frameSize().cx, 150);
    EXPECT_EQ(frameSize().cy, 100);
}

// The close callback runs on every CloseWindow. With m_bKeepOpen set the window survives and stays
// registered; once it is cleared, the same call destroys the window. The lambda captures nothing
// and reaches the counter through the stored argument.
TEST_F(WindowProceduresTest, CloseCallbackAndKeepOpen)
{
    const int id = Manager().CreateWindow(0, 520, 100, 200, 150, "Closing", "");
    UserWindow& window = *Manager().LookupUserWindow(id);
    static std::atomic<int> s_calls{0};
    s_calls = 0;
    window.m_pCloseArgument.store(&s_calls);
    window.m_pCloseCallback.store([](void* argument) { ++*static_cast<std::atomic<int>*>(argument); });
    window.m_bKeepOpen.store(true);
    EXPECT_EQ(Manager().CloseWindow(id), 1);
    EXPECT_EQ(s_calls.load(), 1);
    EXPECT_NE(Manager().LookupUserWindow(id), nullptr) << "kept open";
    EXPECT_TRUE(IsWindow(Handle(id)));
    window.m_bKeepOpen.store(false);
    HWND handle = Handle(id);
    EXPECT_EQ(Manager().CloseWindow(id), 1);
    EXPECT_EQ(s_calls.load(), 2);
    EXPECT_EQ(Manager().LookupUserWindow(id), nullptr);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_NE(Manager().LookupUserWindow(1), nullptr) << "the program goes on";
}

TEST_F(WindowProceduresTest, ClosingTheFirstWindowEndsTheProgram)
{
    EXPECT_EQ(Manager().CloseWindow(1), 1);
    // Closing window 1 ends the loop, so the join returns and the manager has been reset; TearDown
    // then finds no joinable thread and returns.
    m_uiThread.join(); // the message loop ends by itself
    EXPECT_EQ(m_pManager, nullptr);
}

TEST_F(WindowProceduresTest, MessagesThatSwitchFocusAndBypass)
{
    // Each message as the window gets it, and whether its drawing goes off the screen
    // afterwards.
    const int id = Manager().CreateWindow(0, 520, 100, 200, 150, "Switching", "");
    HWND window = Handle(id);
    UserWindow& user = *Manager().LookupUserWindow(id);
    const struct
    {
        UINT message;
        WPARAM wParam;
        bool offScreen;
    } cases[] = {
        {WM_CANCELMODE, 0, true},       {WM_SETFOCUS, 0, false}, {WM_INITMENUPOPUP, 0, true},
        {WM_UNINITMENUPOPUP, 0, false}, {WM_MOVE, 0, false}, // moved to a place where it is whole
    };
    // Cases run in order and each starts from the state the previous one left: WM_CANCELMODE and
    // WM_INITMENUPOPUP send drawing off the screen, and the next message brings it back.
    for (const auto& c : cases)
    {
        SendMessageA(window, c.message, c.wParam, 0);
        EXPECT_EQ(user.m_bOffScreen.load(), c.offScreen) << MessageNameOf(c.message);
    }
    // While the caption is dragged, focus stays off; letting go brings it back through
    // SetMainFocus for the main window.
    UserWindow& main = *Manager().LookupUserWindow(1);
    HWND first = Handle(1);
    // A caption press sets m_bCaptionDrag and keeps the main window off the screen even when focus
    // arrives; the release clears both.
    SendMessageA(first, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_TRUE(main.m_bOffScreen.load());
    EXPECT_TRUE(main.m_bCaptionDrag.load());
    SendMessageA(first, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(main.m_bOffScreen.load()) << "no focus while dragged";
    SendMessageA(first, WM_NCLBUTTONUP, HTCAPTION, 0);
    EXPECT_FALSE(main.m_bCaptionDrag.load());
    EXPECT_FALSE(main.m_bOffScreen.load());
    // Deactivating any window takes the main surfaces off the screen.
    SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
    // WA_INACTIVE on any window, not only the main one, sets MainOffScreen and takes the first
    // window off the screen; WM_ACTIVATEAPP brings the first window back, but MainOffScreen stays
    // set.
    EXPECT_TRUE(Manager().MainOffScreen());
    EXPECT_TRUE(main.m_bOffScreen.load());
    SendMessageA(Manager().MainWindow(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_FALSE(main.m_bOffScreen.load());
    EXPECT_TRUE(Manager().MainOffScreen()) << "the hidden main window counts as covered";
}

TEST_F(WindowProceduresTest, AMoveAfterCancelModeChecksFocusAgainOnATimer)
{
    const int id = Manager().CreateWindow(0, 520, 100, 200, 150, "Moving", "");
    HWND window = Handle(id);
    // The timer re-checks whichever window has the keyboard focus, so this window must hold it.
    ASSERT_EQ(Manager().BringToFront(id), 1); // the timer looks at the window with the keyboard focus
    std::mutex lock;
    std::vector<std::string> lines;
    Manager().SetDiagnosticSink([&](const std::string& text) {
        std::lock_guard guard(lock);
        lines.push_back(text);
    });
    const auto said = [&](const char* text) {
        std::lock_guard guard(lock);
        return std::count(lines.begin(), lines.end(), text);
    };
    // A move after WM_CANCELMODE arms a timer; the loop polls for up to 5 seconds for its one
    // "@WindowPosTimer" line, after which the whole, focused window is back on the screen.
    SendMessageA(window, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(Manager().LookupUserWindow(id)->m_bOffScreen.load());
    Manager().RunOnUiThread(
        [&] { SetWindowPos(window, nullptr, 540, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (said("@WindowPosTimer") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(said("@WindowPosTimer"), 1);
    EXPECT_FALSE(Manager().LookupUserWindow(id)->m_bOffScreen.load())
        << "whole and focused: back on the screen";
    // Without a cancel mode first, a move starts no timer.
    Manager().RunOnUiThread(
        [&] { SetWindowPos(window, nullptr, 560, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    // The 300 ms wait gives any timer time to fire, so a count still at 1 shows the second move
    // started none.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(said("@WindowPosTimer"), 1);
    Manager().SetDiagnosticSink(nullptr);
}

class DiagnosticsTest : public UiThreadFixture
{
protected:
    void SetUp() override
    {
        // The variable is set only while the base SetUp builds the manager, which picks up debug
        // window 7 then; unsetenv keeps it from reaching later tests.
        setenv(WindowManager::kDebugWindowVariable, "7", 1);
        UiThreadFixture::SetUp();
        unsetenv(WindowManager::kDebugWindowVariable);
    }
    std::vector<std::string> Lines()
    {
        // Returns a copy taken under the lock, so callers can iterate while the printer keeps
        // appending.
        std::lock_guard guard(m_lock);
        return m_lines;
    }
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

TEST_F(DiagnosticsTest, LinesGoToTheDebugWindow)
{
    EXPECT_EQ(Manager().DebugWindow(), 7) << "from " << WindowManager::kDebugWindowVariable;
    const int id = Manager().CreateWindow(0, 520, 100, 200, 150, "Keys", "");
    Manager().SetDebugWindow(id);
    Manager().SetDiagnosticPrinter([&](UserWindow& window, const std::string& line) {
        EXPECT_EQ(&window, Manager().LookupUserWindow(id));
        std::lock_guard guard(m_lock);
        m_lines.push_back(line);
    });
    static std::atomic<int> s_keyCalls{0};
    s_keyCalls = 0;
    EXPECT_EQ(Manager().SetKeyCallback(
                  id, [](void* argument) { ++*static_cast<std::atomic<int>*>(argument); }, &s_keyCalls),
              1);
    // With a debug window set, one key press runs the key callback and prints the message name,
    // the key-buffer position before and after, and the key count.
    SendMessageA(Handle(id), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(s_keyCalls.load(), 1);
    // Each line is "<clock>: text\n".
    for (const std::string& text : Lines())
    {
        const auto colon = text.find(": ");
        EXPECT_TRUE(colon != std::string::npos && colon > 0 &&
                    text.find_first_not_of("0123456789") == colon && text.back() == '\n')
            << text;
    }
    // A line that says exactly this.
    const auto has = [&](const std::string& text) {
        const auto now = Lines();
        return std::any_of(now.begin(), now.end(), [&](const std::string& l) {
            const auto colon = l.find(": ");
            return colon != std::string::npos && l.substr(colon + 2) == text + "\n";
        });
    };
    EXPECT_TRUE(has("{green}{italic}Window Message{/}{/} = WM_KEYFIRST")) << "the first name of 0x100";
    EXPECT_TRUE(has("{y}w: Keys{/}{r}m_iKeyBufferPos was 1"));
    EXPECT_TRUE(has("{r}m_iKeyBufferPos is 1"));
    EXPECT_TRUE(has("{y}There are 1 keys in the key buffer.{/}"));
    // The buffered VK_UP is read back as kKeyUp.
    EXPECT_EQ(Manager().ReadKey(id), kKeyUp);

    // A focus switch says so.
    Manager().RunOnUiThread([&] { Manager().KillFocus(*Manager().LookupUserWindow(id)); });
    // KillFocus runs on the user-interface thread and announces itself with the window's title.
    EXPECT_TRUE(has("{italic}{r}TesSys:{/}{/} Killing Focus for Window Keys."));

    // Without a debug window nothing is printed.
    Manager().SetDebugWindow(0);
    // SetDebugWindow(0) turns diagnostics off, so another key press adds no lines.
    const std::size_t before = Lines().size();
    EXPECT_FALSE(Manager().DiagnosticsWanted());
    SendMessageA(Handle(id), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Lines().size(), before);
}

TEST_F(DiagnosticsTest, LinesArePrintedAsMarkupIntoTheDebugWindow)
{
    const int id = Manager().CreateWindow(0, 520, 100, 300, 200, "Debug", "");
    UserWindow& window = *Manager().LookupUserWindow(id);
    const auto count = [&](ColourRef colour) {
        // Pixels of the colour in the first lines of the window.
        int pixels = 0;
        // Pixels in the first 40 rows and 280 columns of the debug window are counted: none of the
        // text colour or red before Diagnostic, over 20 of each after it, so the {r} markup was
        // drawn as colour.
        HDC target = Manager().DrawingContext(id);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 280; ++x)
                pixels += GetPixel(target, x, y) == colour;
        return pixels;
    };
    // COLORREF is 0x00BBGGRR, so 0x0000FF is pure red.
    constexpr ColourRef kRed = 0x0000FF;
    EXPECT_EQ(count(window.m_rgbText), 0);
    EXPECT_EQ(count(kRed), 0);
    Manager().SetDebugWindow(id);
    Manager().Diagnostic("plain words, then {r}red words{/}");
    EXPECT_GT(count(window.m_rgbText), 20);
    EXPECT_GT(count(kRed), 20) << "the markup is rendered, not shown";
    EXPECT_GT(window.m_iPenY, 0) << "the next line goes below";

    // Switching the debug window's own focus writes lines about it while it holds the
    // window: those are dropped instead of waiting for themselves.
    Manager().RunOnUiThread([&] {
        Manager().KillFocus(window);
        Manager().SetFocus(window);
    });
    // Focus switches on the debug window itself write lines while it is busy; m_iBusy ending Idle
    // shows that those lines were dropped and nothing stayed blocked.
    EXPECT_EQ(window.m_iBusy.load(), BusyState::Idle);
}

} // namespace
} // namespace toolkit
