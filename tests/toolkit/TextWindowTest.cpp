/*
 * Tests TextWindow, a ring of text lines in which back-index 0 is the unfinished current line and
 * higher indices hold older complete lines. Pure tests cover ring wrap, the per-line byte limit,
 * capacity changes, scroll state, the paint plan and transparency option parsing. Log tests check
 * the header, the markup written per print, the footer and refused paths. ReadLine takes keys
 * pushed by a feeder thread. Window tests host a text window in the first user window and check
 * pixels, scrolling, paint rate and transparency. State owned by the user-interface thread is read
 * through RunOnUiThread.
 */
#include "tests/toolkit/DrawingFixture.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/controls/KeyBuffer.h"
#include "toolkit/windows/RegistryEntry.h"
#include "toolkit/windows/TextWindowOperations.h"
#include "toolkit/windows/TextWindow.h"
#include "toolkit/windows/WindowOptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace toolkit {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own for each test, removed afterwards.
class TempFolder
{
public:
    // mkdtemp swaps the X's for a unique name and creates the folder, so each test writes in a
    // place of its own.
    TempFolder()
    {
        char pattern[] = "/tmp/qv_textwindow_XXXXXX";
        m_path = mkdtemp(pattern);
    }
    // remove_all deletes the folder with all files and symlinks left in it; symlink targets
    // outside it are not followed.
    ~TempFolder() { fs::remove_all(m_path); }
    fs::path operator/(const char* name) const { return m_path / name; }

private:
    fs::path m_path;
};

// Appends untranslated text: the translation of plain text is the text itself.
void AppendPlain(TextWindow& window, std::string_view text)
{
    window.Append(text, text);
}

TEST(TextWindowRing, CapacityPlusOneLinesOverwriteTheOldest)
{
    TextWindow window(nullptr, 4);
    for (int i = 0; i < 5; ++i)
        AppendPlain(window, "line " + std::to_string(i) + "\n");
    EXPECT_EQ(window.StoredLines(), 4);
    // Five line ends into four slots wrap the write index to 5 mod 4 = 1.
    EXPECT_EQ(window.WriteIndex(), 1);
    EXPECT_EQ(window.LineText(0), "");
    EXPECT_EQ(window.LineText(1), "line 4");
    EXPECT_EQ(window.LineText(3), "line 2");
    // The current line took the oldest record: "line 0" and "line 1" are gone.
    AppendPlain(window, "partial");
    EXPECT_EQ(window.LineText(0), "partial");
    EXPECT_EQ(window.StoredLines(), 4);
}

TEST(TextWindowRing, ControlSequencesStayWholeAndLongLinesContinue)
{
    TextWindow window(nullptr, 8);
    // A text without newline extends the current line.
    AppendPlain(window, "ab");
    // A five-byte control sequence in the translated text. The length constructor keeps its
    // embedded zero bytes, which a C-string literal would cut short.
    const std::string red = std::string("\x01\x01\xFF\x00\x00", 5);
    // Append takes the markup source and its translation; the ring stores only the translation.
    window.Append("{red}\n", red + "c\n");
    EXPECT_EQ(window.LineText(1), "ab" + red + "c");

    // Prints that together pass 1,199 bytes: the line ends before the byte that does
    // not fit, and a control sequence is never cut.
    const std::string chunk(1000, 'x');
    AppendPlain(window, chunk);
    // The line holds 1,000 + 198 = 1,198 bytes, and the 5-byte sequence would overrun the limit.
    // The line ends at 1,198 and the whole sequence opens the next line.
    window.Append("", std::string(198, 'y') + red);
    EXPECT_EQ(window.LineText(1), chunk + std::string(198, 'y'));
    EXPECT_EQ(window.LineText(0), red);
    AppendPlain(window, "z");
    EXPECT_EQ(window.LineText(0), red + "z");

    // A single translated text of 1,199 bytes or more stores nothing.
    const int before = window.StoredLines();
    AppendPlain(window, std::string(1199, 'w') + "\n");
    EXPECT_EQ(window.StoredLines(), before);
    // The refused text also leaves the current line untouched.
    EXPECT_EQ(window.LineText(0), red + "z");
}

