// Scripts that draw into the first window of a headless window system; the
// test reads back the pixels through the toolkit.

#include "ScriptUiFixture.h"

#include "platform/AtomicFile.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace scriptuitest {
namespace {

using namespace std::chrono_literals;

// Colours are 0x00BBGGRR, so red is the low byte and blue the high one. A script colour of 255 is
// red, 65280 is green and 16777215 is white.
constexpr toolkit::ColourRef kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr toolkit::ColourRef kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

int Red(toolkit::ColourRef c)
{
    // The low byte is red, so `Red(0x7F7F7F)` is 0x7F.
    return int(c & 0xFF);
}
int Blue(toolkit::ColourRef c)
{
    // Bits 16 to 23 hold blue.
    return int((c >> 16) & 0xFF);
}

using DrawingScriptTest = ScriptUiFixture;

TEST_F(DrawingScriptTest, LinesRectanglesAndPlots)
{
    // `Plot(6, 5, 999, -4, 0)` asks for out-of-range channels. Holding them to 0 .. 255 gives
    // (255, 0, 0), which is red.
    ASSERT_EQ(RunStatements(R"(
        Cls(0);
        Line(10, 20, 60, 20, 255);
        Line(10, 40, 60, 40, 0, 0, 255);
        Rectangle(119, 109, 100, 100, 65280);
        Plot(5, 5, 0, 0, 255);
        Plot(6, 5, 999, -4, 0);
        SetThickness(5);
        Line(200, 50, 250, 50, 16777215);
    )"),
              "Ok.");
    EXPECT_EQ(At(10, 20), kRed);
    EXPECT_EQ(At(35, 20), kRed);
    // With the default pen the line covers only row 20.
    EXPECT_EQ(At(35, 21), kBlack);
    EXPECT_EQ(At(35, 40), kBlue) << "Line with red, green, blue";
    // The rectangle's corners are given in any order and both are inside it.
    for (const auto& [x, y] : {std::pair{100, 100}, {119, 100}, {100, 109}, {119, 109}, {110, 105}})
        EXPECT_EQ(At(x, y), kGreen) << x << "," << y;
    // Each of these pixels lies one step outside an edge of the rectangle that runs from 100,100
    // to 119,109.
    for (const auto& [x, y] : {std::pair{99, 100}, {120, 100}, {100, 99}, {100, 110}})
        EXPECT_EQ(At(x, y), kBlack) << x << "," << y;
    EXPECT_EQ(At(5, 5), kBlue) << "Plot(x, y, red, green, blue)";
    EXPECT_EQ(At(6, 5), kRed) << "channels are held to 0 .. 255";
    // The pixel to the left of the two plots stays untouched.
    EXPECT_EQ(At(4, 5), kBlack);
    // A thick pen covers rows above and below the line.
    EXPECT_EQ(At(225, 48), kWhite);
    EXPECT_EQ(At(225, 52), kWhite);
    // Row 56 is six rows below the line, which is past what the 5-pixel pen covers.
    EXPECT_EQ(At(225, 56), kBlack);
    SavePng(m_iFirstId, "scriptui_lines");
}

TEST_F(DrawingScriptTest, ClsWithTwoColoursIsAVerticalGradient)
{
    // 255 is red for the top row and 16711680 (0xFF0000) is blue for the bottom row.
    ASSERT_EQ(RunStatements("Cls(255, 16711680);"), "Ok.");
    const toolkit::UserWindow& window = Object(m_iFirstId);
    const int height = window.m_rcTextArea.bottom - window.m_rcTextArea.top;
    const toolkit::ColourRef top = At(50, 0), middle = At(50, height / 2), bottom = At(50, height - 1);
    EXPECT_GT(Red(top), 240);
    EXPECT_LT(Blue(top), 15);
    EXPECT_LT(Red(bottom), 15);
    EXPECT_GT(Blue(bottom), 240);
    // Halfway down, each channel is near the middle of 0 .. 255, within 12 either way.
    EXPECT_NEAR(Red(middle), 128, 12);
    EXPECT_NEAR(Blue(middle), 128, 12);
    // Every row is one colour: the gradient runs top to bottom only.
    EXPECT_EQ(At(0, height / 2), middle);
    EXPECT_EQ(At(300, height / 2), middle);
}

TEST_F(DrawingScriptTest, GradientFillWithBandsStepsFromTheFirstColourToTheSecond)
{
    // Three bands go from black to white.
    ASSERT_EQ(RunStatements("GradientFill(0, 16777215, 3);"), "Ok.");
    const toolkit::UserWindow& window = Object(m_iFirstId);
    const int height = window.m_rcTextArea.bottom - window.m_rcTextArea.top;
    EXPECT_EQ(At(10, 1), kBlack);
    // The middle band takes 0x7F in each channel, halfway from 0 to 255 and rounded down. Rows 1
    // and height - 2 keep away from the band edges.
    EXPECT_EQ(At(10, height / 2), 0x7F7F7Fu);
    EXPECT_EQ(At(10, height - 2), kWhite);
}

TEST_F(DrawingScriptTest, ViewPortMapsItsCoordinatesOntoTheWindow)
{
    // The first view port runs from (-1, -1) to (1, 1). The second has left and right both at 5,
    // so it is empty. The blue plot at (1, 1) therefore uses the first mapping and lands on the
    // green corner.
    ASSERT_EQ(RunStatements(R"(
        Cls(0);
        ViewPort.SetSize(Real(-1), Real(-1), Real(1), Real(1));
        ViewPort.Plot(Real(0), Real(0), 255, 255, 255);
        ViewPort.Plot(Real(-1), Real(-1), 255, 0, 0);
        ViewPort.Plot(Real(1), Real(1), 0, 255, 0);
        ViewPort.SetSize(Real(5), Real(0), Real(5), Real(1));
        ViewPort.Plot(Real(1), Real(1), 0, 0, 255);
    )"),
              "Ok.");
    int width = 0, height = 0;
    ASSERT_TRUE(toolkit::ClientSize(Manager(), m_iFirstId, &width, &height));
    // The centre is rounded to the nearest pixel. For example, a width of 400 gives 399 / 2.0 =
    // 199.5, which becomes 200.
    EXPECT_EQ(At(int(std::lround((width - 1) / 2.0)), int(std::lround((height - 1) / 2.0))), kWhite);
    EXPECT_EQ(At(0, height - 1), kRed) << "(left, bottom) is the bottom-left pixel";
    EXPECT_EQ(At(width - 1, 0), kBlue) << "an empty view port is refused; the last one still maps";
}

TEST_F(DrawingScriptTest, WriteShadowDrawsTextOverASoftShadow)
{
    // 8421504 is 0x808080, so the background is mid grey with red at 0x80. The text is white.
    ASSERT_EQ(RunStatements(R"(
        Cls(8421504);
        SetfgColor(16777215);
        SetFont("Arial,40,bold");
        SetShadowStyle(3, 80, 3, 3);
        WriteShadow(30, 30, "HHHH");
    )"),
              "Ok.");
    int white = 0, dark = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 250; ++x)
        {
            const toolkit::ColourRef c = At(x, y);
            white += c == kWhite ? 1 : 0;
            // A dark pixel is one whose red channel is below 0x70, under the grey background's
            // 0x80. This keeps the background out of the count.
            dark += (c != kWhite && Red(c) < 0x70) ? 1 : 0;
        }
    EXPECT_GT(white, 200) << "the text";
    EXPECT_GT(dark, 100) << "its shadow, darker than the grey background";
    SavePng(m_iFirstId, "scriptui_shadow");
}

