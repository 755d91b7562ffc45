/*
 * Tests the toolkit's drawing operations by reading back what actually lands in the drawing
 * targets, through the fixture's Picture, Pixel and Count. The test body runs as a worker while
 * the fixture's user-interface thread owns the windows. Id 1 serves as the main window throughout,
 * and CreateImage gives off-screen images. The tests cover refusal of bad or wrong-kind ids,
 * clears and gradients, shapes, copied and loaded images, shadow settings and shadow text, the
 * refresh rules of off-screen windows, the blend table, display info, close callbacks and
 * concurrent drawing from two workers.
 */
#include "DrawingFixture.h"

#include "toolkit/windows/BlendTable.h"
#include "toolkit/windows/Shadow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {
namespace {

using namespace platform;

using DrawingTest = testing::DrawingFixture;

// ColourRef keeps COLORREF order, with red in the low byte and blue in the third byte, so red is
// 0x0000FF and blue is 0xFF0000.
constexpr ColourRef kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

TEST_F(DrawingTest, BadIdsAnswerZero)
{
    // A real image is needed twice: as a valid id of the wrong kind for the window-only
    // operations, and as a valid partner so that the bad-id checks of the image operations fail
    // only on the bad id.
    const int image = Manager().CreateImage(10, 10);
    ASSERT_NE(image, 0);
    int w = 0, h = 0;
    // Zero, a negative id and an id far past those created must each be refused with 0.
    for (int bad : {0, -1, 999})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(SetColour(Manager(), bad, 1, kRed), 0);
        EXPECT_EQ(SetTextBackgroundMode(Manager(), bad, 1), 0);
        EXPECT_EQ(SetPenPosition(Manager(), bad, 1, 1), 0);
        EXPECT_EQ(SetPenWidth(Manager(), bad, 3), 0);
        EXPECT_EQ(Clear(Manager(), bad, -1, -1), 0);
        EXPECT_EQ(DrawLine(Manager(), bad, 0, 0, 5, 5, kRed), 0);
        EXPECT_EQ(DrawRectangle(Manager(), bad, 0, 0, 5, 5, kRed, -1), 0);
        EXPECT_EQ(ClientSize(Manager(), bad, &w, &h), 0);
        EXPECT_EQ(CopyToImage(Manager(), bad, 0, 0, 5, 5), 0);
        EXPECT_EQ(RestoreImage(Manager(), bad, image), 0);
        // For DrawImage the first id is the source image and the second is the target; this line
        // makes the source bad and the next line makes the target bad.
        EXPECT_EQ(DrawImage(Manager(), bad, 1, 0, 0), 0);
        EXPECT_EQ(DrawImage(Manager(), image, bad, 0, 0), 0);
        EXPECT_EQ(StretchImage(Manager(), image, bad, 0, 0, 5, 5), 0);
        EXPECT_EQ(ShadowText(Manager(), bad, 0, 0, "x"), 0);
        EXPECT_EQ(SetCloseCallback(Manager(), bad, nullptr, nullptr), 0);
        EXPECT_EQ(DrawBitmapFile(Manager(), bad, "/nonexistent.bmp", 0, 0), 0);
    }
    // Operations on windows refuse images, and image operations refuse windows.
    EXPECT_EQ(SetColour(Manager(), image, 1, kRed), 0);
    EXPECT_EQ(DrawRectangle(Manager(), image, 0, 0, 5, 5, kRed, -1), 0);
    // A window cannot be the source of DrawImage.
    EXPECT_EQ(DrawImage(Manager(), 1, image, 0, 0), 0);
    // StretchImage refuses an image as its target, so it only draws onto windows.
    EXPECT_EQ(StretchImage(Manager(), image, image, 0, 0, 5, 5), 0);
    // An image without an origin cannot be restored.
    EXPECT_EQ(RestoreImage(Manager(), 1, image), 0);
    // The ones that take either take both.
    EXPECT_EQ(Clear(Manager(), image, kRed, -1), 1);
    // The target of DrawImage may be either a window or an image, as long as the source is an
    // image.
    EXPECT_EQ(DrawImage(Manager(), image, 1, 0, 0), 1);
    EXPECT_EQ(DrawImage(Manager(), image, image, 0, 0), 1);
}