TEST(TextWindowRing, ScrollBarShowsOnlyForMoreThanAPage)
{
    TextWindow window(nullptr, 500);
    AppendPlain(window, "1\n2\n3\n");
    // Existing comment covers this line.
    EXPECT_FALSE(window.ScrollState(3).m_bShow); // three complete lines fit a page of three
    // An unfinished fourth line makes four lines for a page of three. m_iMaximum is 3, the index
    // of the last line.
    AppendPlain(window, "4");
    const TextScrollState state = window.ScrollState(3);
    EXPECT_TRUE(state.m_bShow);
    EXPECT_EQ(state.m_iMaximum, 3);
    EXPECT_EQ(state.m_iPage, 3);
}

TEST(TextWindowRing, SetCapacityAndClearEmptyTheRing)
{
    TextWindow window(nullptr, 4);
    AppendPlain(window, "a\nb\nc");
    // A capacity of 0 is refused (answer 0, capacity unchanged). A positive capacity answers 1 and
    // empties the ring.
    EXPECT_EQ(window.SetCapacity(0), 0);
    EXPECT_EQ(window.Capacity(), 4);
    EXPECT_EQ(window.SetCapacity(2), 1);
    EXPECT_EQ(window.Capacity(), 2);
    EXPECT_EQ(window.StoredLines(), 0);
    EXPECT_EQ(window.LineText(0), "");
    AppendPlain(window, "a\nb\nc");
    // Clear also resets the write index to 0, not just the stored-line count.
    window.Clear();
    EXPECT_EQ(window.StoredLines(), 0);
    EXPECT_EQ(window.WriteIndex(), 0);
    EXPECT_EQ(window.LineText(0), "");
}