// Prints after defining a 40-pixel font set named Big and installing a 10-pixel
// font; answers the lowest row that holds a white pixel.
class FontScriptTest : public ScriptUiFixture
{
public:
    // Rows are scanned from top to bottom, so `bottom` ends at the lowest row with red above 0x80,
    // which is white ink here. The result is -1 when nothing was drawn.
    int InkBottomOf(const std::string& write)
    {
        // The 40-pixel set is named Big first, and the 10-pixel font set after it stays current
        // for plain text. Every call clears the window and starts at 0,0, so the results compare.
        EXPECT_EQ(RunStatements("Cls(0); SetfgColor(16777215); SetFont(\"Arial,40,name=Big\"); "
                                "SetFont(\"Arial,10\"); GotoXY(0, 0); " +
                                write),
                  "Ok.");
        int bottom = -1;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (Red(At(x, y)) > 0x80)
                    bottom = y;
        return bottom;
    }
};

TEST_F(FontScriptTest, AFontNamedBySetFontIsUsedByMarkupInWrite)
{
    const int small = InkBottomOf("Write(\"W\");");
    // The markup writes `big` in lower case for the set named Big.
    const int big = InkBottomOf("Write(\"{big}W{/}\");");
    ASSERT_GT(small, 0);
    // The big W must reach more than twice as low as the small one.
    EXPECT_GT(big, small * 2) << "the markup switched to the 40-pixel font set";
    // The second W goes on the line below the first, so its ink ends lower than a single small W.
    EXPECT_GT(InkBottomOf("Writeln(\"W\"); Write(\"W\");"), small) << "Writeln moves to the next line";
}