TEST_F(DrawingTest, ClearWithColoursAndGradients)
{
    // With 101 rows the gradient has 100 steps from row 0 to row 100, so row 50 lands exactly
    // halfway.
    const int image = Manager().CreateImage(30, 101);
    const RECT all{0, 0, 30, 101};
    ASSERT_EQ(Clear(Manager(), image, kRed, -1), 1);
    EXPECT_EQ(Count(image, all, kRed), 30 * 101);

    // The first colour is the top row and the second the bottom row. Red runs from 0 to 200 (0xC8)
    // over 100 steps, 2 per row, so row 50 is 100, which is 0x64.
    ASSERT_EQ(Clear(Manager(), image, 0x000000, 0x0000C8), 1); // black to red 200, top to bottom
    EXPECT_EQ(Pixel(image, 5, 0), 0x000000u);
    EXPECT_EQ(Pixel(image, 5, 50), 0x000064u);
    EXPECT_EQ(Pixel(image, 5, 100), 0x0000C8u);
    // Every pixel of row 50 has the same value, so the gradient changes only from row to row.
    EXPECT_EQ(Count(image, RECT{0, 50, 30, 51}, 0x000064), 30) << "rows are even";

    // Both colours negative: the gradient again, also over other drawing.
    DrawImage(Manager(), Manager().CreateImage(30, 101), image, 0, 0);
    // After another image is drawn over it, Clear with -1,-1 repeats the remembered gradient, and
    // the bottom row is 0xC8 again.
    ASSERT_EQ(Clear(Manager(), image, -1, -1), 1);
    EXPECT_EQ(Pixel(image, 5, 100), 0x0000C8u);

    // One colour: the background, and the gradient is forgotten.
    ASSERT_EQ(Clear(Manager(), image, kGreen, -1), 1);
    DrawRectangle(Manager(), 1, 0, 0, 1, 1, kRed, -1);
    // After a one-colour clear, -1,-1 repeats that colour and not the earlier gradient.
    ASSERT_EQ(Clear(Manager(), image, -1, -1), 1);
    EXPECT_EQ(Count(image, all, kGreen), 30 * 101);
    // After clearing, the image's pen sits at the origin.
    EXPECT_EQ(Object(image).m_iPenX, 0);
    EXPECT_EQ(Object(image).m_iPenY, 0);
}

TEST_F(DrawingTest, RectanglesAndLines)
{
    // A black background lets fill, outline and background be told apart by exact colour.
    ASSERT_EQ(Clear(Manager(), 1, kBlack, -1), 1);
    // A 5-pixel pen makes the outline thick enough to count.
    ASSERT_EQ(SetPenWidth(Manager(), 1, 5), 1);
    struct Case
    {
        int m_iOutline;
        ColourRef m_rgbEdge;
    } cases[] = {{-1, kRed}, {static_cast<int>(kGreen), kGreen}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_iOutline);
        // -1,-1 repeats the black background, which wipes the rectangle of the previous case.
        ASSERT_EQ(Clear(Manager(), 1, -1, -1), 1);
        // The rectangle spans x 40 to 100 and y 40 to 70. The 80 × 50 box around it leaves a
        // 10-pixel margin on every side for the thick pen.
        ASSERT_EQ(DrawRectangle(Manager(), 1, 40, 40, 60, 30, kRed, c.m_iOutline), 1);
        const RECT around{30, 30, 110, 80};
        const int area = 80 * 50;
        const int fill = Count(1, around, kRed);
        // When the edge has the fill colour its pixels are already in fill, so they are not
        // counted a second time.
        const int edge = c.m_rgbEdge == kRed ? 0 : Count(1, around, c.m_rgbEdge);
        const int background = Count(1, around, kBlack);
        EXPECT_EQ(fill + edge + background, area) << "only fill, outline and background";
        EXPECT_GT(fill, 40 * 20);
        if (c.m_iOutline != -1)
        {
            // 2 × 60 × 3 is two 60-pixel long sides, each at least 3 pixels thick.
            EXPECT_GT(edge, 2 * 60 * 3);
        }
        // Point 70,55 is the rectangle's centre (40 + 30, 40 + 15), so it is fill in both cases.
        EXPECT_EQ(Pixel(1, 70, 55), kRed);
    }
    ASSERT_EQ(SetPenWidth(Manager(), 1, 1), 1);
    // The line runs along row 100 from x 10 to x 50. The 40 pixels counted, x 10 to 49, show that
    // the end point is not drawn.
    ASSERT_EQ(DrawLine(Manager(), 1, 10, 100, 50, 100, kBlue), 1);
    EXPECT_EQ(Count(1, RECT{10, 100, 50, 101}, kBlue), 40);
    // Nothing of the 1-pixel line spills into the row above.
    EXPECT_EQ(Count(1, RECT{10, 99, 50, 100}, kBlue), 0);
    // Only writes a picture to look at; nothing is asserted on it.
    SavePng(1, "drawing_rectangles");
}

