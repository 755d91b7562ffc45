// The message box: answered by keys and clicks injected from a timer or
// another thread, the owner disabled while it is up, its icon and text.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

std::atomic<int> g_ownerClicks{0};

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN)
        ++g_ownerClicks;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeOwner()
{
    RegisterTestClass("MessageBoxOwner", OwnerProc, GetSysColorBrush(COLOR_WINDOW));
    HWND owner = CreateWindowExA(0, "MessageBoxOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                 500, 400, nullptr, nullptr, nullptr, nullptr);
    PumpPending();
    return owner;
}

// The message box on the screen now, or null.
HWND OpenBox()
{
    HWND active = GetActiveWindow();
    char name[32] = {};
    if (!active || GetClassNameA(active, name, sizeof name) == 0 || std::string(name) != "#32770")
        return nullptr;
    return active;
}

POINT CentreOf(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Key(UINT vk)
{
    InjectKey(vk, true);
    InjectKey(vk, false);
}

// What the box saw while it was up, recorded by whoever answers it.
struct Seen
{
    std::atomic<bool> boxFound{false};
    std::atomic<bool> ownerDisabled{false};
    std::atomic<bool> childOwnerDisabled{false};
};

std::function<void(HWND)> g_answer; // run once by the timer when the box is up
HWND g_owner = nullptr;
HWND g_childOwner = nullptr;
Seen* g_seen = nullptr;

void RecordAndAnswer(HWND box)
{
    g_seen->boxFound = true;
    g_seen->ownerDisabled = !IsWindowEnabled(g_owner);
    g_seen->childOwnerDisabled = g_childOwner && !IsWindowEnabled(g_childOwner);
    // A click on the owner while the box is up reaches nobody (checked at the end).
    RECT r;
    GetWindowRect(g_owner, &r);
    InjectClick(r.left + 30, r.bottom - 30);
    g_answer(box);
}

void AnswerWhenUp(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND box = OpenBox();
    if (!box)
        return;
    KillTimer(nullptr, id);
    RecordAndAnswer(box);
}

struct AnswerCase
{
    const char* name;
    UINT type;
    std::function<void(HWND)> answer;
    int expected;
    bool fromAnotherThread;
};

void ClickButton(HWND box, int id)
{
    POINT p = CentreOf(GetDlgItem(box, id));
    InjectClick(p.x, p.y);
}

} // namespace

TEST(MessageBox, AnswersTheKeyOrButtonAndDisablesTheOwnerMeanwhile)
{
    const std::vector<AnswerCase> cases = {
        {"OK, Enter", MB_OK, [](HWND) { Key(VK_RETURN); }, IDOK, false},
        {"OK, Escape", MB_OK | MB_ICONINFORMATION, [](HWND) { Key(VK_ESCAPE); }, IDOK, false},
        {"OK, click", MB_OK | MB_ICONERROR, [](HWND b) { ClickButton(b, IDOK); }, IDOK, true},
        {"Yes/No, Enter", MB_YESNO | MB_ICONQUESTION, [](HWND) { Key(VK_RETURN); }, IDYES, false},
        {"Yes/No, Escape", MB_YESNO, [](HWND) { Key(VK_ESCAPE); }, IDNO, true},
        {"Yes/No, click Yes", MB_YESNO, [](HWND b) { ClickButton(b, IDYES); }, IDYES, false},
        {"Yes/No, click No", MB_YESNO | MB_ICONINFORMATION, [](HWND b) { ClickButton(b, IDNO); }, IDNO, true},
        {"Yes/No, second default, Enter", MB_YESNO | MB_DEFBUTTON2, [](HWND) { Key(VK_RETURN); }, IDNO,
         false},
        {"Yes/No, Tab then Enter", MB_YESNO,
         [](HWND) {
             Key(VK_TAB);
             Key(VK_RETURN);
         },
         IDNO, false},
        {"Yes/No, N", MB_YESNO, [](HWND) { Key('N'); }, IDNO, false},
        {"OK/Cancel, Escape", MB_OKCANCEL, [](HWND) { Key(VK_ESCAPE); }, IDCANCEL, false},
    };
    HWND owner = MakeOwner();
    RegisterTestClass("MessageBoxOwnerChild", OwnerProc, GetSysColorBrush(COLOR_WINDOW));
    HWND child = CreateWindowExA(0, "MessageBoxOwnerChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, owner,
                                 nullptr, nullptr, nullptr);
    for (const AnswerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Seen seen;
        g_seen = &seen;
        g_owner = owner;
        g_childOwner = child;
        g_answer = c.answer;
        SetActiveWindow(owner);
        SetFocus(child);
        std::thread answerer;
        if (c.fromAnotherThread)
        {
            answerer = std::thread([] {
                auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (std::chrono::steady_clock::now() < deadline)
                {
                    if (HWND box = OpenBox())
                    {
                        RecordAndAnswer(box);
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        }
        else
        {
            SetTimer(nullptr, 0, 20, AnswerWhenUp);
        }
        // The child is the owner: its top-level window is disabled too.
        int answer = MessageBoxA(child, "Do you want to go on?", "Question", c.type);
        if (answerer.joinable())
            answerer.join();
        EXPECT_EQ(answer, c.expected);
        EXPECT_TRUE(seen.boxFound);
        EXPECT_TRUE(seen.ownerDisabled);
        EXPECT_TRUE(seen.childOwnerDisabled);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_TRUE(IsWindowEnabled(child));
        EXPECT_EQ(GetActiveWindow(), owner);
        EXPECT_EQ(GetFocus(), child); // the focus comes back where it was
        EXPECT_EQ(OpenBox(), nullptr);
    }
    // No click on the disabled owner got through while a box was up.
    PumpPending();
    EXPECT_EQ(g_ownerClicks, 0);
    DestroyWindow(owner);
}

TEST(MessageBox, QuitEndsTheBoxAndIsPostedAgain)
{
    HWND owner = MakeOwner();
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (!OpenBox())
            return;
        KillTimer(nullptr, id);
        PostQuitMessage(42);
    });
    EXPECT_EQ(MessageBoxA(owner, "Quit me", "Quit", MB_YESNO), IDNO);
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 42u);
    DestroyWindow(owner);
}

namespace {

struct Picture
{
    int width = 0, height = 0;
    std::string pixels;
    uint32_t at(int x, int y) const
    {
        uint32_t p;
        std::memcpy(&p, pixels.data() + (static_cast<size_t>(y) * width + x) * 4, 4);
        return p;
    }
};

struct PictureCase
{
    UINT type;
    const char* text;
    uint32_t iconColour; // 0x00RRGGBB at `probe` in the icon, or 0 for none
    POINT probe;         // in the icon's 32 x 32 square, away from its glyph
};

// Shows a box, captures it (and saves it as a PNG), and answers it.
Picture ShowAndCapture(HWND owner, const PictureCase& c, RECT* boxRect, RECT* clientInBox, const char* png,
                       const char* caption = "Picture")
{
    static Picture captured;
    static RECT rect, client;
    static const char* path;
    captured = Picture{};
    path = png;
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = OpenBox();
        if (!box)
            return;
        KillTimer(nullptr, id);
        PumpPending(); // painted
        UpdateWindow(box);
        CaptureWindow(box, &captured.width, &captured.height, &captured.pixels);
        if (path)
            SaveWindowPng(box, path);
        GetWindowRect(box, &rect);
        POINT origin{0, 0};
        ClientToScreen(box, &origin);
        GetClientRect(box, &client);
        client = RECT{client.left + origin.x - rect.left, client.top + origin.y - rect.top,
                      client.right + origin.x - rect.left, client.bottom + origin.y - rect.top};
        Key(VK_RETURN);
    });
    MessageBoxA(owner, c.text, caption, c.type);
    *boxRect = rect;
    *clientInBox = client;
    return captured;
}

// The button face as a composed pixel (0x00RRGGBB).
uint32_t Face()
{
    COLORREF c = GetSysColor(COLOR_BTNFACE);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

bool Dark(uint32_t p)
{
    return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}

// Rows of the client area (between x0 and x1) that hold dark text pixels,
// grouped into bands: one band per text line.
int TextLines(const Picture& p, const RECT& client, int x0, int x1, int bottom)
{
    int bands = 0;
    bool inBand = false;
    for (int y = client.top; y < bottom; ++y)
    {
        bool dark = false;
        for (int x = client.left + x0; x < client.left + x1 && x < p.width; ++x)
            dark = dark || Dark(p.at(x, y));
        if (dark && !inBand)
            ++bands;
        inBand = dark;
    }
    return bands;
}

} // namespace

TEST(MessageBox, ShowsTheIconAndEveryLineOfTheText)
{
    HWND owner = MakeOwner();
    const std::vector<PictureCase> cases = {
        {MB_OK | MB_ICONERROR,
         "The package is damaged.\nSetup cannot go on.\nPress OK to end.",
         0xE01010,
         {5, 16}},
        {MB_OK | MB_ICONWARNING,
         "Not enough free space\n\nthree lines with an empty one",
         0xFFE800,
         {10, 24}},
        {MB_OK | MB_ICONINFORMATION, "One\nTwo\nThree", 0x1040E0, {5, 16}},
        {MB_YESNO | MB_ICONQUESTION, "Install now?\nIt takes a minute.\nReally?", 0x1040E0, {5, 16}},
        {MB_OK, "No icon\nat all\nhere", 0, {16, 16}},
    };
    const char* dir = std::getenv("TEST_TMPDIR");
    std::string pngs = std::string(dir ? dir : "/tmp") + "/qv_message_box_";
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const PictureCase& c = cases[i];
        SCOPED_TRACE(c.text);
        RECT box, client;
        Picture p = ShowAndCapture(owner, c, &box, &client, (pngs + std::to_string(i) + ".png").c_str());
        ASSERT_GT(p.width, 0);
        // Centred on the owner.
        RECT o;
        GetWindowRect(owner, &o);
        EXPECT_NEAR((box.left + box.right) / 2, (o.left + o.right) / 2, 1);
        EXPECT_NEAR((box.top + box.bottom) / 2, (o.top + o.bottom) / 2, 1);
        // The button face around the content.
        EXPECT_EQ(p.at(client.left + 2, client.top + 2) & 0xFFFFFF, Face());
        // The icon's colour.
        uint32_t icon = p.at(client.left + 11 + c.probe.x, client.top + 11 + c.probe.y) & 0xFFFFFF;
        if (c.iconColour)
            EXPECT_EQ(icon, c.iconColour);
        else
            EXPECT_EQ(icon, Face());
        // Three lines of text (an empty line holds no pixels: "x\n\ny" shows two bands
        // three lines apart), between the content's top and the buttons.
        int textLeft = c.iconColour ? 11 + 32 + 12 : 11;
        int buttonsTop = client.bottom - 11 - 23;
        int lines = TextLines(p, client, textLeft, client.right - client.left, buttonsTop - 4);
        EXPECT_EQ(lines, std::string(c.text).find("\n\n") != std::string::npos ? 2 : 3);
    }
    DestroyWindow(owner);
}

