// Fonts, text measurement and text output.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/detail/Font.h"
#include "platform/detail/Surface.h"

using namespace platform;

TEST(Fonts, FaceExistence)
{
    // Face names match without regard to case; an empty name and a null pointer both count as no
    // face.
    EXPECT_TRUE(FontFaceExists("Arial"));
    EXPECT_TRUE(FontFaceExists("arial"));
    EXPECT_TRUE(FontFaceExists("Courier New"));
    EXPECT_TRUE(FontFaceExists("Times New Roman"));
    EXPECT_FALSE(FontFaceExists("NoSuchFace"));
    EXPECT_FALSE(FontFaceExists(""));
    EXPECT_FALSE(FontFaceExists(nullptr));

    // The callback must be captureless to convert to the enumeration's function pointer, so it
    // counts through this static, reset before each run; returning 1 lets enumeration go on, so a
    // count of 1 means Arial is reported once.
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
    // A negative height asks for a character height, a positive one (18 for narrow) for the cell
    // height; narrow also asks for an average character width of 7.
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
    // Doubling the height should about double the width; the tolerance is an eighth of the larger
    // width, 7 pixels for a 56-pixel word.
    EXPECT_NEAR(s24.cx, 2 * s12.cx, s24.cx / 8); // hinting rounds each size on its own
    EXPECT_GT(measure(bold, "Hello").cx, s24.cx);
    EXPECT_EQ(measure(small, "").cx, 0);

    HGDIOBJ old = SelectObject(dc, narrow);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 18); // cell height as asked
    EXPECT_NEAR(tm.tmAveCharWidth, 7, 1);
    // Ascent and descent exactly fill the 18-pixel cell.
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
    // Red text on white with smoothed edges gives red-white blends, which keep green equal to blue
    // and red at least green; any other colour counts as other.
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
    // With DT_CALCRECT nothing is drawn: the rectangle is widened to the text and the height
    // returned, which must match GetTextExtentPoint32A for one line and double it for "a\nb".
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

// Text output turns 8-bit text into glyphs itself (a table per font) and keeps a Cairo
// context per surface; what it draws and measures must stay exactly what Cairo's own text
// calls give for the text's UTF-8 form on a fresh context: every pixel, every width.
class TextAsCairoDrawsIt : public ::testing::Test
{
protected:
    static constexpr int kWidth = 360, kHeight = 64;

    void SetUp() override
    {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        // A negative height makes the DIB top-down, so row 0 is the top row as in a Cairo image
        // surface; at 32 bits a row is exactly kWidth * 4 bytes in both, so the pictures compare
        // index by index.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
        ASSERT_NE(m_bitmap, nullptr);
        m_hOld = SelectObject(m_dc, m_bitmap);
        // In transparent mode only glyph pixels change, matching Cairo drawing onto white.
        SetBkMode(m_dc, TRANSPARENT);
    }
    void TearDown() override
    {
        SelectObject(m_dc, m_hOld);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }

    // Each draw starts from white, as CairoPicture does; this also wipes what the clipped call
    // drew.
    void ClearDc()
    {
        const RECT all{0, 0, kWidth, kHeight};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    // The font the DC draws with, resolved again from its logical font.
    std::shared_ptr<detail::FontData> FontOf(HFONT font)
    {
        LOGFONTA logFont{};
        // GetObjectA gives back the LOGFONTA the HFONT was made from; the GDI lock is held while
        // ResolveFont works on it.
        GetObjectA(font, sizeof logFont, &logFont);
        std::lock_guard lock(detail::GdiLock());
        return detail::ResolveFont(logFont);
    }

    // The text drawn by Cairo alone, top-left corner at (x, y), on white.
    std::vector<std::uint32_t> CairoPicture(detail::FontData& font, const std::string& text, int x, int y,
                                            COLORREF colour)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0xFFFFFFu);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, kWidth, kHeight, kWidth * 4);
        cairo_t* cr = cairo_create(surface);
        cairo_set_scaled_font(cr, font.scaled);
        cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0,
                             GetBValue(colour) / 255.0);
        // Cairo places text by its baseline while TextOut's y is the top of the cell, so the
        // baseline moves down by the ascent: drawn at y = 4 with an ascent of 15, it sits at 19.
        cairo_move_to(cr, x, y + font.metrics.tmAscent);
        // Cairo takes UTF-8, so the 8-bit text is converted first.
        const std::string utf8 = detail::Utf8FromAnsi(text.data(), text.size());
        cairo_show_text(cr, utf8.c_str());
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        return pixels;
    }

    // How many pixels of the DC's picture differ from the given one.
    int Differences(const std::vector<std::uint32_t>& expected)
    {
        // GdiFlush makes pending drawing reach the DIB bits before they are read; the top byte is
        // masked because only the colour is compared.
        GdiFlush();
        const auto* shown = static_cast<const std::uint32_t*>(m_pBits);
        int differ = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differ += (shown[i] & 0xFFFFFFu) != (expected[i] & 0xFFFFFFu) ? 1 : 0;
        return differ;
    }

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    void* m_pBits = nullptr;
};