TEST_F(DrawingTest, ColoursPenAndClientSize)
{
    int width = 0, height = 0;
    // The Current variants take no id; here they act on window 1, as the pixel checks that follow
    // show.
    ASSERT_EQ(ClientSize(Manager(), 1, &width, &height), 1);
    EXPECT_EQ(width, Object(1).m_iClientWidth);
    EXPECT_GT(width, 300);
    EXPECT_EQ(ClientSizeCurrent(Manager(), &width, &height), 1);

    // Colour index 1 is the background, so the clear with -1,-1 below fills the window with blue.
    ASSERT_EQ(SetColourCurrent(Manager(), 1, kBlue), 1);
    ASSERT_EQ(ClearCurrent(Manager(), -1, -1), 1);
    EXPECT_EQ(Pixel(1, 5, 5), kBlue);
    // Opaque text shows the text background, which is the background colour.
    ASSERT_EQ(SetColour(Manager(), 1, 0, kWhite), 1);
    ASSERT_EQ(SetColour(Manager(), 1, 1, kGreen), 1);
    ASSERT_EQ(SetTextBackgroundModeCurrent(Manager(), 1), 1);
    ASSERT_EQ(SetPenPositionCurrent(Manager(), 0, 50), 1);
    // Two spaces draw only their cell background, so the point 2,52 inside the printed cell is
    // green, while 2,48 above the text line keeps the blue of the clear.
    ASSERT_EQ(PrintCurrent(Manager(), "  "), 1);
    EXPECT_EQ(Pixel(1, 2, 52), kGreen);
    EXPECT_EQ(Pixel(1, 2, 48), kBlue);
    ASSERT_EQ(SetTextBackgroundMode(Manager(), 1, 0), 1);
}

