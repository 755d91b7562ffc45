/*
 * Checks that markup text becomes the expected drawn bytes and pixels. TranslateTest runs
 * TranslateMarkup into a 1001-byte buffer, with the standard colours and two named fonts, and
 * compares the result with sequences built by the small helpers. MarkupRenderTest prints through
 * the drawing fixture onto window 1 and onto images, then checks colours by pixel count, the pen
 * position, scrolling at the bottom edge, and that the window's font and colour come back after
 * printing.
 */
#include "DrawingFixture.h"

#include "toolkit/controls/ColourList.h"
#include "toolkit/controls/FontList.h"
#include "toolkit/windows/Markup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace toolkit {
namespace {

using namespace platform;

// Control sequences as the translator writes them.
std::string Fg(int r, int g, int b)
{
    // A colour switch is five bytes: the marker, the code 0x01, then red, green and blue. That
    // size is what the limit test's 100 * 5 counts.
    return std::string{kMarkupMarker, 0x01, static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}
std::string Lbg(int r, int g, int b)
{
    return std::string{kMarkupMarker, 0x02, static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}
// Style and end sequences are two bytes each, so a {r}{/} pair translates to 5 + 2 = 7 bytes.
const std::string kItalic{kMarkupMarker, 0x04};
const std::string kBold{kMarkupMarker, 0x05};
const std::string kEnd{kMarkupMarker, 0x08};
std::string FontAt(int position)
{
    // A font sequence is six bytes: the code 0x07, three zero bytes and the font's position in the
    // list. The initializer list keeps those zero bytes in the string.
    return std::string{kMarkupMarker, 0x07, 0, 0, 0, static_cast<char>(position)};
}

class TranslateTest : public ::testing::Test
{
protected:
    TranslateTest()
    {
        // DEFAULTFONT takes position 0 and TITLE position 1, the numbers FontAt expects.
        DefineStandardColours(m_colours);
        for (const char* name : {"DEFAULTFONT", "TITLE"})
        {
            auto entry = std::make_unique<FontListEntry>();
            entry->m_sName = name;
            m_fonts.Append(std::move(entry));
        }
    }

    MarkupDescriptor Translate(const std::string& source)
    {
        return TranslateMarkup(source.c_str(), m_buffer.data(), m_buffer.size(), m_colours, m_fonts);
    }
    static std::string Drawn(const MarkupDescriptor& markup)
    {
        // Built from pointer and length, so zero bytes inside the sequences are kept in the
        // comparison.
        return {markup.m_pDraw, markup.m_iDrawLength};
    }

    ColourList m_colours;
    FontList m_fonts;
    // Of the 1001 bytes, up to 1000 hold drawn bytes and the one after them holds the terminating
    // zero checked below.
    std::array<char, 1001> m_buffer{};
};

TEST_F(TranslateTest, TagsBecomeControlSequences)
{
    const struct
    {
        std::string m_sSource;
        std::string m_sDrawn;
        // Counts visible characters only, so "abc{{def" gives 7 because "{{" prints one brace, and
        // control sequences count nothing.
        std::size_t m_iVisible;
    } cases[] = {
        {"abc{{def", "abc{def", 7},
        {"{{}", "{}", 2},
        {"{red}X{/}Y", Fg(255, 0, 0) + "X" + kEnd + "Y", 2},
        {"{b}X", Fg(0, 0, 255) + "X", 1}, // blue, not bold
        {"{fg=green}X", Fg(0, 255, 0) + "X", 1},
        {"{FG = Green}X", Fg(0, 255, 0) + "X", 1},
        {"{fgcolor=red}X", Fg(255, 0, 0) + "X", 1},
        {"{LightBlue}X", Fg(128, 128, 255) + "X", 1},
        {"{lbg=yellow}X{\\}", Lbg(255, 255, 0) + "X" + kEnd, 1},
        {"{italics}{BOLD}X", kItalic + kBold + "X", 1},
        {"{title}T{defaultfont}D", FontAt(1) + "T" + FontAt(0) + "D", 2},
        // Dropped tags: unknown, empty, too long, a colour that is not in the list.
        {"{fg=nosuchcolour}X", "X", 1},
        {"a{}b{nosuchtag}c", "abc", 3},
        {"{" + std::string(200, 'q') + "}X", "X", 1},
        {"{" + std::string(199, 'q') + "}X", "X", 1},
        // The translation ends at a tag without "=" or without a closing brace.
        {"{fg}X", "{fg}X", 5},
        {"{{a{red", "{{a{red", 7},
        {"{red}A{fg}B", Fg(255, 0, 0) + "A", 1},
        {"{red}A{green", Fg(255, 0, 0) + "A", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_sSource);
        const MarkupDescriptor markup = Translate(c.m_sSource);
        EXPECT_EQ(Drawn(markup), c.m_sDrawn);
        EXPECT_EQ(markup.m_iVisible, c.m_iVisible);
        // The source length is always the whole source, even where the translation stopped early.
        EXPECT_EQ(markup.m_iSourceLength, c.m_sSource.size());
    }
}

TEST_F(TranslateTest, SourcesOfAThousandBytesAreDrawnRaw)
{
    const std::string under = "{red}" + std::string(994, 'x');
    ASSERT_EQ(under.size(), 999u);
    // A 999-byte source is translated into the buffer, but a 1000-byte one is drawn from the
    // source itself, all 1000 bytes of it.
    EXPECT_EQ(Translate(under).m_pDraw, m_buffer.data());
    const std::string at = "{red}" + std::string(995, 'x');
    const MarkupDescriptor raw = Translate(at);
    EXPECT_EQ(raw.m_pDraw, at.c_str());
    EXPECT_EQ(raw.m_iDrawLength, 1000u);
}

TEST_F(TranslateTest, TranslationsEndCleanlyAtTheirLimits)
{
    // 333 colour switches: the 101st would be one too many in force.
    std::string switches;
    for (int i = 0; i < 333; ++i)
        switches += "{r}";
    // Only 100 switches are kept, 100 * 5 = 500 bytes; "{r}" is a known colour here.
    MarkupDescriptor markup = Translate(switches);
    EXPECT_EQ(markup.m_iDrawLength, 100u * 5);

    // Switches that are undone at once never pile up, but the buffer fills: the
    // translation stops before the sequence that would not fit.
    std::string pairs;
    for (int i = 0; i < 160; ++i)
        pairs += "{r}{/}";
    ASSERT_LT(pairs.size(), 1000u);
    // Filling with 0x7F first shows that the zero after the drawn bytes was written by the
    // translation and not left over.
    m_buffer.fill('\x7f');
    markup = Translate(pairs);
    // 142 pairs (994 bytes) and one more switch (999) fit; its END would not.
    EXPECT_EQ(markup.m_iDrawLength, 142u * 7 + 5);
    // 994 + 5 = 999, so the terminating zero lands in the buffer's last byte.
    EXPECT_EQ(m_buffer[markup.m_iDrawLength], '\0');
}

class MarkupRenderTest : public testing::DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        // Window 1 starts cleared to black, so any text pixels counted afterwards come from the
        // print.
        ASSERT_EQ(ClientSize(Manager(), 1, &m_iWidth, &m_iHeight), 1);
        ASSERT_EQ(Clear(Manager(), 1, 0x000000, -1), 1);
    }
    int Width(const char* text)
    {
        SIZE size{};
        // Measures with window 1's drawing target, so the width follows whatever font that target
        // holds.
        GetTextExtentPoint32A(Object(1).m_hDrawingTarget.load(), text, static_cast<int>(strlen(text)), &size);
        return size.cx;
    }
    int m_iWidth = 0, m_iHeight = 0;
};

TEST_F(MarkupRenderTest, ColoursSwitchAndEndUndoes)
{
    ASSERT_EQ(Print(Manager(), 1, "{red}MMMM{/}MMMM{b}MMMM"), 1);
    const int w = Width("MMMM");
    const int lh = Object(1).m_iLineHeight;
    // Counts use the window system's byte order, where red is 0x0000FF and blue 0xFF0000. Each
    // four-letter block is w wide and must hold more than 20 pixels of its colour.
    EXPECT_GT(Count(1, RECT{0, 0, w, lh}, 0x0000FF), 20);
    EXPECT_EQ(Count(1, RECT{0, 0, w, lh}, 0xFFFFFF), 0);
    EXPECT_GT(Count(1, RECT{w, 0, 2 * w, lh}, 0xFFFFFF), 20);
    EXPECT_EQ(Count(1, RECT{w, 0, 2 * w, lh}, 0x0000FF), 0);
    EXPECT_GT(Count(1, RECT{2 * w, 0, 3 * w, lh}, 0xFF0000), 20) << "{b} is blue";
    EXPECT_EQ(Object(1).m_iPenX, 3 * w);
    EXPECT_EQ(GetTextColor(Object(1).m_hDrawingTarget.load()), 0xFFFFFFu) << "the window's colour is back";
    SavePng(1, "markup_colours");
}

TEST_F(MarkupRenderTest, DrawsWhatItsReferenceDraws)
{
    // Each markup line against the same text drawn with plain calls, pixel for pixel.
    FontListEntry& defaults = *Manager().System().Fonts().First();
    const struct
    {
        const char* m_sMarkup;
        const char* m_sPlain;
        // Text with no style tag is drawn in the first font's bold face, and {defaultfont}
        // switches to its regular face.
        HFONT m_hFont;
    } cases[] = {
        {"abc{{def", "abc{def", defaults.m_hBold},
        {"{{}", "{}", defaults.m_hBold},
        {"{nosuchtag}Tag", "Tag", defaults.m_hBold},
        {"{italic}Slanted", "Slanted", defaults.m_hItalic},
        {"{italic}{bold}Both{/}{/}", "Both", defaults.m_hBoldItalic},
        {"{bold}Heavy", "Heavy", defaults.m_hBold},
        {"{defaultfont}Plain", "Plain", defaults.m_hRegular},
    };
    const int image = Manager().CreateImage(300, 40);
    const int reference = Manager().CreateImage(300, 40);
    ASSERT_NE(reference, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_sMarkup);
        Clear(Manager(), image, 0x000000, -1);
        Clear(Manager(), reference, 0x000000, -1);
        ASSERT_EQ(Print(Manager(), image, c.m_sMarkup, true), 1);
        HDC dc = Object(reference).m_hDrawingTarget.load();
        // The reference draws the plain text at 0,0 straight onto the image's target in the
        // expected font, then restores the old font.
        HGDIOBJ old = SelectObject(dc, c.m_hFont);
        TextOutA(dc, 0, 0, c.m_sPlain, static_cast<int>(strlen(c.m_sPlain)));
        SelectObject(dc, old);
        EXPECT_EQ(Picture(image), Picture(reference));
    }
}

