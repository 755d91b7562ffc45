// Device contexts on a small bitmap: each primitive checked pixel by pixel.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PlatformTestSupport.h"

using namespace platform;

namespace {

// Fixture: each test gets its own memory DC holding a 20 x 20 bitmap painted white, so any pixel a
// test did not draw reads back as kWhite.
class Canvas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(nullptr, 20, 20);
        // SelectObject returns the bitmap the DC held before; TearDown puts it back so that the
        // test bitmap is no longer selected when it is deleted.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 20, 20};
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // The white fill is the baseline every test compares against; without it untouched pixels
        // would hold whatever the new bitmap started with.
        FillRect(dc, &all, white);
    }
    void TearDown() override
    {
        // Restoring the old bitmap first matters: LineToLeavesOutTheEndPointAndMovesThePen expects
        // DeleteObject to fail on an object still selected into a DC.
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(bitmap));
        EXPECT_TRUE(DeleteDC(dc));
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

} // namespace

// FillRect paints the left and top edges but not the right and bottom ones: {2, 3, 5, 7} covers x
// 2..4 and y 3..6, so (5, 6) and (4, 7) stay white.
TEST_F(Canvas, FillRectCoversExactlyItsRectangle)
{
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{2, 3, 5, 7};
    EXPECT_TRUE(FillRect(dc, &r, red));
    EXPECT_EQ(GetPixel(dc, 2, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 4, 6), kRed);
    EXPECT_EQ(GetPixel(dc, 5, 6), kWhite);
    EXPECT_EQ(GetPixel(dc, 4, 7), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 3), kWhite);
    // A system colour brush: (COLOR_x + 1).
    RECT s{10, 10, 11, 11};
    FillRect(dc, &s, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
    // The brush value is a colour index plus one rather than a created brush, and the pixel comes
    // out in that system colour.
    EXPECT_EQ(GetPixel(dc, 10, 10), GetSysColor(COLOR_BTNFACE));
    // (25, 25) lies outside the 20 x 20 bitmap, so GetPixel answers CLR_INVALID instead of a
    // colour.
    EXPECT_EQ(GetPixel(dc, 25, 25), CLR_INVALID);
    DeleteObject(red);
}

// LineTo draws from the current position up to but not including its end point, then leaves the
// current position at that end point.
TEST_F(Canvas, LineToLeavesOutTheEndPointAndMovesThePen)
{
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 1, 1, nullptr);
    // Only x 1..5 on row 1 are painted; (6, 1) is the excluded end point.
    LineTo(dc, 6, 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), kBlue);
    EXPECT_EQ(GetPixel(dc, 5, 1), kBlue);
    EXPECT_EQ(GetPixel(dc, 6, 1), kWhite);
    LineTo(dc, 6, 6); // continues from (6, 1)
    // The second line starts at (6, 1), so the pixel the first line left out is now drawn.
    EXPECT_EQ(GetPixel(dc, 6, 1), kBlue);
    EXPECT_EQ(GetPixel(dc, 6, 5), kBlue);
    EXPECT_EQ(GetPixel(dc, 6, 6), kWhite);
    MoveToEx(dc, 0, 10, nullptr);
    // From (0, 10) to (5, 15) each step moves one in x and one in y, so (2, 12) lies on the line.
    LineTo(dc, 5, 15); // diagonal
    EXPECT_EQ(GetPixel(dc, 2, 12), kBlue);
    POINT at;
    GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 15);
    // A pen selected into a DC cannot be deleted; once oldPen is back in the DC the same call
    // succeeds.
    EXPECT_FALSE(DeleteObject(pen)); // still selected
    SelectObject(dc, oldPen);
    EXPECT_TRUE(DeleteObject(pen));
}