TEST_F(DrawingTest, ImagesCopyAndComeBack)
{
    ASSERT_EQ(Clear(Manager(), 1, kBlack, -1), 1);
    // A 10 × 10 red square at 20,20.
    ASSERT_EQ(DrawRectangle(Manager(), 1, 20, 20, 10, 10, kRed, -1), 1);
    // The copied region runs from 15 to 35 on both axes, so the square sits at 5..15 inside the 20
    // × 20 copy and gives 100 red pixels.
    const int saved = CopyToImage(Manager(), 1, 15, 15, 20, 20);
    ASSERT_NE(saved, 0);
    EXPECT_EQ(Object(saved).m_iClientWidth, 20);
    EXPECT_EQ(Count(saved, RECT{0, 0, 20, 20}, kRed), 100);

    ASSERT_EQ(Clear(Manager(), 1, kBlack, -1), 1);
    // Restoring puts the copy back at its origin 15,15, so the red reappears at 20..30.
    ASSERT_EQ(RestoreImageCurrent(Manager(), saved), 1);
    EXPECT_EQ(Count(1, RECT{20, 20, 30, 30}, kRed), 100);

    // Drawn at 100,0, the square inside the copy lands at 105..115, 5..15.
    ASSERT_EQ(DrawImage(Manager(), saved, 1, 100, 0), 1);
    EXPECT_EQ(Count(1, RECT{105, 5, 115, 15}, kRed), 100);
    // Stretching 20 × 20 to 40 × 40 doubles the square to 20 × 20 at 210..230, 10..30, which is
    // 400 pixels.
    ASSERT_EQ(StretchImage(Manager(), saved, 1, 200, 0, 40, 40), 1);
    EXPECT_EQ(Count(1, RECT{210, 10, 230, 30}, kRed), 400);
    // The whole stretched area also holds exactly 400 red pixels, so no red spreads past the
    // doubled square.
    EXPECT_EQ(Count(1, RECT{200, 0, 240, 40}, kRed), 400);
}

// Writes a 24-bit bottom-up .bmp of solid colour.
void WriteBitmapFile(const std::string& path, int width, int height, ColourRef colour)
{
    // BMP rows are padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes, rounded
    // up to 16.
    const int stride = (width * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header, followed by the pixel
    // rows.
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(stride) * height);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // Per the BMP layout: offset 2 holds the file size, 10 the start of the pixel data, 14 the
    // info-header size, 18 and 22 the width and the height, 26 the plane count and 28 the bits per
    // pixel.
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as bottom-up.
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char* p = &file[54 + static_cast<std::size_t>(y) * stride + x * 3];
            // BMP stores each pixel as blue, green, red, while ColourRef keeps red in the low
            // byte, so blue is taken from bits 16 to 23.
            p[0] = static_cast<unsigned char>(colour >> 16);
            p[1] = static_cast<unsigned char>(colour >> 8);
            p[2] = static_cast<unsigned char>(colour);
        }
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

TEST_F(DrawingTest, BitmapFiles)
{
    const std::string path = std::string(QV_BINARY_DIR) + "/tests/toolkit/drawing_green.bmp";
    // A 12 × 7 file, which is 84 green pixels.
    WriteBitmapFile(path, 12, 7, kGreen);
    const int image = LoadImage(Manager(), path.c_str());
    ASSERT_NE(image, 0);
    EXPECT_EQ(Object(image).m_iClientWidth, 12);
    EXPECT_EQ(Count(image, RECT{0, 0, 12, 7}, kGreen), 84);
    EXPECT_EQ(LoadImage(Manager(), "/nonexistent/x.bmp"), 0);

    ASSERT_EQ(Clear(Manager(), 1, kBlack, -1), 1);
    // Drawn at 30,40, the file covers x 30..42 and y 40..47.
    ASSERT_EQ(DrawBitmapFileCurrent(Manager(), path.c_str(), 30, 40), 1);
    EXPECT_EQ(Count(1, RECT{30, 40, 42, 47}, kGreen), 84);
    // The window records the size of the last bitmap file drawn onto it.
    EXPECT_EQ(Object(1).m_szLastBitmap.cx, 12);
    EXPECT_EQ(DrawBitmapFile(Manager(), 1, "/nonexistent/x.bmp", 0, 0), 0);
}

TEST_F(DrawingTest, ShadowSettings)
{
    const struct
    {
        int m_iPercent;
        int m_iOpacity;
    } cases[] = {{50, 128}, {100, 256}, {0, 0}, {25, 64}, {150, 256}, {-1, 256}, {0x1000032, 128}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_iPercent);
        SetShadow(Manager(), 3, c.m_iPercent, 2, 1);
        // Only the opacity changes per case; the passes and the offsets are the same in every call
        // and are checked once after the loop.
        EXPECT_EQ(Manager().m_shadowSettings.m_iOpacity.load(), c.m_iOpacity);
    }
    EXPECT_EQ(Manager().m_shadowSettings.m_iPasses.load(), 3);
    EXPECT_EQ(Manager().m_shadowSettings.m_iXOffset.load(), 2);
    EXPECT_EQ(Manager().m_shadowSettings.m_iYOffset.load(), 1);
}

