/*
 * Checks the colour table. The fixture fills a ColourList with DefineStandardColours before each
 * test; the tests then read it back through Names, LastName, LookUp and Count, or change it
 * through Define. Lookups compare names the way ColourNamesEqual does, so that function's limits
 * on case folding and on name length show up as names that are never found. The last test runs
 * Define on one thread while the test thread looks names up, and expects every entry it finds to
 * carry its own value.
 */
#include "toolkit/controls/ColourList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace toolkit {
namespace {

class StandardColours : public ::testing::Test
{
protected:
    // SetUp runs before every test, so each test starts from a fresh list holding only the
    // standard colours.
    void SetUp() override { DefineStandardColours(m_colours); }
    ColourList m_colours;
};

TEST_F(StandardColours, AreDefinedInOrderWithTheirAliases)
{
    const std::vector<std::string> expected = {
        "Green", "G",      "Blue", "DarkBlue", "B",  "LightBlue", "LB", "Cyan",
        "C",     "Red",    "R",    "LightRed", "LR", "Yellow",    "Y",  "Magenta",
        "M",     "Purple", "P",    "White",    "W",  "Black",     "Bl",
    };
    // Each alias comes directly after the name it belongs to, so the last name is the alias of the
    // last colour.
    EXPECT_EQ(m_colours.Names(), expected);
    EXPECT_STREQ(m_colours.LastName(), "Bl");
}

TEST_F(StandardColours, LookUpIgnoresCase)
{
    for (const char* name : {"LIGHTBLUE", "lightblue", "LightBlue", "lb"})
        EXPECT_EQ(m_colours.LookUp(name), 0xFF8080u) << name;
    EXPECT_EQ(m_colours.LookUp("B"), 0xFF0000u) << "B is the alias of Blue";
    EXPECT_EQ(m_colours.LookUp("bl"), 0x000000u) << "Bl is the alias of Black";
    EXPECT_EQ(m_colours.LookUp("Purple"), m_colours.LookUp("Magenta"));
    EXPECT_EQ(m_colours.LookUp("Purple"), 0xFF00FFu);
    EXPECT_EQ(m_colours.LookUp("DarkBlue"), 0x800000u);
    EXPECT_FALSE(m_colours.LookUp("Orange"));
    EXPECT_FALSE(m_colours.LookUp(""));
    EXPECT_FALSE(m_colours.LookUp(nullptr));
}

TEST_F(StandardColours, RedefiningKeepsTheFirstValue)
{
    const std::size_t before = m_colours.Count();
    // Define answers 1 when the name already holds the same value and 0 otherwise; neither call
    // adds an entry or changes the stored value.
    EXPECT_EQ(m_colours.Define("green", 0x00FF00), 1) << "same value";
    EXPECT_EQ(m_colours.Define("GREEN", 0x123456), 0) << "other value";
    EXPECT_EQ(m_colours.LookUp("Green"), 0x00FF00u);
    EXPECT_EQ(m_colours.Count(), before);
}

TEST_F(StandardColours, NewNamesAreAppended)
{
    EXPECT_EQ(m_colours.Define("Orange", 0x0080FF), 0);
    EXPECT_EQ(m_colours.LookUp("ORANGE"), 0x0080FFu);
    EXPECT_STREQ(m_colours.LastName(), "Orange");
}

TEST_F(StandardColours, EmptyOrNullNameAddsNothing)
{
    const std::size_t before = m_colours.Count();
    EXPECT_EQ(m_colours.Define("", 0x123456), 0);
    EXPECT_EQ(m_colours.Define(nullptr, 0x123456), 0);
    EXPECT_EQ(m_colours.Count(), before);
}

TEST(ColourNames, CompareOnlyAsciiLettersWithoutCase)
{
    EXPECT_TRUE(ColourNamesEqual("abc-1", "ABC-1"));
    EXPECT_FALSE(ColourNamesEqual("abc", "abcd"));
    EXPECT_FALSE(ColourNamesEqual("\xe9", "\xc9")) << "only a-z are folded";
    EXPECT_FALSE(ColourNamesEqual(nullptr, "a"));
    EXPECT_FALSE(ColourNamesEqual("a", nullptr));
}

TEST(ColourNames, OverlongNamesNeverMatch)
{
    // A first name of 299 characters still matches itself, but one of 300 never does, not even
    // itself.
    const std::string first299(299, 'x'), first300(300, 'x');
    EXPECT_TRUE(ColourNamesEqual(first299.c_str(), first299.c_str()));
    EXPECT_FALSE(ColourNamesEqual(first300.c_str(), first300.c_str()));
    const std::string second4095(4095, 'y'), second4096(4096, 'y');
    EXPECT_FALSE(ColourNamesEqual("y", second4096.c_str()));
    EXPECT_FALSE(ColourNamesEqual("y", second4095.c_str()));
    EXPECT_TRUE(ColourNamesEqual("Y", std::string(1, 'y').c_str()));

    ColourList colours;
    colours.Define(first300.c_str(), 0x10);
    EXPECT_FALSE(colours.LookUp(first300.c_str())) << "a name too long to compare is never found";
}

TEST(ColourListThreads, ReadersSeeCompleteEntriesWhileAWriterAppends)
{
    ColourList colours;
    DefineStandardColours(colours);
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            colours.Define(("Shade" + std::to_string(i)).c_str(), static_cast<ColourRef>(i));
    });
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(colours.LookUp("red"), 0x0000FFu);
        // Shade7 may not have been appended yet; if it is found, it must already carry its
        // complete value of 7.
        if (auto v = colours.LookUp("Shade7"))
        {
            ASSERT_EQ(*v, 7u);
        }
    }
    writer.join();
    // Once the writer has joined, all 200 shades are present and are found without regard to case.
    EXPECT_EQ(colours.LookUp("shade199"), 199u);
}

} // namespace
} // namespace toolkit