// Rectangle outlines with the pen and fills with the brush; like FillRect it leaves out the right
// and bottom edges, so (2, 2, 8, 6) outlines x 2 and 7 and y 2 and 5.
TEST_F(Canvas, RectangleHasAnOutlineAndAFilledInside)
{
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ p = SelectObject(dc, pen);
    HGDIOBJ b = SelectObject(dc, brush);
    Rectangle(dc, 2, 2, 8, 6);
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlue);
    EXPECT_EQ(GetPixel(dc, 7, 5), kBlue);
    EXPECT_EQ(GetPixel(dc, 8, 5), kWhite);
    EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 6, 4), kRed);
    // With NULL_BRUSH only the outline is drawn and the white inside shows through.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 10, 10, 15, 15);
    EXPECT_EQ(GetPixel(dc, 10, 10), kBlue);
    EXPECT_EQ(GetPixel(dc, 12, 12), kWhite); // hollow
    // Both stock objects go back before the pen and brush are deleted, since deletion fails while
    // they are selected.
    SelectObject(dc, p);
    SelectObject(dc, b);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(Canvas, GradientEndsOnItsTwoColours)
{
    // TRIVERTEX channels are 16-bit; 0xFF00 reads back as 255 in the 8-bit pixel. The two vertices
    // span x 0..19 and y 0..9.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {20, 10, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    // Vertical mode blends from the first vertex colour at row 0 to the second at row 9; the
    // middle row holds some of each, and row 10 lies outside the rectangle.
    ASSERT_TRUE(GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(GetPixel(dc, 5, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 5, 9), kBlue);
    COLORREF middle = GetPixel(dc, 5, 5);
    EXPECT_GT(GetRValue(middle), 0);
    EXPECT_GT(GetBValue(middle), 0);
    EXPECT_EQ(GetPixel(dc, 5, 10), kWhite);
    // Horizontal mode paints over the vertical gradient, red at column 0 and blue at column 19.
    ASSERT_TRUE(GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(GetPixel(dc, 0, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 19, 3), kBlue);
    GRADIENT_RECT bad{0, 5};
    // Vertex index 5 is past the two vertices passed, so the call fails.
    EXPECT_FALSE(GradientFill(dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
}

TEST_F(Canvas, BitBltAndStretchBltCopyPixels)
{
    // The 2 x 2 source holds red on one diagonal and blue on the other.
    HDC src = CreateCompatibleDC(dc);
    HBITMAP sb = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ so = SelectObject(src, sb);
    SetPixel(src, 0, 0, kRed);
    SetPixel(src, 1, 0, kBlue);
    SetPixel(src, 0, 1, kBlue);
    SetPixel(src, 1, 1, kRed);
    // BitBlt copies one to one: source (0, 0) lands at (3, 3), source (1, 0) at (4, 3).
    ASSERT_TRUE(BitBlt(dc, 3, 3, 2, 2, src, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 4, 3), kBlue);
    EXPECT_EQ(GetPixel(dc, 4, 4), kRed);
    // Stretching 2 x 2 to 8 x 8 turns each source pixel into a 4 x 4 block: x 10..13 come from
    // source column 0 and x 14..17 from column 1, hence red at (13, 13) and (17, 17), blue at (14,
    // 10) and (10, 14).
    ASSERT_TRUE(StretchBlt(dc, 10, 10, 8, 8, src, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 10, 10), kRed);
    EXPECT_EQ(GetPixel(dc, 13, 13), kRed);
    EXPECT_EQ(GetPixel(dc, 14, 10), kBlue);
    EXPECT_EQ(GetPixel(dc, 17, 17), kRed);
    EXPECT_EQ(GetPixel(dc, 10, 14), kBlue);
    // A copy within one bitmap that overlaps itself.
    BitBlt(dc, 4, 3, 2, 2, dc, 3, 3, SRCCOPY);
    // The block at (3, 3) shifted one to the right: (4, 3) gets the old red of (3, 3) and (5, 3)
    // the old blue of (4, 3), which holds only if the source is read before it is overwritten.
    EXPECT_EQ(GetPixel(dc, 4, 3), kRed);
    EXPECT_EQ(GetPixel(dc, 5, 3), kBlue);
    SelectObject(src, so);
    DeleteObject(sb);
    DeleteDC(src);
}

TEST_F(Canvas, AlphaBlendMixesByTheConstantAndThePixelAlpha)
{
    HDC src = CreateCompatibleDC(dc);
    HBITMAP sb = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ so = SelectObject(src, sb);
    SetPixel(src, 0, 0, RGB(0, 0, 0));
    // Constant alpha 128 with no per-pixel alpha: black over white gives about 255 * (255 - 128) /
    // 255 = 127 in each channel.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    // The single source pixel is stretched over x 0..3 and y 0..3, so (2, 2) is blended and (4, 4)
    // is not.
    ASSERT_TRUE(AlphaBlend(dc, 0, 0, 4, 4, src, 0, 0, 1, 1, half));
    COLORREF mixed = GetPixel(dc, 2, 2);
    EXPECT_NEAR(GetRValue(mixed), 127, 2);
    EXPECT_EQ(GetPixel(dc, 4, 4), kWhite);
    SelectObject(src, so);
    DeleteObject(sb);

    // Per-pixel alpha from a DIB section (premultiplied, as the host wants).
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    // A negative height makes the rows top-down; with one row, px[0] and px[1] are its left and
    // right pixels.
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    auto* px = static_cast<uint32_t*>(bits);
    // In a 32-bit pixel the top byte is alpha and the low byte blue.
    px[0] = 0xFF0000FF; // opaque blue
    px[1] = 0x00000000; // fully transparent
    so = SelectObject(src, dib);
    // AC_SRC_ALPHA uses each pixel's own alpha; constant 255 leaves it unscaled, so the opaque
    // pixel replaces white and the transparent one leaves it.
    BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dc, 10, 0, 2, 1, src, 0, 0, 2, 1, perPixel));
    EXPECT_EQ(GetPixel(dc, 10, 0), kBlue);
    EXPECT_EQ(GetPixel(dc, 11, 0), kWhite);
    SelectObject(src, so);
    DeleteObject(dib);
    DeleteDC(src);
    info.bmiHeader.biHeight = 1; // bottom-up rows cannot be shared
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST_F(Canvas, ClippingAndDibCopies)
{
    // The clip becomes x 5..9, y 5..9, one rectangle.
    EXPECT_EQ(IntersectClipRect(dc, 5, 5, 10, 10), SIMPLEREGION);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 20, 20};
    // Drawing is confined to the clip, so only the 5 x 5 square turns red.
    FillRect(dc, &all, red);
    // Removing the clip leaves the DC unconfined for the later DIB copy.
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 4, 4), kWhite);
    EXPECT_EQ(GetPixel(dc, 5, 5), kRed);
    // (10, 10) is just past the clip's exclusive right and bottom edges.
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);
    DeleteObject(red);

    // 24-bit bottom-up rows, padded to 4 bytes, as a decoded picture is.
    const unsigned char rows[2][8] = {
        {0, 0, 255, 255, 0, 0, 0, 0},     // bottom row: red, blue
        {0, 255, 0, 255, 255, 255, 0, 0}, // top row: green, white
    };
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Each 2-pixel, 24-bit row is 6 bytes padded to 8; the call returns the number of rows set,
    // and rows[0], stored first, ends up at y = 1.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 1), kRed);
    EXPECT_EQ(GetPixel(dc, 1, 1), kBlue);
}