class ShadowTextTest : public testing::DrawingFixture
{
protected:
    // Draws shadow text on white and answers the grey levels found in the shadow.
    std::multiset<ColourRef> Shadow(int passes)
    {
        // Each call makes a new image, so two calls in one test compare separate drawings, and
        // m_iImage keeps the last one.
        m_iImage = Manager().CreateImage(200, 60);
        Clear(Manager(), m_iImage, kWhite, -1);
        // Blue text has unequal channels, so the text itself is never counted as shadow.
        Object(m_iImage).m_rgbText = kBlue;
        SetShadow(Manager(), passes, 50, 4, 4);
        EXPECT_EQ(ShadowText(Manager(), m_iImage, 40, 20, "Shadow"), 1);
        std::multiset<ColourRef> greys;
        for (ColourRef pixel : Picture(m_iImage))
        {
            // Grey means equal red, green and blue. White background is left out, and so are
            // anti-aliased text edges, which mix blue with white.
            const ColourRef r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel >> 16;
            if (r == g && g == b && pixel != kWhite)
                greys.insert(pixel);
        }
        return greys;
    }
    int m_iImage = 0;
};

TEST_F(ShadowTextTest, NegativePassesGiveAHardGreyShadow)
{
    // A negative pass count draws the shadow without blur.
    const std::multiset<ColourRef> greys = Shadow(-1);
    // Full shadow at 50 %: 255 × (128 + 1) ÷ 256 = 128.
    EXPECT_TRUE(greys.count(0x808080));
    // A multiset is sorted ascending, so begin() is the darkest grey found.
    EXPECT_EQ(*greys.begin(), 0x808080u) << "nothing darker than the full shadow";
    // The text itself stands up and left of the shadow, in the text colour.
    EXPECT_GT(Count(m_iImage, RECT{0, 0, 200, 60}, kBlue), 20);
}

TEST_F(ShadowTextTest, BlurSoftensTheShadow)
{
    const std::multiset<ColourRef> hard = Shadow(-1);
    const std::multiset<ColourRef> soft = Shadow(3);
    // Both sets come from the same text and offsets, so only the blur can account for the
    // difference.
    EXPECT_GT(soft.size(), hard.size()) << "the blur spreads the shadow";
    EXPECT_GT(*soft.begin(), 0x808080u) << "a blurred shadow is nowhere full";
    EXPECT_GT(Count(m_iImage, RECT{0, 0, 200, 60}, kBlue), 20);
    // Empty and null text are accepted and draw nothing to fail on.
    EXPECT_EQ(ShadowText(Manager(), m_iImage, 0, 0, ""), 1);
    EXPECT_EQ(ShadowText(Manager(), m_iImage, 0, 0, nullptr), 1);
    // Shadows that lie off the picture are clipped, not a fault.
    EXPECT_EQ(ShadowText(Manager(), m_iImage, -500, 900, std::string(400, 'W').c_str()), 1);
}

TEST_F(ShadowTextTest, OnTheWindow)
{
    // Gradient background from 0x808000 at the top to 0x400000 at the bottom.
    Clear(Manager(), 1, 0x808000, 0x400000);
    SetColour(Manager(), 1, 0, kWhite);
    // The font is given as face, size and style, separated by commas.
    ASSERT_EQ(SetFont(Manager(), 1, "Arial,40,bold"), 1);
    SetShadow(Manager(), 3, 80, 3, 3);
    ASSERT_EQ(ShadowTextCurrent(Manager(), 30, 60, "Quiet Vistas"), 1);
    SetShadow(Manager(), -1, 60, 3, 3);
    ASSERT_EQ(ShadowText(Manager(), 1, 30, 140, "Hard shadow"), 1);
    // Writes the result to look at; nothing is asserted on it.
    SavePng(1, "drawing_shadow_text");
}