TEST(TextWindowPaint, PlanKeepsTheNewestLineOnTheBottomEdge)
{
    struct Case
    {
        int total, endSlot, capacity, clientHeight, lineHeight;
        bool scrollShown;
        int position;
        TextPaintPlan expected;
    };
    const Case cases[] = {
        // 100 / 14: 7 whole lines and 2 pixels: the line above them is cut at the top.
        {20, 20, 500, 100, 14, false, 0, {12, 12, 8, -12}},
        // Height a multiple of the line height: no cut line.
        {20, 20, 500, 98, 14, false, 0, {13, 13, 7, 0}},
        // Fewer lines than a page: from the top.
        {3, 3, 500, 100, 14, false, 0, {0, 0, 3, 0}},
        // Scrolled back: from the scroll position, one more line than fits.
        {20, 20, 500, 100, 14, true, 2, {2, 2, 8, 0}},
        // A full ring that wrapped: the first shown line's record wraps below zero.
        {10, 3, 10, 56, 14, false, 0, {6, 9, 4, 0}},
        {0, 0, 10, 56, 14, false, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const TextPaintPlan plan = PlanTextPaint(c.total, c.endSlot, c.capacity, c.clientHeight, c.lineHeight,
                                                 c.scrollShown, c.position);
        EXPECT_EQ(plan.m_iFirst, c.expected.m_iFirst) << c.total << " " << c.clientHeight;
        EXPECT_EQ(plan.m_iSlot, c.expected.m_iSlot) << c.total << " " << c.clientHeight;
        EXPECT_EQ(plan.m_iCount, c.expected.m_iCount) << c.total << " " << c.clientHeight;
        EXPECT_EQ(plan.m_iTop, c.expected.m_iTop) << c.total << " " << c.clientHeight;
        // With more than a page, the newest line ends on the bottom edge.
        if (c.total * c.lineHeight > c.clientHeight && !c.scrollShown)
        {
            // The top offset plus all drawn lines must end exactly at the client height.
            EXPECT_EQ(plan.m_iTop + plan.m_iCount * c.lineHeight, c.clientHeight);
        }
    }
}

TEST(TextWindowOptions, TransparencyNumbers)
{
    struct Case
    {
        const char* options;
        bool transparent;
        int a, b;
    };
    // Without numbers, A is 0 and B is 255, whether or not the window is transparent. Numbers may
    // be split by '/' or '\' with blanks around them, and a single number sets only A.
    const Case cases[] = {
        {"textonly", false, 0, 255},
        {"textonly transparent", true, 0, 255},
        {"textonly,transparent=128/200", true, 128, 200},
        {"transparent = 64 \\ 32 textonly", true, 64, 32},
        {"TRANSPARENT=7", true, 7, 255},
    };
    for (const Case& c : cases)
    {
        const WindowOptions options = WindowOptions::Parse(c.options);
        EXPECT_EQ(options.m_bTransparent, c.transparent) << c.options;
        EXPECT_EQ(options.m_iTransparencyA, c.a) << c.options;
        EXPECT_EQ(options.m_iTransparencyB, c.b) << c.options;
    }
}

std::tm FixedTime(int day)
{
    std::tm time{};
    // std::tm counts years from 1900 and months from 0. Every field is fixed so the formatted
    // header text is predictable.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = day;
    time.tm_wday = 6; // the day name is taken as given
    time.tm_hour = 4;
    time.tm_min = 7;
    time.tm_sec = 9;
    return time;
}

// A 65-dash rule frames the log header above and below.
const std::string kRule(65, '-');

TEST(TextWindowLog, FileHoldsHeaderMarkupAsWrittenAndFooter)
{
    TempFolder folder;
    const fs::path path = folder / "run.log";
    TextWindow window(nullptr, 10);
    // The clock function fixes the header time. OpenLog answers 1 when the log opens, and 1 again
    // on a second call because a log is already open, without touching the other path.
    ASSERT_EQ(window.OpenLog(path.c_str(), "Progress", [] { return FixedTime(5); }), 1);
    EXPECT_EQ(window.OpenLog("/nonexistent/other.log", "x"), 1); // already open
    const std::string red = std::string("\x01\x01\xFF\x00\x00", 5);
    // The log receives the markup source, not the translation, ended with "\r\n".
    window.Append("{red}Copying{/} files", red + "Copying\x01\x08 files");
    // Written as it is printed, before the log is closed.
    EXPECT_NE(ReadAll(path).find("{red}Copying{/} files\r\n"), std::string::npos);
    window.Append("", "");
    // These sources hold "{~" sequences that the log drops from the written line. A trailing "{~"
    // with nothing after it stays, as the "ef{~" line shows.
    window.Append(std::string("a{~\x01"
                              "1234b",
                              9),
                  "ab");
    window.Append(std::string("c{~\x06"
                              "xy"
                              "zw"
                              "\x01"
                              "d",
                              10),
                  "cd");
    window.Append("e{~Qf{~", "ef");
    // CloseLog answers 1 when it closes an open log, which writes the footer, and 0 when none is
    // open.
    EXPECT_EQ(window.CloseLog(), 1);
    EXPECT_EQ(window.CloseLog(), 0);

    // The expected file holds the header (rule, time line, title line, rule, blank line), then one
    // "\r\n"-ended line per print, with the empty print giving a bare "\r\n", then the footer
    // after one more "\r\n".
    const std::string expected = kRule + "\n" + ":: Tessera Log -+- Sat Dec  5 04:07:09 2026\n" +
                                 ":: Log for TextWindow Class Window 'Progress'.\n" + kRule + "\n\n" +
                                 "{red}Copying{/} files\r\n" + "\r\n" + "ab\r\n" + "cd\r\n" + "ef{~\r\n" +
                                 "\r\n:: End Tessera Log ::";
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(TextWindowLog, UntitledHeaderAndTwoDigitDay)
{
    // With a null title, the second header line starts with the time and names the window
    // "(Untitled)". A one-digit day is space-padded, so the time is always 24 characters.
    EXPECT_EQ(TextWindowLog::Header(FixedTime(13), nullptr),
              kRule + "\n:: Tessera Log -+- Sat Dec 13 04:07:09 2026\n" +
                  "Sat Dec 13 04:07:09 2026 -- Tessera Start Log for (Untitled) TextWindow.\n" + kRule +
                  "\n\n");
    EXPECT_EQ(TextWindowLog::FormatTime(FixedTime(13)).size(), 24u);
}

TEST(TextWindowLog, RefusedPathsAnswerZeroAndChangeNothing)
{
    TempFolder folder;
    // Refused paths: a symlink to an existing file, a dangling symlink, a path in a missing folder
    // and the folder itself. Each answers 0, opens no log, writes nothing through a link and
    // creates no link target.
    const fs::path target = folder / "victim";
    {
        std::ofstream(target) << "keep";
    }
    const fs::path link = folder / "planted.log";
    fs::create_symlink(target, link);
    const fs::path dangling = folder / "dangling.log";
    fs::create_symlink(folder / "made-by-link", dangling);
    const fs::path missing = folder / "no-such-folder/run.log";
    const fs::path directory = folder / "";

    TextWindow window(nullptr, 10);
    for (const fs::path& path : {link, dangling, missing, directory})
    {
        EXPECT_EQ(window.OpenLog(path.c_str(), "t"), 0) << path;
        EXPECT_FALSE(window.LogOpen());
    }
    // Empty and null paths are refused the same way.
    EXPECT_EQ(window.OpenLog("", "t"), 0);
    EXPECT_EQ(window.OpenLog(nullptr, "t"), 0);
    EXPECT_EQ(ReadAll(target), "keep");
    EXPECT_FALSE(fs::exists(folder / "made-by-link"));
    EXPECT_EQ(window.CloseLog(), 0);
}

// Keys pushed by another thread, read as ReadLine waits for them.
class KeyFeeder
{
public:
    // The thread waits while the buffer holds kSlots keys, so Push is only called when there is
    // room and no key is lost to a full buffer.
    explicit KeyFeeder(std::vector<int> keys)
        : m_thread([this, keys] {
              for (int key : keys)
              {
                  while (m_buffer.Count() >= KeyBuffer::kSlots)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  m_buffer.Push(key);
              }
          })
    {}
    // Joining here means the feeder must end before the window it feeds is checked; the test
    // scopes it for this reason.
    ~KeyFeeder() { m_thread.join(); }
    int Next()
    {
        for (;;)
        {
            // A zero from Pop is taken as "no key yet" and polled again every millisecond, so key
            // code 0 can never be fed.
            if (const int key = m_buffer.Pop())
                return key;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    KeyBuffer m_buffer;
    std::thread m_thread;
};

TEST(TextWindowReadLine, BackspaceEscapeAndReturn)
{
    struct Case
    {
        std::vector<int> keys;
        std::string result;
        std::string line; // the current line afterwards
    };
    // 13 ends the input, 8 deletes one byte (none at the start), 27 gives an empty result and
    // restores the line, and kKeyUp adds nothing.
    const Case cases[] = {
        {{'a', 'b', 13}, "ab", "Name: ab"},
        {{8, 8, 'x', 13}, "x", "Name: x"}, // backspace at the start removes nothing
        {{'a', 'b', 'c', 8, 'd', 13}, "abd", "Name: abd"},
        {{'a', 'b', 27}, "", "Name: "}, // escape leaves the line as it was
        {{kKeyUp, 'q', 13}, "q", "Name: q"},
    };
    for (const Case& c : cases)
    {
        TextWindow window(nullptr, 10);
        AppendPlain(window, "Name: ");
        std::string result;
        {
            KeyFeeder feeder(c.keys);
            result = window.ReadLine([&] { return feeder.Next(); });
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(window.LineText(0), c.line);
        // Typing marks the window as changed, so a repaint is due.
        EXPECT_TRUE(window.TakeChanged());
    }
}

TEST(TextWindowReadLine, InputStopsAtTheLineLimit)
{
    TextWindow window(nullptr, 4);
    // 1,197 bytes leave room for one typed byte under the limit. The other 39 keys are dropped,
    // but Return still ends the input.
    AppendPlain(window, std::string(1197, '.'));
    std::vector<int> keys(40, 'k');
    keys.push_back(13);
    KeyFeeder feeder(keys);
    const std::string result = window.ReadLine([&] { return feeder.Next(); });
    EXPECT_EQ(result, "k");
    EXPECT_EQ(window.LineText(0).size(), 1198u);
}

// A text window inside the first user window, made by the test body as a worker does.
class TextWindowInWindow : public testing::DrawingFixture
{
protected:
    static constexpr int kWidth = 200, kHeight = 100;

    // Creates a child of the first user window at 10,10. On failure the check records an error and
    // 0 is returned.
    int MakeTextWindow(const char* options = "child textonly")
    {
        const int id = Manager().CreateWindow(m_iFirstId, 10, 10, kWidth, kHeight, "Progress", options);
        EXPECT_NE(id, 0);
        return id;
    }

    // The line height, read on the user-interface thread that paints (and sets) it.
    int LineHeight(TextWindow& text)
    {
        int height = 0;
        Manager().RunOnUiThread([&] { height = text.m_iLineHeight; });
        return height;
    }

    // Waits until the refresh timer has painted what was printed.
    void WaitPainted(TextWindow& text)
    {
        // Polls Changed every 2 ms for at most about a second, then waits 40 ms more, longer than
        // one 30 ms refresh tick.
        for (int i = 0; i < 500 && text.Changed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
};

TEST_F(TextWindowInWindow, TextOnlyWindowsPrintThroughTheirRing)
{
    const int id = MakeTextWindow();
    // Only windows of the text-window subtype are found. The plain first window and an unknown id
    // give null, and the text operations answer 0 for them.
    TextWindow* text = FindTextWindow(Manager(), id);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Manager().Lookup(id)->m_iSubtype, kSubtypeTextWindow);
    EXPECT_EQ(FindTextWindow(Manager(), m_iFirstId), nullptr);
    EXPECT_EQ(TextWindowAppend(Manager(), m_iFirstId, "x"), 0);
    EXPECT_EQ(TextWindowAppend(Manager(), 9999, "x"), 0);
    EXPECT_EQ(TextWindowOpenLog(Manager(), m_iFirstId, "/tmp/x.log"), 0);

    ASSERT_EQ(TextWindowAppend(Manager(), id, "{lbg=red}{yellow}Hello{/}\n"), 1);
    ASSERT_EQ(TextWindowAppend(Manager(), id, "\nsecond"), 1);
    WaitPainted(*text);
    EXPECT_GT(text->m_iPaints.load(), 0);
    int width = 0, height = 0;
    Picture(id, &width, &height);
    // The line band of the first line is red to the right edge; below the text the
    // window shows its background.
    const int lineHeight = LineHeight(*text);
    EXPECT_GT(Count(id, platform::RECT{0, 0, width, lineHeight}, platform::RGB(255, 0, 0)), width);
    EXPECT_GT(Count(id, platform::RECT{0, 0, width, lineHeight}, platform::RGB(255, 255, 0)), 0);
    // From the third line down nothing is red; the second print's lines carry no band.
    EXPECT_EQ(Count(id, platform::RECT{0, lineHeight * 3, width, height}, platform::RGB(255, 0, 0)), 0);

    // Printing into a text window, by id or as the current window, appends to its ring.
    ASSERT_EQ(Print(Manager(), id, "\n{green}by Print{/}"), 1);
    EXPECT_EQ(text->LineText(0).find("by Print") != std::string::npos, true) << text->LineText(0);
    ASSERT_NE(Manager().SetCurrentWindow(id), 0);
    ASSERT_EQ(PrintCurrent(Manager(), " and current"), 1);
    EXPECT_NE(text->LineText(0).find(" and current"), std::string::npos) << text->LineText(0);
}

TEST_F(TextWindowInWindow, NewestLineSitsOnTheBottomEdge)
{
    const int id = MakeTextWindow();
    TextWindow* text = FindTextWindow(Manager(), id);
    ASSERT_NE(text, nullptr);
    const int lineHeight = LineHeight(*text);
    ASSERT_GT(lineHeight, 0);
    platform::RECT client{};
    Manager().RunOnUiThread([&] { platform::GetClientRect(Handle(id), &client); });
    // A client height that is a multiple of the line height would leave no cut top line to check.
    ASSERT_NE(client.bottom % lineHeight, 0) << "the client height must not be a multiple of the line height";
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "{lbg=blue}line\n";
    lines += "{lbg=green}last {italic}italic{/} {bold}bold {italic}both{/}{/}";
    TextWindowAppend(Manager(), id, lines.c_str());
    WaitPainted(*text);
    int height = 0;
    const std::vector<ColourRef> picture = Picture(id, nullptr, &height);
    // The last line's band ends on the bottom edge; the top line is cut short.
    const int x = 2;
    int width = 0;
    Picture(id, &width);
    // Reads the row-major picture at column x = 2.
    auto at = [&](int y) { return picture[static_cast<std::size_t>(y) * width + x]; };
    // The last line's green band covers the bottom lineHeight rows, and the row just above is
    // blue. The top row is blue from a line cut short.
    EXPECT_EQ(at(client.bottom - 1), platform::RGB(0, 255, 0));
    EXPECT_EQ(at(client.bottom - lineHeight), platform::RGB(0, 255, 0));
    EXPECT_EQ(at(client.bottom - lineHeight - 1), platform::RGB(0, 0, 255));
    EXPECT_EQ(at(0), platform::RGB(0, 0, 255));
    SavePng(id, "text_window_bottom_edge");
}

TEST_F(TextWindowInWindow, ScrollBarAndMouseWheelMoveTheView)
{
    const int id = MakeTextWindow();
    TextWindow* text = FindTextWindow(Manager(), id);
    ASSERT_NE(text, nullptr);
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "line\n";
    TextWindowAppend(Manager(), id, lines.c_str());
    WaitPainted(*text);
    // The scroll bar's state belongs to the user-interface thread: read it there.
    bool shown = false;
    int page = 0;
    Manager().RunOnUiThread([&] {
        // The scroll bar fields are written on the user-interface thread, so they are read there
        // too.
        shown = text->m_bScrollShown;
        page = text->m_iLinesPerPage;
    });
    ASSERT_TRUE(shown);
    const platform::HWND hwnd = Handle(id);
    auto position = [&] {
        int at = 0;
        Manager().RunOnUiThread([&] { at = platform::GetScrollPos(text->m_hScrollBar, platform::SB_CTL); });
        return at;
    };
    const int last = position();
    // After 30 complete lines the view shows the last page, at position 30 - page.
    EXPECT_EQ(last, 30 - page); // the view follows the newest line
    struct Step
    {
        platform::UINT message;
        platform::WPARAM wParam;
        int expected;
    };
    // A wheel delta of 120 in the high word is one notch, which moves 3 lines. The thumb position
    // 1 rides in the high word. PAGEUP from 1 clamps to 0. A delta of -1200 is ten notches (30
    // lines) down, clamped back to the last position.
    const Step steps[] = {
        {platform::WM_MOUSEWHEEL, static_cast<platform::WPARAM>(120) << 16, last - 3}, // wheel up: 3 lines
        {platform::WM_VSCROLL, platform::SB_LINEDOWN, last - 2},
        {platform::WM_VSCROLL, platform::SB_PAGEUP, last - 2 - page},
        {platform::WM_VSCROLL, (static_cast<platform::WPARAM>(1) << 16) | platform::SB_THUMBTRACK, 1},
        {platform::WM_VSCROLL, platform::SB_PAGEUP, 0}, // never above the first line
        {platform::WM_MOUSEWHEEL, static_cast<platform::WPARAM>(static_cast<std::uint16_t>(-1200)) << 16,
         last},
    };
    for (const Step& step : steps)
    {
        Manager().RunOnUiThread([&] {
            // WM_VSCROLL carries the scroll bar handle in lParam, as a control scroll bar's
            // message does; the wheel message passes 0.
            const platform::LPARAM bar = step.message == platform::WM_VSCROLL
                                             ? reinterpret_cast<platform::LPARAM>(text->m_hScrollBar)
                                             : 0;
            platform::SendMessageA(hwnd, step.message, step.wParam, bar);
        });
        EXPECT_EQ(position(), step.expected) << step.message << " " << step.wParam;
    }
}

TEST_F(TextWindowInWindow, BurstOfAppendsCostsOnePaintPerTick)
{
    const int id = MakeTextWindow();
    TextWindow* text = FindTextWindow(Manager(), id);
    ASSERT_NE(text, nullptr);
    WaitPainted(*text);
    // Counts from after the initial paint, so only paints caused by the burst are measured.
    const int before = text->m_iPaints.load();
    const auto start = std::chrono::steady_clock::now();
    int appends = 0;
    std::thread worker([&] {
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300))
        {
            TextWindowAppend(Manager(), id, "{red}burst{/} line\n");
            ++appends;
        }
    });
    worker.join();
    WaitPainted(*text);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const int paints = text->m_iPaints.load() - before;
    EXPECT_GE(paints, 1);
    // At most one paint per 30 ms tick (and one for the tick in progress).
    EXPECT_LE(paints, elapsed.count() / 30 + 1) << appends << " appends";
    EXPECT_GT(appends, paints);
    // Every append ends a line, so stored lines track the appends until the 500 records are full.
    EXPECT_EQ(text->StoredLines(), std::min(appends, 500));
}

TEST_F(TextWindowInWindow, TransparentWindowsBlendTheParentBackground)
{
    // The parent is dark blue; the text window's own background is made red.
    struct Case
    {
        const char* options;
        ColourRef below; // what shows below the text
    };
    // A plain window shows its own red background. A bare "transparent" shows
    // kDefaultWindowBackground instead, and "transparent=255/255" keeps the red.
    const Case cases[] = {
        {"child textonly", platform::RGB(255, 0, 0)},
        {"child textonly transparent", kDefaultWindowBackground},
        {"child textonly transparent=255/255", platform::RGB(255, 0, 0)},
    };
    for (const Case& c : cases)
    {
        const int id = MakeTextWindow(c.options);
        TextWindow* text = FindTextWindow(Manager(), id);
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(TextWindowSetBackground(Manager(), id, platform::RGB(255, 0, 0)), 1);
        TextWindowAppend(Manager(), id, "text");
        WaitPainted(*text);
        int width = 0, height = 0;
        const std::vector<ColourRef> picture = Picture(id, &width, &height);
        // Reads the pixel two in from the left and two up from the bottom, below the printed text.
        EXPECT_EQ(picture[static_cast<std::size_t>(height - 2) * width + 2], c.below) << c.options;
        // Closes each window so the next case starts with a new one.
        Manager().CloseWindow(id);
    }
}

TEST_F(TextWindowInWindow, LogByIdCarriesTheTitle)
{
    TempFolder folder;
    const fs::path path = folder / "window.log";
    const int id = MakeTextWindow();
    // The log title comes from the window's title, "Progress", given at creation.
    ASSERT_EQ(TextWindowOpenLog(Manager(), id, path.c_str(), [] { return FixedTime(5); }), 1);
    TextWindowAppend(Manager(), id, "{r}red{/}");
    EXPECT_EQ(Manager().CloseWindow(id), 1);
    // Destroying the window closed the log.
    EXPECT_EQ(ReadAll(path), kRule + "\n:: Tessera Log -+- Sat Dec  5 04:07:09 2026\n" +
                                 ":: Log for TextWindow Class Window 'Progress'.\n" + kRule +
                                 "\n\n{r}red{/}\r\n" + "\r\n:: End Tessera Log ::");
    // Once the window is closed its id no longer resolves, so appending answers 0.
    EXPECT_EQ(TextWindowAppend(Manager(), id, "x"), 0);
}

} // namespace
} // namespace toolkit