TEST_F(MarkupRenderTest, EndAfterLineBackgroundUndoesTheSwitchBelowIt)
{
    ASSERT_EQ(Print(Manager(), 1, "{fg=red}A{lbg=yellow}B{/}CCCC"), 1);
    const int lh = Object(1).m_iLineHeight;
    // The band reaches the right edge, in yellow.
    EXPECT_EQ(Pixel(1, m_iWidth - 3, lh / 2), 0x00FFFFu);
    // The END took back the red: "CCCC" is white on yellow.
    const int c = Width("AB");
    EXPECT_GT(Count(1, RECT{c, 0, c + Width("CCCC"), lh}, 0xFFFFFF), 10);
    EXPECT_EQ(Count(1, RECT{c, 0, c + Width("CCCC"), lh}, 0x0000FF), 0);
    SavePng(1, "markup_line_background");
}

TEST_F(MarkupRenderTest, BottomEdgeScrollsByExactlyTheOverflow)
{
    const int lh = Object(1).m_iLineHeight;
    // A blue bar 30 pixels wide and 3 high at y 50 gives 90 pixels to follow as the picture
    // scrolls.
    ASSERT_EQ(DrawRectangle(Manager(), 1, 0, 50, 30, 3, 0x0000FF, -1), 1);
    constexpr int kOverflow = 7;
    // The pen is placed 7 pixels lower than a full line can fit, so printing must scroll up by
    // exactly 7 and leave the pen on the last full line.
    ASSERT_EQ(SetPenPosition(Manager(), 1, 0, m_iHeight - lh + kOverflow), 1);
    ASSERT_EQ(Print(Manager(), 1, "x"), 1);
    EXPECT_EQ(Object(1).m_iPenY, m_iHeight - lh);
    EXPECT_EQ(Count(1, RECT{0, 50 - kOverflow, 30, 53 - kOverflow}, 0x0000FF), 90) << "moved up by 7";
    EXPECT_EQ(Count(1, RECT{0, 53 - kOverflow, 30, 53}, 0x0000FF), 0);
    // The new strip is background apart from the "x".
    const int x = Width("x");
    // Every pixel of the bottom strip to the right of the "x" is black, (width - x) * line height
    // of them.
    EXPECT_EQ(Count(1, RECT{x, m_iHeight - lh, m_iWidth, m_iHeight}, 0x000000), (m_iWidth - x) * lh);
    // A newline moves the pen down a line and back to the left.
    ASSERT_EQ(Print(Manager(), 1, "\ny"), 1);
    EXPECT_EQ(Object(1).m_iPenY, m_iHeight - lh);
    EXPECT_EQ(Object(1).m_iPenX, Width("y"));
    SavePng(1, "markup_scroll");
}

TEST_F(MarkupRenderTest, PrintAnswersZeroForBadIds)
{
    const int image = Manager().CreateImage(20, 20);
    EXPECT_EQ(Print(Manager(), 999, "x"), 0);
    EXPECT_EQ(Print(Manager(), image, "x"), 0) << "an image needs the image flag";
    EXPECT_EQ(Print(Manager(), 1, "x", true), 0) << "a window is not an image";
    EXPECT_EQ(Print(Manager(), image, "x", true), 1);
    // PrintCurrent prints to the current drawing target and needs no id.
    EXPECT_EQ(PrintCurrent(Manager(), "x"), 1);
}

TEST_F(MarkupRenderTest, TheStyleStackNeverOverflows)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "{italic}";
    text += "X";
    EXPECT_EQ(Print(Manager(), 1, text.c_str()), 1);
    // Three hundred nested italics still print and leave the window's font as the first font's
    // bold face.
    EXPECT_EQ(Object(1).m_hFont, Manager().System().Fonts().First()->m_hBold) << "the window's font is back";
}

} // namespace
} // namespace toolkit