// What the screen shows of a window drawing off-screen: the drawing operations and
// printing wait for the next refresh, ShadowText refreshes at once, and a held window
// shows nothing new until it is released.
class OffScreenShowingTest : public testing::DrawingFixture
{
protected:
    // Whether the screen shows the window's client area exactly as its drawing target holds it.
    bool ScreenShowsTarget(int id)
    {
        // The capture covers the whole window frame, so the client area sits at the offset between
        // the client origin on screen and the frame's top-left corner.
        HWND window = Handle(id);
        RECT frame{};
        GetWindowRect(window, &frame);
        POINT client{0, 0};
        ClientToScreen(window, &client);
        int width = 0, height = 0;
        std::string shown;
        // The capture gives the frame's width and height and 4 bytes per pixel in shown.
        if (!CaptureWindow(window, &width, &height, &shown))
            return false;
        int clientWidth = 0;
        const std::vector<ColourRef> target = Picture(id, &clientWidth);
        // The fixture's Picture returns rows of clientWidth pixels, so the height follows from the
        // count.
        const int clientHeight = static_cast<int>(target.size()) / clientWidth;
        for (int y = 0; y < clientHeight; ++y)
            for (int x = 0; x < clientWidth; ++x)
            {
                const std::size_t at =
                    static_cast<std::size_t>(client.y - frame.top + y) * width + (client.x - frame.left + x);
                std::uint32_t rgb = 0;
                // memcpy reads the 4 bytes without assuming the string's data is aligned for
                // uint32_t.
                std::memcpy(&rgb, shown.data() + at * 4, 4);
                // Captured pixels hold red in bits 16 to 23 and blue in the low byte; RGB rebuilds
                // COLORREF order to compare with the target.
                if (RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) !=
                    target[static_cast<std::size_t>(y) * clientWidth + x])
                    return false;
            }
        return true;
    }
};

TEST_F(OffScreenShowingTest, RefreshRulesOfTheDrawingOperations)
{
    const int id = Manager().CreateWindow(0, 520, 100, 240, 120, "Off-screen", "");
    ASSERT_NE(id, 0);
    ASSERT_EQ(Manager().SetDrawingMode(id, DrawingMode::AlwaysOffScreen), 1);
    UserWindow& window = Object(id);
    // In this mode, drawing goes to the off-screen context and not to the window.
    ASSERT_EQ(Manager().DrawingContext(id), window.m_hOffScreen);
    SetFont(Manager(), id, "Arial,20");
    SetColour(Manager(), id, 0, kWhite);
    SetShadow(Manager(), 2, 80, 3, 3);
    Clear(Manager(), id, kBlue, -1);
    Manager().Refresh(window);
    // A matching start, so each later mismatch is the work of one drawing call.
    ASSERT_TRUE(ScreenShowsTarget(id));

    const struct
    {
        const char* name;
        std::function<void()> draw;
    } waiting[] = {
        {"Clear", [&] { Clear(Manager(), id, kGreen, kBlue); }},
        {"DrawRectangle", [&] { DrawRectangle(Manager(), id, 5, 5, 40, 30, kRed, -1); }},
        {"DrawLine", [&] { DrawLine(Manager(), id, 0, 60, 200, 90, kBlack); }},
        {"Print", [&] { Print(Manager(), id, "{y}Printed{/} text\n"); }},
    };
    for (const auto& c : waiting)
    {
        SCOPED_TRACE(c.name);
        c.draw();
        // Each of these changes only the off-screen target until Refresh copies it to the screen.
        EXPECT_FALSE(ScreenShowsTarget(id)) << "not shown before the refresh";
        Manager().Refresh(window);
        EXPECT_TRUE(ScreenShowsTarget(id));
    }

    ASSERT_EQ(ShadowText(Manager(), id, 20, 40, "Shadow"), 1);
    EXPECT_TRUE(ScreenShowsTarget(id)) << "ShadowText shows its result at once";

    // Held: neither ShadowText nor a refresh shows anything until the release.
    ASSERT_EQ(Manager().HoldRefresh(id), 1);
    ASSERT_EQ(ShadowText(Manager(), id, 60, 70, "Held"), 1);
    Print(Manager(), id, "more");
    // While held, even an explicit Refresh leaves the screen unchanged.
    Manager().Refresh(window);
    EXPECT_FALSE(ScreenShowsTarget(id));
    ASSERT_EQ(Manager().ReleaseRefresh(id), 1);
    // Releasing the hold shows everything drawn while it was held.
    EXPECT_TRUE(ScreenShowsTarget(id));
}