TEST_F(DrawingScriptTest, SaveAreaAndRestoreAreaBringAPictureBack)
{
    // `SaveArea(10, 10, 20, 20)` takes a 20 by 20 area starting at 10,10, which covers the whole
    // red square from 10 to 29.
    ASSERT_EQ(RunStatements(R"(
        Cls(0);
        Rectangle(10, 10, 29, 29, 255);
        a := SaveArea(10, 10, 20, 20);
        w := Bitmap.GetWidth(a);
        Cls(65280);
        RestoreArea(a);
    )",
                            "var a, w : Integer;"),
              "Ok.");
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(29, 29), kRed);
    // Pixels just beyond the restored area keep the green of the second `Cls`.
    EXPECT_EQ(At(30, 30), kGreen);
    EXPECT_EQ(At(9, 9), kGreen);
}

// A 24-bit bottom-up bitmap file: width × height pixels of the given colours
// (row by row from the top, 0x00BBGGRR).
std::string BitmapFile(int width, int height, const std::vector<toolkit::ColourRef>& pixels)
{
    // Each row is padded to a multiple of 4 bytes. A width of 4 gives 12 bytes and a width of 5
    // gives 15, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. For a 4 by 2 picture
    // this gives 24 image bytes and a 78-byte file.
    const uint32_t imageBytes = uint32_t(stride * height), fileBytes = 54 + imageBytes;
    std::string out(fileBytes, '\0');
    // Fields are stored least significant byte first, as BMP requires.
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char((v >> 8) & 0xFF);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, fileBytes);
    // The pixel data starts right after the two headers. The fields not written here stay zero, so
    // there is no compression.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A positive height marks the rows as stored bottom-up.
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const toolkit::ColourRef c = pixels[size_t(y * width + x)];
            // Rows are stored in reverse order. Row y = 0 of a 4 by 2 picture goes to the second
            // stored row, at byte 54 + 12.
            const size_t at = 54 + size_t((height - 1 - y) * stride + x * 3);
            out[at] = char((c >> 16) & 0xFF); // blue
            out[at + 1] = char((c >> 8) & 0xFF);
            out[at + 2] = char(c & 0xFF);
        }
    return out;
}