TEST_F(Canvas, EllipseStaysInsideItsBox)
{
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ b = SelectObject(dc, red);
    HGDIOBJ p = SelectObject(dc, GetStockObject(NULL_PEN));
    // With NULL_PEN only the brush fills; the box spans x and y 2..17 around the centre (10, 10).
    Ellipse(dc, 2, 2, 18, 18);
    EXPECT_EQ(GetPixel(dc, 10, 10), kRed);
    EXPECT_EQ(GetPixel(dc, 2, 2), kWhite); // the corner is outside the ellipse
    EXPECT_EQ(GetPixel(dc, 19, 10), kWhite);
    SelectObject(dc, b);
    SelectObject(dc, p);
    DeleteObject(red);
}

TEST(Gdi, BadHandlesFailWithoutHarm)
{
    // A value never returned by any create call; each call on it must fail rather than touch
    // memory.
    HDC bogus = reinterpret_cast<HDC>(0x1234);
    RECT r{0, 0, 5, 5};
    EXPECT_FALSE(FillRect(bogus, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_FALSE(LineTo(bogus, 1, 1));
    EXPECT_EQ(GetPixel(bogus, 0, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x77)));
    // DeleteObject on a stock object reports success.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))); // stock objects stay
    // Zero width is refused.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
    // 2^20 by 2^20 is 2^40 pixels, which is refused instead of allocated.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 1 << 20, 1 << 20), nullptr);
}

namespace {
// A .bmp file of 2 x 2 pixels, 24 bits, bottom-up: the bottom row blue and
// red, the top row white and green.
std::string SmallBmp()
{
    std::string f;
    // Each helper appends the raw bytes of an integer to the file being built.
    auto u16 = [&](uint16_t v) { f.append(reinterpret_cast<const char*>(&v), 2); };
    auto u32 = [&](uint32_t v) { f.append(reinterpret_cast<const char*>(&v), 4); };
    f += "BM";
    // File size 70: 14-byte file header, 40-byte info header and 16 bytes of rows.
    u32(14 + 40 + 16);
    u32(0);
    // Pixel data starts at offset 54, right after both headers; the info header size 40 follows.
    u32(14 + 40);
    u32(40);
    u32(2);
    // Width 2 and a positive height 2, which makes the rows bottom-up.
    u32(2);
    u16(1);
    // One plane, 24 bits per pixel; then no compression and 16 bytes of image: two rows of 6 bytes
    // each padded to 8.
    u16(24);
    u32(0);
    u32(16);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    const unsigned char rows[16] = {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0};
    f.append(reinterpret_cast<const char*>(rows), 16);
    return f;
}

HBITMAP LoadFrom(const std::string& bytes)
{
    // Every call writes the same path and removes it after loading, so each load is done before
    // the next file is written.
    std::string path = std::string(QV_BINARY_DIR) + "/platform_bmp_test.bmp";
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    HBITMAP b = LoadBitmapFromFileA(path.c_str());
    // The file is removed whether or not it decoded.
    std::remove(path.c_str());
    return b;
}
} // namespace

TEST(Bitmaps, LoadFromFileAndRefuseMalformedFiles)
{
    std::string good = SmallBmp();
    HBITMAP b = LoadFrom(good);
    ASSERT_TRUE(b);
    BITMAP info{};
    // GetObjectA returns the number of bytes it wrote, the whole BITMAP.
    ASSERT_EQ(GetObjectA(b, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)); // the top row is stored last
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);

    // Malformed files: each answers null and nothing is read out of bounds.
    std::string truncated = good.substr(0, good.size() - 5);
    // Byte 10 is the low byte of the pixel-data offset; 0x7F moves the offset to 127, past the end
    // of the 70-byte file.
    std::string farOffset = good;
    farOffset[10] = '\x7F';
    // Bytes 18..21 are the width, set here to 0x7FFFFFFF.
    std::string hugeWidth = good;
    hugeWidth[18] = '\xFF';
    hugeWidth[19] = '\xFF';
    hugeWidth[20] = '\xFF';
    hugeWidth[21] = '\x7F';
    std::string eightBit = good;
    // Byte 28 is the low byte of the bit count: 8 instead of 24.
    eightBit[28] = 8;
    // Replaces the "BM" signature; the header alone follows as the last case.
    std::string notBmp = "PK" + good.substr(2);
    for (const std::string& bad : {truncated, farOffset, hugeWidth, eightBit, notBmp, std::string("BM")})
        EXPECT_EQ(LoadFrom(bad), nullptr);
    // A path that does not exist also answers null.
    EXPECT_EQ(LoadBitmapFromFileA("/nonexistent/file.bmp"), nullptr);
}
