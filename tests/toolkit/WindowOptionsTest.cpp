/*
 * Checks WindowOptions::Parse, which turns a free-form option text into a border style, flags and
 * transparency values. Words match without regard to case ("HIDE", "Depressed", "TRANSPARENT") and
 * some have synonyms. A null text parses like an empty one. The tables pin down which border word
 * wins when several appear, and how the transparency numbers are read.
 */
#include "toolkit/windows/WindowOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit {
namespace {

struct BorderCase
{
    const char* m_sOptions;
    BorderStyle m_iStyle;
};

TEST(WindowOptions, BorderStyleTable)
{
    // With several border words, the order of the checks decides, not the order of the words:
    // noborder beats everything, and sunken beats border and raised.
    const BorderCase cases[] = {
        {"", BorderStyle::Border},
        {nullptr, BorderStyle::Border},
        {"border", BorderStyle::Border},
        {"raised", BorderStyle::Raised},
        {"recessed", BorderStyle::Recessed},
        {"Depressed", BorderStyle::Recessed},
        {"sunken", BorderStyle::Sunken},
        {"border sunken", BorderStyle::Sunken},
        {"sunken border", BorderStyle::Sunken}, // order of the tests, not of the text
        {"noborder", BorderStyle::None},
        {"noborder raised", BorderStyle::None},
        {"raised sunken", BorderStyle::Sunken},
    };
    for (const BorderCase& c : cases)
        EXPECT_EQ(WindowOptions::Parse(c.m_sOptions).m_iBorderStyle, c.m_iStyle)
            << (c.m_sOptions ? c.m_sOptions : "(null)");
}

TEST(WindowOptions, Flags)
{
    EXPECT_TRUE(WindowOptions::Parse("hidden").m_bHidden);
    EXPECT_TRUE(WindowOptions::Parse("HIDE").m_bHidden);
    EXPECT_FALSE(WindowOptions::Parse("child").m_bHidden);
    EXPECT_TRUE(WindowOptions::Parse("child").m_bChild);
    EXPECT_TRUE(WindowOptions::Parse("usedefaultcolors").m_bUseDefaultColours);
    EXPECT_TRUE(WindowOptions::Parse("DefaultColors").m_bUseDefaultColours);
    EXPECT_TRUE(WindowOptions::Parse("usedefaultfont").m_bUseDefaultFont);
    EXPECT_TRUE(WindowOptions::Parse("defaultfont").m_bUseDefaultFont);

    const WindowOptions sizing = WindowOptions::Parse("nosizing");
    EXPECT_TRUE(sizing.m_bNoSizing);
    EXPECT_FALSE(sizing.m_bNoSysMenu);
    EXPECT_FALSE(sizing.m_bNoCaption);

    // Commas separate words as spaces do; "notitle" clears m_bTitleBar, which is on by default, as
    // the null case shows.
    const WindowOptions all =
        WindowOptions::Parse("nosysmenu,nocaption,noclose,notitle,noscrollbar,textonly,asdialog,initial");
    EXPECT_TRUE(all.m_bNoSysMenu);
    EXPECT_TRUE(all.m_bNoCaption);
    EXPECT_TRUE(all.m_bNoClose);
    EXPECT_FALSE(all.m_bTitleBar);
    EXPECT_TRUE(all.m_bNoScrollBar);
    EXPECT_TRUE(all.m_bTextOnly);
    EXPECT_TRUE(all.m_bAsDialog);
    EXPECT_TRUE(all.m_bInitial);

    const WindowOptions none = WindowOptions::Parse(nullptr);
    EXPECT_TRUE(none.m_bTitleBar);
    EXPECT_FALSE(none.m_bChild || none.m_bHidden || none.m_bTextOnly || none.m_bTransparent);
}

struct TransparencyCase
{
    const char* m_sOptions;
    bool m_bTransparent;
    int m_iA;
    int m_iB;
};

TEST(WindowOptions, TransparencyTable)
{
    // "transparent" takes up to two numbers after "=", split by "/" or "\" with spaces allowed. A
    // missing or non-numeric first value gives 0 and a missing second gives 255; an overlong first
    // value is held at 1,000,000. "textonly" alone leaves transparency off with the same defaults.
    const TransparencyCase cases[] = {
        {"textonly", false, 0, 255},
        {"transparent", true, 0, 255},
        {"transparent=40", true, 40, 255},
        {"transparent = 40 / 200", true, 40, 200},
        {"transparent=40\\200", true, 40, 200},
        {"TRANSPARENT/7", true, 0, 7},
        {"transparent=x", true, 0, 255},
        {"transparent=123456789012345678901234567890", true, 1'000'000, 255},
    };
    for (const TransparencyCase& c : cases)
    {
        const WindowOptions o = WindowOptions::Parse(c.m_sOptions);
        EXPECT_EQ(o.m_bTransparent, c.m_bTransparent) << c.m_sOptions;
        EXPECT_EQ(o.m_iTransparencyA, c.m_iA) << c.m_sOptions;
        EXPECT_EQ(o.m_iTransparencyB, c.m_iB) << c.m_sOptions;
    }
}

// Every byte value 1 to 255 ahead of a final "transparent=" still lets the word be found, and a
// 100000-character unknown word leaves the default border.
TEST(WindowOptions, AnyTextIsSafe)
{
    std::string junk;
    for (int i = 1; i < 256; ++i)
        junk += static_cast<char>(i);
    junk += "transparent=";
    const WindowOptions o = WindowOptions::Parse(junk.c_str());
    EXPECT_TRUE(o.m_bTransparent);
    EXPECT_EQ(WindowOptions::Parse(std::string(100000, 'x').c_str()).m_iBorderStyle, BorderStyle::Border);
}

} // namespace
} // namespace toolkit