TEST_F(DrawingScriptTest, LoadBitmapOfASmallBitmapFileAndPutIt)
{
    const std::string path = std::string(QV_BINARY_DIR) + "/tests/scriptui/four_by_two.bmp";
    // The top row is red, green, blue, white and the bottom row is the same colours in reverse.
    const std::string bytes = BitmapFile(4, 2, {kRed, kGreen, kBlue, kWhite, kWhite, kBlue, kGreen, kRed});
    platform::AtomicFile file(path);
    // The file must be opened, written and committed in that order before the script reads it.
    ASSERT_TRUE(file.Open() && file.Write(bytes.data(), bytes.size()) && file.Commit()) << file.Error();
    // The bitmap is drawn twice: through the loaded handle at 50,60 and straight from the file at
    // 70,60.
    ASSERT_EQ(
        RunStatements("Cls(0); b := LoadBitmap(\"" + path +
                          "\"); w := Bitmap.GetWidth(b); h := Bitmap.GetHeight(b); PutBitmap(b, 50, 60); "
                          "PutBitmapf(\"" +
                          path +
                          "\", 70, 60); if w <> 4 then FatalError(\"width\"); if h <> 2 then "
                          "FatalError(\"height\");",
                      "var b, w, h : Integer;"),
        "Ok.")
        << messages;
    // The two drawings are checked alike, 20 pixels apart.
    for (int dx : {0, 20})
    {
        EXPECT_EQ(At(50 + dx, 60), kRed);
        EXPECT_EQ(At(51 + dx, 60), kGreen);
        EXPECT_EQ(At(52 + dx, 60), kBlue);
        // The last pixel of the bottom row is red. The column after it is outside the 4-pixel
        // width and stays black.
        EXPECT_EQ(At(53 + dx, 61), kRed);
        EXPECT_EQ(At(54 + dx, 61), kBlack);
    }
}

TEST_F(DrawingScriptTest, LinesSetTheDrawingHoldWhichTheInterpreterReleases)
{
    ASSERT_EQ(RunStatements("Line(0, 0, 5, 5, 255);"), "Ok.");
    // A drawing call records when it started holding back the redraw.
    EXPECT_GE(engine.Host().drawingHoldSince, 0) << "set with the process clock";
    // A run that goes on for more than the interval releases it.
    ASSERT_EQ(RunStatements("Rectangle(0, 0, 5, 5, 255); t := Milliseconds(); repeat i := i + 1; until "
                            "Milliseconds() - t > 200;",
                            "var t, i : Integer;"),
              "Ok.");
    EXPECT_EQ(engine.Host().drawingHoldSince, -1);
    // Drawing on a window that is not there holds nothing.
    ASSERT_EQ(RunStatements("Window.Line(9999, 0, 0, 5, 5, 255);"), "Ok.");
    // An id that names no window leaves the hold released.
    EXPECT_EQ(engine.Host().drawingHoldSince, -1);
}

TEST_F(DrawingScriptTest, WindowWritesCountOutputLines)
{
    const int before = engine.Host().outputLines;
    ASSERT_EQ(RunStatements("Window.Write(1, \"a\"); Window.Writeln(1, \"b\"); Window.Write(9999, \"c\");"),
              "Ok.");
    // Only the two writes to window 1 count. The write to id 9999 adds nothing.
    EXPECT_EQ(engine.Host().outputLines - before, 2);
}

// While a script runs, the host window's windows are repainted every interval:
// what the script drew off-screen reaches the screen without an Update.
TEST_F(DrawingScriptTest, ThePeriodicRedrawShowsOffScreenDrawing)
{
    int redraws = 0;
    // The hook counts each periodic request and passes it on to `RedrawHostWindows`, so the
    // windows are really painted.
    engine.Host().redraw = [this, &redraws] {
        ++redraws;
        scriptui::RedrawHostWindows(ui);
    };
    // The script spends about 300 ms in a busy loop after drawing off-screen and never calls
    // `Update`.
    ASSERT_EQ(RunStatements(R"(
        c := CreateWindow(10, 10, 200, 120, "Child", "");
        AlwaysBuffer();
        Cls(255);
        Rectangle(20, 20, 60, 60, 65280);
        t := Milliseconds(); repeat i := i + 1; until Milliseconds() - t > 300;
    )",
                            "var c, t, i : Integer;"),
              "Ok.");
    EXPECT_GE(redraws, 2);
    const int child = Manager().CurrentWindow();
    ASSERT_NE(child, m_iFirstId) << "CreateWindow makes the new window current";
    // With `AlwaysBuffer` the child draws into its off-screen bitmap, so anything on screen must
    // have come from the periodic redraw.
    ASSERT_EQ(Manager().DrawingContext(child), Object(child).m_hOffScreen);
    // The paint runs on the user-interface thread after the request.
    bool shown = false;
    // This waits up to 200 times 10 ms, about two seconds, for the paint to reach the screen.
    for (int i = 0; i < 200 && !shown; ++i)
    {
        shown = ScreenShowsTarget(child);
        if (!shown)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(shown);
    SavePng(child, "scriptui_redraw_child");
}

