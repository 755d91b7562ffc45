/*
 * Tests how font specifications are read and how they are installed. ParseFontSpecification splits
 * a comma-separated text into a face part, a height and a width, style words, "+" variants and a
 * "name=" set name; a parameterised table checks each field it returns. SetFont then works on
 * window 1 of a running user-interface thread. It installs either a font of the window's own or a
 * set from the system font list, chosen by variant, and the tests read the result back from the
 * installed handle with GetObjectA. Define-only names, the face-check log line, bad ids, images
 * and line height are covered as well.
 */
#include "UiThreadFixture.h"

#include "platform/Gdi.h"
#include "toolkit/controls/FontSpecification.h"
#include "toolkit/windows/Drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>
#include <string>

namespace toolkit {
namespace {

using namespace platform;

// A short name for the sentinel a parse leaves in a height or width the text did not give.
constexpr int kNotGiven = FontSpecification::kSizeNotGiven;

// One row of the parse table: the text to parse and every field the parse is expected to return.
struct ParseCase
{
    const char* m_sText;
    bool m_bHasFacePart;
    const char* m_sFacePart;
    int m_iHeight, m_iWidth, m_iBold, m_iItalic, m_iNormal, m_iRequested;
    const char* m_sSetName;
};

class FontParseTest : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(FontParseTest, ReadsTheParts)
{
    const ParseCase& c = GetParam();
    const FontSpecification spec = ParseFontSpecification(c.m_sText);
    EXPECT_EQ(spec.m_bHasFacePart, c.m_bHasFacePart);
    // The face text is compared only when a face part is expected, so rows without one leave
    // m_sFacePart unchecked.
    if (c.m_bHasFacePart)
    {
        EXPECT_EQ(spec.m_sFacePart, c.m_sFacePart);
    }
    EXPECT_EQ(spec.m_iHeight, c.m_iHeight);
    EXPECT_EQ(spec.m_iWidth, c.m_iWidth);
    EXPECT_EQ(spec.m_iBold, c.m_iBold);
    EXPECT_EQ(spec.m_iItalic, c.m_iItalic);
    EXPECT_EQ(spec.m_iNormal, c.m_iNormal);
    EXPECT_EQ(spec.m_iRequested, c.m_iRequested);
    EXPECT_EQ(spec.m_sSetName, c.m_sSetName);
}

// The rows pin down these rules. "+bold" sets only the requested variant mask, not m_iBold. Set
// names come back in upper case ("Title" gives "TITLE"). In "Arial,10,8,6" the last number
// replaces the width of 8. "normal" and "bold" may both be set. A 65280 in either size place is
// skipped. "n=" with nothing after it names no set. ",14" still counts as a face part, though it
// is empty. 99999999 is clamped to kMaxSize.
INSTANTIATE_TEST_SUITE_P(
    Specifications, FontParseTest,
    ::testing::Values(
        ParseCase{"Arial,50", true, "Arial", 50, kNotGiven, 0, 0, 0, 0, ""},
        ParseCase{"Courier New,12,bold,italic", true, "Courier New", 12, kNotGiven, 1, 1, 0, 0, ""},
        ParseCase{"Arial,20,+bold", true, "Arial", 20, kNotGiven, 0, 0, 0, kFontVariantBold, ""},
        ParseCase{"Arial,20,+bold,+Italic,name=Title", true, "Arial", 20, kNotGiven, 0, 0, 0,
                  kFontVariantBold | kFontVariantItalic, "TITLE"},
        ParseCase{"Arial,20,+,bold", true, "Arial", 20, kNotGiven, 1, 0, 0, 0, ""}, // "," clears the "+"
        ParseCase{"12,bold", false, "", kNotGiven, kNotGiven, 1, 0, 0, 0, ""},
        ParseCase{"bold", false, "", kNotGiven, kNotGiven, 0, 0, 0, 0, ""},
        ParseCase{"Arial,10,8,6", true, "Arial", 10, 6, 0, 0, 0, 0, ""},
        ParseCase{"Arial,20,normal,bold", true, "Arial", 20, kNotGiven, 1, 0, 1, 0, ""},
        ParseCase{"Arial,65280,12", true, "Arial", 12, kNotGiven, 0, 0, 0, 0, ""},
        ParseCase{"Arial,10,65280", true, "Arial", 10, kNotGiven, 0, 0, 0, 0, ""},
        ParseCase{"Arial,n=,x", true, "Arial", kNotGiven, kNotGiven, 0, 0, 0, 0, ""},
        ParseCase{"Arial,name x", true, "Arial", kNotGiven, kNotGiven, 0, 0, 0, 0, ""},
        ParseCase{"Arial,N=heading,bold", true, "Arial", kNotGiven, kNotGiven, 1, 0, 0, 0, "HEADING"},
        ParseCase{",14", true, "", 14, kNotGiven, 0, 0, 0, 0, ""},
        // A size with a fraction is ignored.
        ParseCase{"Arial,12.5,bold", true, "Arial", kNotGiven, kNotGiven, 1, 0, 0, 0, ""},
        ParseCase{"Arial,99999999", true, "Arial", FontSpecification::kMaxSize, kNotGiven, 0, 0, 0, 0, ""},
        // A tokenizer error in the attributes keeps what came before it.
        ParseCase{"Arial,14,bold,$,italic", true, "Arial", 14, kNotGiven, 1, 0, 0, 0, ""},
        // An error in the face part: nothing counts.
        ParseCase{"Ar$ial,14", false, "", kNotGiven, kNotGiven, 0, 0, 0, 0, ""}));

// A window to give fonts to, and what its installed font is.
class SetFontTest : public testing::UiThreadFixture
{
protected:
    // Gives an all-zero LOGFONTA when the id names no user window, so fields compared against it
    // then read as zero.
    LOGFONTA Installed(int id = 1)
    {
        LOGFONTA font{};
        UserWindow* window = Manager().LookupUserWindow(id);
        if (window)
            GetObjectA(window->m_hFont, sizeof font, &font);
        return font;
    }
    UserWindow& Window() { return *Manager().LookupUserWindow(1); }
};

TEST_F(SetFontTest, InstallsTheFontAsSpecified)
{
    // The installed height is the negated size, for example "Arial,50" gives -50, and a width of 0
    // means none was given. "normal,bold" still ends at weight 400, and "bold" alone, which the
    // parse leaves unset, also gives 400. The rows without a face expect "Times New Roman" only
    // because the row before them installed it, so the rows must stay in this order.
    struct Case
    {
        const char* m_sSpec;
        const char* m_sFace;
        LONG m_iHeight, m_iWidth, m_iWeight;
        BYTE m_bItalic;
    } cases[] = {
        {"Arial,50", "Arial", -50, 0, 400, 0},
        {"Courier New,12,bold,italic", "Courier New", -12, 0, 700, 1},
        {"Arial,20,normal,bold", "Arial", -20, 0, 400, 0},
        {"Arial,10,8,6", "Arial", -10, -6, 400, 0},
        {"Times New Roman,30,italic", "Times New Roman", -30, 0, 400, 1},
        // Not a face part: the current face at weight 700, sizes 0.
        {"12,bold", "Times New Roman", 0, 0, 700, 0},
        {"bold", "Times New Roman", 0, 0, 400, 0},
        // A face the system does not know keeps the current face.
        {"No Such Face Anywhere,16", "Times New Roman", -16, 0, 400, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_sSpec);
        int requested = -1;
        ASSERT_EQ(SetFont(Manager(), 1, c.m_sSpec, nullptr, &requested), 1);
        EXPECT_EQ(requested, 0);
        const LOGFONTA font = Installed();
        EXPECT_STREQ(font.lfFaceName, c.m_sFace);
        EXPECT_EQ(font.lfHeight, c.m_iHeight);
        EXPECT_EQ(font.lfWidth, c.m_iWidth);
        EXPECT_EQ(font.lfWeight, c.m_iWeight);
        EXPECT_EQ(font.lfItalic, c.m_bItalic);
        // A font given by a specification without a set name is owned by the window, not held in
        // the font list.
        EXPECT_EQ(Window().m_pFontEntry, nullptr) << "a font of its own, not of the font list";
    }
}

TEST_F(SetFontTest, FontListSetsAreMadeOnceAndChosenByVariant)
{
    FontList& fonts = Manager().System().Fonts();
    ASSERT_NE(fonts.First(), nullptr);
    // The list starts with the default set, so First() is never null here.
    EXPECT_EQ(fonts.First()->m_sName, "DEFAULTFONT");

    int requested = 0;
    // A "+bold" set records the bold variant as requested and builds its bold font beside the
    // regular one.
    ASSERT_EQ(SetFont(Manager(), 1, "Arial,20,+bold,name=Title", nullptr, &requested), 1);
    EXPECT_EQ(requested, kFontVariantBold);
    // Find matches the set name regardless of case: the set was defined as "Title" and is looked
    // up as "title" and "TITLE".
    FontListEntry* title = fonts.Find("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Window().m_pFontEntry, title);
    EXPECT_EQ(Window().m_hFont, title->m_hRegular) << "the regular font is installed";
    LOGFONTA bold{};
    GetObjectA(title->m_hBold, sizeof bold, &bold);
    EXPECT_EQ(bold.lfWeight, 900);
    // No italic font is built, because only "+bold" was asked for.
    EXPECT_EQ(title->m_hItalic, nullptr);

    const FontListEntry* last = title;
    ASSERT_EQ(SetFont(Manager(), 1, "title,bold"), 1);
    EXPECT_EQ(Window().m_hFont, title->m_hBold);
    ASSERT_EQ(SetFont(Manager(), 1, "title"), 1);
    EXPECT_EQ(Window().m_hFont, title->m_hRegular);
    // A variant the set was made without: its regular font.
    ASSERT_EQ(SetFont(Manager(), 1, "TITLE,italic"), 1);
    EXPECT_EQ(Window().m_hFont, title->m_hRegular);
    // An empty m_pNext after title shows that naming the set again never appended a new entry.
    EXPECT_EQ(title->m_pNext.load(), nullptr) << "nothing new was made: " << last->m_sName;
}

TEST_F(SetFontTest, DefineOnlyKeepsTheSetWithoutInstallingIt)
{
    FontList& fonts = Manager().System().Fonts();
    const HFONT before = Window().m_hFont;
    // The fourth argument is a define-only name, so the set is stored under "CODE" and the window
    // keeps its font.
    ASSERT_EQ(SetFont(Manager(), 1, "Courier New,14,+italic", "Code"), 1);
    FontListEntry* code = fonts.Find("CODE");
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->m_hItalic, nullptr);
    EXPECT_EQ(Window().m_hFont, before);
    // Naming an existing set installs it even with a define-only name.
    ASSERT_EQ(SetFont(Manager(), 1, "code,italic", "Other"), 1);
    EXPECT_EQ(Window().m_hFont, code->m_hItalic);
    EXPECT_EQ(fonts.Find("OTHER"), nullptr);
}

TEST_F(SetFontTest, FaceCheckWritesItsLogLine)
{
    std::vector<std::string> lines;
    std::mutex lock;
    // The sink may be called from threads other than the test's, so pushes are guarded by the
    // mutex. It is reset to nullptr before `lines` and `lock` go out of scope.
    Manager().SetDiagnosticSink([&](const std::string& line) {
        std::lock_guard guard(lock);
        if (line.find("EnumProcX") != std::string::npos) // the window procedures write lines too
            lines.push_back(line);
    });
    ASSERT_EQ(SetFont(Manager(), 1, "Arial,12"), 1);
    // m_bFaceExists reflects only the latest face check: true after Arial, false after the unknown
    // face.
    EXPECT_TRUE(Manager().System().Fonts().m_bFaceExists.load());
    ASSERT_EQ(SetFont(Manager(), 1, "Nonexistent Face,12"), 1);
    EXPECT_FALSE(Manager().System().Fonts().m_bFaceExists.load());
    Manager().SetDiagnosticSink(nullptr);
    // Both calls together write exactly one line that passes the filter.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "{italic}{g}EnumProcX(){/} -- Font Exists = 1{/}");
}

TEST_F(SetFontTest, BadIdsNullTextsAndImages)
{
    // Every call with an unknown id, or with a window of the wrong kind, answers 0. SetFont takes
    // only windows and SetImageFont takes only images.
    EXPECT_EQ(SetFont(Manager(), 999, "Arial,12"), 0);
    const int image = Manager().CreateImage(40, 20);
    ASSERT_NE(image, 0);
    EXPECT_EQ(SetFont(Manager(), image, "Arial,12"), 0) << "an image is not a window";
    EXPECT_EQ(SetImageFont(Manager(), 1, "Arial,12"), 0) << "a window is not an image";
    ASSERT_EQ(SetImageFont(Manager(), image, "Arial,33"), 1);
    LOGFONTA font{};
    GetObjectA(Manager().Lookup(image)->m_pUserWindow->m_hFont, sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -33);

    const HFONT before = Window().m_hFont;
    int requested = 7;
    // A null specification still answers 1, zeroes *requested and leaves the installed font
    // unchanged.
    EXPECT_EQ(SetFont(Manager(), 1, nullptr, nullptr, &requested), 1);
    EXPECT_EQ(requested, 0);
    EXPECT_EQ(Window().m_hFont, before);

    // SetFontCurrent acts on the current window, which is window 1 here, so Installed() reads the
    // new height.
    ASSERT_EQ(SetFontCurrent(Manager(), "Arial,41"), 1);
    EXPECT_EQ(Installed().lfHeight, -41);
}

TEST_F(SetFontTest, LineHeightFollowsTheFont)
{
    // m_iLineHeight is recomputed from each installed font, so a fourfold larger size must give
    // more than three times the line height.
    ASSERT_EQ(SetFont(Manager(), 1, "Arial,10"), 1);
    const int small = Window().m_iLineHeight;
    ASSERT_EQ(SetFont(Manager(), 1, "Arial,40"), 1);
    EXPECT_GT(Window().m_iLineHeight, small * 3);
}

} // namespace
} // namespace toolkit