TEST(MessageBox, LongTextWrapsToABoundedWidth)
{
    HWND owner = MakeOwner();
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "wrapping words ";
    RECT box, client;
    Picture p = ShowAndCapture(owner, PictureCase{MB_OK, text.c_str(), 0, {}}, &box, &client, nullptr);
    ASSERT_GT(p.width, 0);
    EXPECT_LE(box.right - box.left, 400 + 2 * 11 + 2 * 8);
    int lines = TextLines(p, client, 11, client.right - client.left, client.bottom - 11 - 23 - 4);
    EXPECT_GE(lines, 5);
    // A long caption widens the box no further than the widest text would.
    std::string caption(300, 'W');
    ShowAndCapture(owner, PictureCase{MB_OK | MB_ICONERROR, "Short", 0, {}}, &box, &client, nullptr,
                   caption.c_str());
    EXPECT_LE(box.right - box.left, 11 + 32 + 12 + 400 + 11 + 2 * 3);
    EXPECT_GT(box.right - box.left, 300);
    // Without an owner the box is centred on the screen.
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND b = OpenBox();
        if (!b)
            return;
        KillTimer(nullptr, id);
        POINT c = CentreOf(b);
        EXPECT_NEAR(c.x, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR(c.y, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
        Key(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Alone", nullptr, MB_OK), IDOK);
    DestroyWindow(owner);
}
