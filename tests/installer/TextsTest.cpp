// The installer's own texts (scrambled while compiling, absent from the built
// program), the installation identifier, the version question and the name
// rules for what a package installs.

#include "tests/package/PackageImage.h"
#include "tests/package/TestSupport.h"

#include "installer/Identifier.h"
#include "installer/NameRules.h"
#include "installer/Texts.h"
#include "installer/VersionCheck.h"
#include "installer/WindowedInstall.h"
#include "package/CipherConstants.h"
#include "package/StringCipher.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

using namespace installer;

namespace {

TEST(Texts, CompileTimeScramblingMatchesTheScrambler)
{
    constexpr ScrambledText sample{"Quiet\tVistas %s\n"};
    EXPECT_EQ(std::string(sample.scrambled()),
              package::ScrambleText("Quiet\tVistas %s\n", package::kStringKey));
    EXPECT_STREQ(Text(sample), "Quiet\tVistas %s\n");
    constexpr ScrambledText one{"x"}; // two bytes: one word
    EXPECT_STREQ(Text(one), "x");
    constexpr ScrambledText empty{""};
    EXPECT_STREQ(Text(empty), "");
    for (const char* scrambled : AllScrambledTexts())
    {
        for (const char* c = scrambled; *c; ++c)
            ASSERT_TRUE(*c >= '0' && *c <= 'o') << scrambled;
        // The stored bytes are the text and its NUL, nothing after it.
        uint8_t bytes[package::kUnscrambleMax];
        size_t m =
            package::UnscrambleString(scrambled, bytes, std::strlen(scrambled) + 1, package::kStringKey);
        ASSERT_GT(m, 0u) << scrambled;
        EXPECT_EQ(bytes[m - 1], 0) << scrambled;
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(bytes)), m - 1) << scrambled;
    }
}

// No text of the installer can be found in the built program: every one is
// looked for as it reads, in the program's bytes (stripped of the symbol
// names, which are ours and not texts of the program).
TEST(Texts, NoneIsReadableInTheBuiltProgram)
{
    package_test::TempDir dir;
    std::string stripped = dir.file("stripped");
    ASSERT_EQ(std::system(("strip -o '" + stripped + "' '" SETUP_STUB_PATH "'").c_str()), 0);
    std::vector<uint8_t> program = package_test::ReadWholeFile(stripped);
    ASSERT_GT(program.size(), 10000u);
    // Short texts, and words the platform's and the toolkit's own tables hold
    // (the registry's standard keys, control classes, dialog buttons, event
    // names, the desktop opener), can occur for other reasons; so can words that name local
    // variables too (the address sanitizer's frame descriptions carry them).
    const std::set<std::string> shared = {"Software",  "Control Panel", "Desktop", "Groups", "Entry",
                                          "Target",    "DWORD",         "STRING",  "--help", "--version",
                                          "Install",   "Cancel",        "Button",  "folder", "product",
                                          "installed", "nosizing",      "xdg-open"};
    size_t checked = 0;
    for (const char* scrambled : AllScrambledTexts())
    {
        std::string text = package::UnscrambleText(scrambled, package::kStringKey);
        if (text.size() < 6 || shared.count(text))
            continue;
        ++checked;
        auto found = std::search(program.begin(), program.end(), text.begin(), text.end());
        EXPECT_TRUE(found == program.end()) << "readable in the program: " << text;
    }
    EXPECT_GT(checked, 50u);
}

TEST(MainWindow, CentredOnTheDisplayAndAtZeroOnASmallerOne)
{
    struct Case
    {
        int width, height, x, y;
    };
    for (const Case& c : {Case{1024, 768, 162, 121}, Case{700, 525, 0, 0}, Case{1920, 1080, 610, 277},
                          Case{640, 480, 0, 0}, Case{800, 500, 50, 0}})
    {
        installer::WindowOrigin origin = installer::MainWindowOrigin(c.width, c.height);
        EXPECT_EQ(origin.x, c.x) << c.width << " x " << c.height;
        EXPECT_EQ(origin.y, c.y) << c.width << " x " << c.height;
    }
}

TEST(Identifier, ThirtyTwoCharactersTwoPerValue)
{
    for (uint32_t seed : {0u, 7u, 1234567u, 0xFFFFFFFFu})
    {
        Identifier id = MakeIdentifier(seed);
        ASSERT_EQ(std::string(id.data()).size(), 32u);
        platform::crt_srand(seed);
        for (int i = 0; i < 16; ++i)
        {
            int value = platform::crt_rand() % 255;
            EXPECT_EQ(std::stoi(std::string(id.data() + 2 * i, 2), nullptr, 16), value) << i;
        }
    }
    EXPECT_EQ(std::string(MakeIdentifier(7).data()), std::string(MakeIdentifier(7).data()));
    EXPECT_NE(std::string(MakeIdentifier(7).data()), std::string(MakeIdentifier(8).data()));
}

TEST(Version, WhoIsAskedAndHowTheirSystemIsNamed)
{
    struct Case
    {
        platform::DWORD version;
        bool asked;
        const char* platform;
    };
    const Case cases[] = {
        {0x0A280105, false, "Windows NT"},                           // XP
        {0x08930005, false, "Windows NT"},                           // 2000
        {0x05650004, true, "Windows NT"},                            // NT 4.0
        {0x1DB10106, true, "Windows NT"},                            // 7
        {0x8000000A, true, "an unknown version of Windows"},         // 95 family, 10
        {0x80000A04, true, "Windows 95, Windows 98, or Windows Me"}, // 98
        {0x80000A03, true, "Windows 3.1 supporting Win32"},          // Win32s
        {0x80000005, true, "an unknown version of Windows"},         // 95 family, 5
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(NeedsVersionQuestion(c.version), c.asked);
        EXPECT_EQ(PlatformText(c.version), c.platform);
        EXPECT_EQ(
            VersionQuestion(c.version),
            std::string("Windows reports that you are running ") + c.platform +
                ".  Quiet Vistas Screensaver was written for Windows XP and Windows 2000.  It may or may not "
                "work on your system. If you wish to continue installation, press 'Yes'.  Otherwise, press "
                "'No'.\n\nDo you wish to continue installation?");
    }
}

TEST(NameRules, LinkNames)
{
    const std::pair<const char*, const char*> cases[] = {{"a.b.c", "a"},
                                                         {"QuietVistas.scr", "QuietVistas"},
                                                         {"readme", "readme"},
                                                         {"Read me.first.rtf", "Read me"}};
    for (auto [target, link] : cases)
        EXPECT_EQ(LinkName(target), link) << target;
}

TEST(NameRules, PlainNamesOnly)
{
    for (const char* good :
         {"QuietVistas.scr", "Read me.txt", "a", "x.y.z", "NULL.txt", "COM10", "Größe.txt"})
        EXPECT_TRUE(IsPlainName(good)) << good;
    for (const char* bad :
         {"",          ".",      "..",      "..\\x",   "a\\b", "a/b",      "C:x", "x:",  "a..b",
          "tab\there", "nl\n",   "del\x7f", "a*",      "a?",   "a\"b",     "a<b", "a>b", "a|b",
          "trail.",    "trail ", "NUL",     "nul.txt", "COM1", "lpt9.log", "CON "})
        EXPECT_FALSE(IsPlainName(bad)) << bad;
    EXPECT_TRUE(IsPlainName(std::string(255, 'n')));
    EXPECT_FALSE(IsPlainName(std::string(256, 'n')));
}

} // namespace
