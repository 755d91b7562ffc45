// Fonts, text measurement and text output.

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"

using namespace platform;

TEST(Fonts, FaceExistence)
{
    EXPECT_TRUE(FontFaceExists("Arial"));
    EXPECT_TRUE(FontFaceExists("arial"));
    EXPECT_TRUE(FontFaceExists("Courier New"));
    EXPECT_TRUE(FontFaceExists("Times New Roman"));
    EXPECT_FALSE(FontFaceExists("NoSuchFace"));
    EXPECT_FALSE(FontFaceExists(""));
    EXPECT_FALSE(FontFaceExists(nullptr));

    static int found;
    found = 0;
    LOGFONTA lf{};
    std::strcpy(lf.lfFaceName, "Arial");
    EnumFontFamiliesExA(
        nullptr, &lf,
        [](const LOGFONTA* f, const TEXTMETRICA*, DWORD, LPARAM) -> int {
            found += std::strcmp(f->lfFaceName, "Arial") == 0;
            return 1;
        },
        0, 0);
    EXPECT_EQ(found, 1);
    std::strcpy(lf.lfFaceName, "NoSuchFace");
    found = 0;
    EnumFontFamiliesExA(
        nullptr, &lf,
        [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM) -> int {
            ++found;
            return 1;
        },
        0, 0);
    EXPECT_EQ(found, 0);
}

TEST(Fonts, MeasurementFollowsTheLogicalFont)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT small = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT big = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT bold = CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT narrow = CreateFontA(18, 7, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    auto measure = [&](HFONT f, const char* text) {
        HGDIOBJ old = SelectObject(dc, f);
        SIZE s{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s));
        SelectObject(dc, old);
        return s;
    };
    SIZE s12 = measure(small, "Hello");
    SIZE s24 = measure(big, "Hello");
    EXPECT_GT(s12.cx, 0);
    EXPECT_GT(s12.cy, 0);
    EXPECT_NEAR(s24.cx, 2 * s12.cx, s24.cx / 8); // hinting rounds each size on its own
    EXPECT_GT(measure(bold, "Hello").cx, s24.cx);
    EXPECT_EQ(measure(small, "").cx, 0);

    HGDIOBJ old = SelectObject(dc, narrow);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 18); // cell height as asked
    EXPECT_NEAR(tm.tmAveCharWidth, 7, 1);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    char face[LF_FACESIZE];
    GetTextFaceA(dc, sizeof face, face);
    EXPECT_STREQ(face, "Arial");
    SelectObject(dc, old);
    for (HFONT f : {small, big, bold, narrow})
        EXPECT_TRUE(DeleteObject(f));
    DeleteDC(dc);
}

TEST(Fonts, TextIsDrawnInTheTextColourAndDrawTextMeasures)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(dc, 100, 40);
    HGDIOBJ ob = SelectObject(dc, b);
    RECT all{0, 0, 100, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ of = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(dc, 2, 2, "WWW", 3));
    int red = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
        {
            COLORREF c = GetPixel(dc, x, y);
            if (c == RGB(255, 0, 0))
                ++red;
            else if (c != 0xFFFFFF && (GetGValue(c) != GetBValue(c) || GetRValue(c) < GetGValue(c)))
                ++other; // neither white, red, nor a blend of the two
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0);

    RECT calc{0, 0, 0, 0};
    int h = DrawTextA(dc, "Hello", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    SIZE s;
    GetTextExtentPoint32A(dc, "Hello", 5, &s);
    EXPECT_EQ(calc.right, s.cx);
    EXPECT_EQ(h, s.cy);
    RECT two{0, 0, 0, 0};
    EXPECT_EQ(DrawTextA(dc, "a\nb", -1, &two, DT_CALCRECT), 2 * s.cy);
    // "&" marks a mnemonic and is not shown.
    RECT amp{0, 0, 0, 0};
    DrawTextA(dc, "&Hello", -1, &amp, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(amp.right, s.cx);
    // Windows-1252 text with its upper half.
    SIZE euro;
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "\x80\xE9", 2, &euro));
    EXPECT_GT(euro.cx, 0);
    SelectObject(dc, of);
    SelectObject(dc, ob);
    DeleteObject(font);
    DeleteObject(b);
    DeleteDC(dc);
}
