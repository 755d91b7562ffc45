/*
 * Table tests for the option-string helpers: FindOption and HasOption matching, HasHideOption,
 * SkipBlanks, ControlName and ParseTransparentOption. Each table row pairs an input with the
 * expected result, and a streamed message names the failing row. Null inputs are checked
 * separately for every helper.
 */
#include "toolkit/controls/Options.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit {
namespace {

struct FindCase
{
    const char* m_sOptions;
    const char* m_sKeyword;
    int m_iEnd; // offset just after the match, or -1 for not found
};

TEST(FindOption, Table)
{
    // Matching ignores case and word boundaries ("nohide" matches). After a mismatch the scan
    // moves on without restarting at the breaking character, so "hhide" and "hihide" miss. An
    // empty keyword finds nothing.
    const FindCase cases[] = {
        {"HIDE", "hide", 4},
        {"Hide", "hide", 4},
        {"hide", "HIDE", 4},
        {"x hidden", "hide", -1}, // "hid" then "d": not "hide"
        {"x hidden", "hidden", 8},
        {"nohide", "hide", 6}, // inside "nohide"
        {"hhide", "hide", -1}, // the breaking "h" is not retried
        {"hihide", "hide", -1},
        {"noborder", "border", 8},
        {"usedefaultcolors", "defaultColors", 16},
        {"name=Next,hide", "hide", 14},
        {"", "hide", -1},
        {"hid", "hide", -1},
        {"abc", "", -1},
        {"\x01\xff HIDE\xff", "hide", 7},
    };
    for (const FindCase& c : cases)
    {
        const char* found = FindOption(c.m_sOptions, c.m_sKeyword);
        // Turns the returned pointer into an offset so the table can use -1 for a null result.
        const int end = found ? static_cast<int>(found - c.m_sOptions) : -1;
        EXPECT_EQ(end, c.m_iEnd) << '"' << c.m_sOptions << "\" / \"" << c.m_sKeyword << '"';
    }
    EXPECT_EQ(FindOption(nullptr, "hide"), nullptr);
    EXPECT_EQ(FindOption("hide", nullptr), nullptr);
    EXPECT_FALSE(HasOption(nullptr, "hide"));
}

TEST(FindOption, HideAndHiddenBothHide)
{
    // HasHideOption accepts "hidden" as well as "hide". FindOption alone misses "hide" in "x
    // hidden", so both keywords must be tried.
    for (const char* options : {"HIDE", "Hide", "hide", "hidden", "HIDDEN", "nohide", "x,hidden,y"})
        EXPECT_TRUE(HasHideOption(options)) << options;
    for (const char* options : {"hhide", "hid", "", "show"})
        EXPECT_FALSE(HasHideOption(options)) << options;
    EXPECT_FALSE(HasHideOption(nullptr));
}

TEST(FindOption, VeryLongOptions)
{
    // A mebibyte of 'h' exercises the scan on long input. Adding "ide" still fails because each
    // following 'h' breaks the match in progress.
    std::string options(1 << 20, 'h');
    EXPECT_FALSE(HasOption(options.c_str(), "hide"));
    options += "ide";
    EXPECT_FALSE(HasOption(options.c_str(), "hide")) << "every h breaks the match before it";
    options += " hide";
    EXPECT_TRUE(HasOption(options.c_str(), "hide"));
}

TEST(SkipBlanks, StopsAtTheFirstVisibleCharacterOrTheEnd)
{
    // Space, tab, CR, LF and control byte 0x01 all count as blanks, so the result lands on 'x' at
    // offset 5.
    const char* text = " \t\r\n\x01x";
    EXPECT_EQ(SkipBlanks(text), text + 5);
    const char* blank = "   ";
    EXPECT_EQ(SkipBlanks(blank), blank + 3);
    EXPECT_EQ(SkipBlanks(nullptr), nullptr);
    const char* high = "\xa0x";
    EXPECT_EQ(SkipBlanks(high), high) << "bytes above 127 are characters";
}

struct NameCase
{
    const char* m_sOptions;
    const char* m_sName; // null: no name
};

TEST(ControlName, Table)
{
    // The name follows "name=", "n=", "name " or "n ", in any case, after leading blanks. It runs
    // to a comma, a tab or the end and keeps inner spaces. An empty name gives no name, and
    // "hidden transparent" matches at the "n " that ends "hidden".
    const NameCase cases[] = {
        {"name=Next,hide", "Next"},
        {"name=  OK Button", "OK Button"},
        {"name = OK", "= OK"},                 // "name=" absent, "name " present
        {"hidden transparent", "transparent"}, // "n " at the end of "hidden"
        {"n=", nullptr},
        {"n=   ", nullptr},
        {"N=Quit", "Quit"},
        {"system n=Back\tdisabled", "Back"}, // a tab ends the name
        {"NAME=a,b", "a"},
        {"hide", nullptr},
        {"", nullptr},
        {"name=\xe9t\xe9", "\xe9t\xe9"},
    };
    for (const NameCase& c : cases)
    {
        const auto name = ControlName(c.m_sOptions);
        if (c.m_sName)
        {
            ASSERT_TRUE(name) << c.m_sOptions;
            EXPECT_EQ(*name, c.m_sName) << c.m_sOptions;
        }
        else
        {
            // value_or("") lets the message print a wrongly found name without dereferencing an
            // empty optional.
            EXPECT_FALSE(name) << c.m_sOptions << " gave " << name.value_or("");
        }
    }
    EXPECT_FALSE(ControlName(nullptr));
}

TEST(ControlName, ANameThatHoldsAKeywordAlsoSwitchesItOn)
{
    const char* options = "name=hide";
    EXPECT_EQ(ControlName(options), "hide");
    EXPECT_TRUE(HasOption(options, "hide"));
}

TEST(ControlName, LongestNameIsKept)
{
    // A name of exactly kMaxControlNameLength bytes is kept. One byte more yields no name at all
    // rather than a shortened one.
    const std::string longest(kMaxControlNameLength, 'a');
    EXPECT_EQ(ControlName(("name=" + longest + ",x").c_str()), longest);
    EXPECT_FALSE(ControlName(("name=" + longest + "a").c_str()));
    EXPECT_FALSE(ControlName(("name=" + std::string(1 << 16, 'z')).c_str()));
}

struct TransparentCase
{
    const char* m_sOptions;
    bool m_bPresent;
    int m_iFace; // -1: not given
    int m_iHot;  // -1: not given
};

TEST(TransparentOption, Table)
{
    // A bare "transparent" leaves both alphas unset. Blanks around '=' and '/' are allowed, "hot"
    // ignores case, and an unknown key after '/' is ignored. An '=' with no digits gives 0, and an
    // overlong number is clamped to kMaxOptionNumber.
    const TransparentCase cases[] = {
        {"hide", false, -1, -1},
        {"transparent", true, -1, -1},
        {"TRANSPARENT=128", true, 128, -1},
        {"transparent = 100 / hot = 200", true, 100, 200},
        {"transparent=100/HOT=7,name=x", true, 100, 7},
        {"transparent/hot=9", true, -1, 9},
        {"transparent=5/cold=9", true, 5, -1},
        {"transparent=/hot", true, 0, -1},
        {"transparent=99999999999999999999", true, kMaxOptionNumber, -1},
    };
    for (const TransparentCase& c : cases)
    {
        const TransparentOption t = ParseTransparentOption(c.m_sOptions);
        EXPECT_EQ(t.m_bPresent, c.m_bPresent) << c.m_sOptions;
        EXPECT_EQ(t.m_iFaceAlpha.value_or(-1), c.m_iFace) << c.m_sOptions;
        EXPECT_EQ(t.m_iHotAlpha.value_or(-1), c.m_iHot) << c.m_sOptions;
    }
    EXPECT_FALSE(ParseTransparentOption(nullptr).m_bPresent);
}

} // namespace
} // namespace toolkit