TEST(BlendTableTest, RowsScaleTheirColumns)
{
    BuildBlendTable();
    const std::uint8_t* table = BlendTable();
    ASSERT_NE(table, nullptr);
    for (std::size_t i : {0u, 1u, 128u, 255u, 256u})
        for (std::size_t j : {0u, 1u, 127u, 255u})
            EXPECT_EQ(table[i * kBlendTableColumns + j], (256 - i) * j / 256) << i << "," << j;
    BuildBlendTable();
    // A second build keeps the first table, and the pointer stays the same.
    EXPECT_EQ(BlendTable(), table) << "built once";
}

TEST_F(DrawingTest, DisplayInfoAndCloseCallbacks)
{
    const DisplayInfoRecord display = DisplayInfo();
    DEVMODEA mode{};
    // The current display mode from the system is the reference for DisplayInfo.
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    EXPECT_EQ(display.m_iWidth, static_cast<int>(mode.dmPelsWidth));
    EXPECT_EQ(display.m_iHeight, static_cast<int>(mode.dmPelsHeight));
    EXPECT_EQ(display.m_iHeight2, display.m_iHeight);
    EXPECT_EQ(display.m_iIs16Bit, mode.dmBitsPerPel == 16 ? 1 : 0);

    int argument = 0;
    // A lambda without captures converts to the plain function pointer that CloseCallback takes.
    CloseCallback callback = [](void* a) { ++*static_cast<int*>(a); };
    // The final true is stored as m_bKeepOpen.
    ASSERT_EQ(SetCloseCallbackCurrent(Manager(), callback, &argument, true), 1);
    EXPECT_EQ(Object(1).m_pCloseCallback.load(), callback);
    EXPECT_EQ(Object(1).m_pCloseArgument.load(), &argument);
    EXPECT_TRUE(Object(1).m_bKeepOpen.load());
    // Null clears both the callback and the argument.
    ASSERT_EQ(SetCloseCallback(Manager(), 1, nullptr, nullptr), 1);
    EXPECT_EQ(Object(1).m_pCloseCallback.load(), nullptr);
}

TEST_F(DrawingTest, WorkersDrawAtOnceIntoTheirOwnWindows)
{
    const int second = Manager().CreateWindow(0, 10, 10, 200, 150, "Second", "");
    const int image = Manager().CreateImage(120, 80);
    ASSERT_NE(second, 0);
    ASSERT_NE(image, 0);
    // Both workers draw at the same time, each into an object no other thread uses, while the test
    // body waits on join.
    std::thread printer([&] {
        for (int i = 0; i < 200; ++i)
            Print(Manager(), 1, "{red}line{/} of {b}text{/}\n");
    });
    std::thread drawer([&] {
        for (int i = 0; i < 200; ++i)
        {
            // Rectangles of 20 × 20 start at x 0..99 and y 0..49, so their union lies within
            // 0..120 × 0..70, the area counted after the joins.
            DrawRectangle(Manager(), second, i % 100, i % 50, 20, 20, kGreen, -1);
            ShadowText(Manager(), image, 10, 10, "x");
        }
    });
    printer.join();
    drawer.join();
    EXPECT_GT(Count(second, RECT{0, 0, 120, 70}, kGreen), 100);
}

} // namespace
} // namespace toolkit