TEST_F(TextAsCairoDrawsIt, EveryPixelAndWidth)
{
    struct FontCase
    {
        int height, width, weight, italic;
        const char* face;
    };
    const FontCase fonts[] = {{-16, 0, FW_NORMAL, 0, "Arial"},
                              {18, 7, FW_BOLD, 0, "Arial"},
                              {-30, 0, FW_NORMAL, 1, "Times New Roman"},
                              {-12, 0, FW_NORMAL, 0, "Courier New"}};
    std::vector<std::string> texts = {"Copying QuietVistas.scr to the folder", "W",
                                      "\x80\x85\x9F\xA0\xE9\xFF", std::string("nul\0inside", 10)};
    // Runs start at 1, 25, ..., 241, each of 24 bytes except the last, which stops after 15 at
    // 255; byte 0 is in none of the runs.
    for (int first = 1; first < 256; first += 24) // every byte, in short runs
    {
        std::string run;
        for (int c = first; c < std::min(first + 24, 256); ++c)
            run += static_cast<char>(c);
        texts.push_back(run);
    }
    for (const FontCase& f : fonts)
    {
        HFONT font =
            CreateFontA(f.height, f.width, 0, 0, f.weight, f.italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, f.face);
        HGDIOBJ oldFont = SelectObject(m_dc, font);
        std::shared_ptr<detail::FontData> data = FontOf(font);
        ASSERT_TRUE(data);
        for (const std::string& text : texts)
        {
            SCOPED_TRACE(std::string(f.face) + " " + std::to_string(f.height) + ": " + text);
            const int length = static_cast<int>(text.size());
            SIZE size{};
            ASSERT_TRUE(GetTextExtentPoint32A(m_dc, text.data(), length, &size));
            cairo_text_extents_t extents;
            const std::string utf8 = detail::Utf8FromAnsi(text.data(), text.size());
            cairo_scaled_font_text_extents(data->scaled, utf8.c_str(), &extents);
            // The DC's width must be Cairo's advance rounded to the nearest pixel, halves away
            // from zero: 41.5 becomes 42.
            EXPECT_EQ(size.cx, std::lround(extents.x_advance));

            // A clipped call first: its clip must not stay with the kept context.
            const RECT narrow{0, 0, 5, 5};
            ExtTextOutA(m_dc, 0, 0, ETO_CLIPPED, &narrow, text.data(), static_cast<UINT>(length), nullptr);
            // The second position starts 7 pixels left of the bitmap and 30 down, so glyphs may be
            // cut at the left edge, and for larger fonts at the bottom, in both pictures alike.
            for (const auto& [x, y, colour] :
                 {std::tuple{3, 4, RGB(200, 30, 90)}, std::tuple{-7, 30, RGB(0, 0, 0)}})
            {
                ClearDc();
                SetTextColor(m_dc, colour);
                ASSERT_TRUE(TextOutA(m_dc, x, y, text.data(), length));
                // The expected picture comes from a new Cairo context each time, so any state left
                // in the DC's kept context would show as differing pixels.
                EXPECT_EQ(Differences(CairoPicture(*data, text, x, y, colour)), 0) << "at " << x << "," << y;
            }
        }
        SelectObject(m_dc, oldFont);
        DeleteObject(font);
    }
}