// A script that mostly sleeps runs few instructions, and its windows are
// still redrawn every interval.
TEST_F(DrawingScriptTest, ASleepingScriptIsRedrawnToo)
{
    int redraws = 0;
    engine.Host().redraw = [&redraws] { ++redraws; };
    // Ten sleeps of 30 ms come to about 300 ms with almost no instructions run.
    ASSERT_EQ(RunStatements("for i := 1 to 10 do xSleep(30);", "var i : Integer;"), "Ok.");
    EXPECT_GE(redraws, 3) << "about 300 ms of sleeping";
}

// A host that starts its window system only when a script first needs it.
TEST_F(DrawingScriptTest, TheFirstUserInterfaceCallOpensTheHostsWindow)
{
    // With no manager the host has no window system until `openWindow` gives it one.
    ui.manager = nullptr;
    std::vector<std::string> opened;
    // The hook records each request, attaches the fixture's manager and hands back the first
    // window.
    ui.openWindow = [&](int width, int height, const std::string& title, const std::string& options) {
        opened.push_back(std::to_string(width) + "x" + std::to_string(height) + " " + title + options);
        ui.manager = m_pManager.get();
        return m_iFirstId;
    };
    ASSERT_EQ(
        RunStatements("Writeln(\"no window yet\"); w := GetWidth(); if w == 0 then FatalError(\"none\");",
                      "var w : Integer;"),
        "Ok.")
        << messages;
    EXPECT_EQ(text, "no window yet\n") << "text alone opens nothing";
    ASSERT_EQ(opened.size(), 1u);
    // `GetWidth` opened the window with size 0x0 and an empty title and options.
    EXPECT_EQ(opened[0], "0x0 ");

    ui.manager = nullptr;
    ASSERT_EQ(RunStatements(
                  "w := CreateWindow(5, 5, 300, 200, \"Mine\", \" nocaption\"); Rectangle(0, 0, 3, 3, 255);",
                  "var w : Integer;"),
              "Ok.");
    ASSERT_EQ(opened.size(), 2u);
    // The options text begins with a space, so it reads " nocaption" after the title.
    EXPECT_EQ(opened[1], "300x200 Mine nocaption")
        << "CreateWindow gives the first window its size, title and options";
    // The rectangle was drawn into the window that `CreateWindow` opened.
    EXPECT_EQ(At(1, 1), kRed);

    // Without a window system and no way to start one, every call answers 0.
    ui.manager = nullptr;
    ui.openWindow = nullptr;
    ASSERT_EQ(
        RunStatements("w := GetWidth() + CreateWindow(0, 0, 10, 10, \"\", \"\") + LoadBitmap(\"x\"); Cls(); "
                      "if w <> 0 then FatalError(\"answered\");",
                      "var w : Integer;"),
        "Ok.");
    // The test puts back the manager it cleared.
    ui.manager = m_pManager.get();
}

// A console host (no window system attached) keeps every user-interface call out.
TEST(ScriptUiConsoleTest, WithoutTheLibraryTheCallsAreNotAvailable)
{
    vm::CWebDriver engine;
    // The engine is set up with no user-interface library at all.
    ASSERT_EQ(engine.Init(nullptr, nullptr, 0), 0);
    std::string text;
    engine.Host().text = [&](std::string_view s) { text += s; };
    ASSERT_TRUE(engine.CompileText("Begin Writeln(\"hi\"); Line(0, 0, 1, 1, 2); End;"));
    engine.Run();
    // The `Writeln` runs before the `Line` call stops the run.
    EXPECT_EQ(text, "hi\n");
    EXPECT_NE(engine.LastOutcome().message.find("not available in this host"), std::string::npos)
        << engine.LastOutcome().message;
    // No redraw hook is installed when there is no window library.
    EXPECT_FALSE(engine.Host().redraw);
    engine.Release();
}

} // namespace
} // namespace scriptuitest
