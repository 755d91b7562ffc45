// GetVersion: Windows XP unless QV_WINVER names another version.

#include "platform/Version.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::DWORD;

// One row of the table: the QV_WINVER text to set (or leave unset), and the major, minor and
// 9x-family flag that GetVersion must then report.
struct VersionCase
{
    const char* text; // nullptr: QV_WINVER unset
    DWORD major;
    DWORD minor;
    bool family95;
};

TEST(VersionTest, QvWinverTable)
{
    const VersionCase cases[] = {
        {nullptr, 5, 1, false},
        {"", 5, 1, false},
        {"5.1", 5, 1, false},
        {"5.0", 5, 0, false},
        {"6.1", 6, 1, false},
        {"4.0", 4, 0, false},
        {"4.10", 4, 10, true},
        {"4.90", 4, 90, true},
        {"9x:4.0", 4, 0, true},
        {"9x:3.10", 3, 10, true},
        {"Win98", 4, 10, true},
        {"win95", 4, 0, true},
        {"WINXP", 5, 1, false},
        {"win2k", 5, 0, false},
        {"nt4", 4, 0, false},
        {"win32s", 3, 10, true},
        {"vista", 6, 0, false},
        {"10.0.19045", 10, 0, false},
        // Not readable: XP.
        {"6", 5, 1, false},
        {"6.1x", 5, 1, false},
        {"256.0", 5, 1, false},
        {"6.1.40000", 5, 1, false},
        {"win99", 5, 1, false},
        {"-6.1", 5, 1, false},
        {"6..1", 5, 1, false},
    };
    // Each row sets or clears the variable itself, so no row depends on the one before; clearing
    // it again after the loop leaves later tests the default.
    for (const auto& c : cases)
    {
        if (c.text)
            ::setenv("QV_WINVER", c.text, 1);
        else
            ::unsetenv("QV_WINVER");
        DWORD version = platform::GetVersion();
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        // The low byte holds the major number, the next byte the minor, and the top bit marks the
        // 9x family; "4.10" gives 0x0A04 in the low word with the top bit set.
        EXPECT_EQ(version & 0xFF, c.major);
        EXPECT_EQ((version >> 8) & 0xFF, c.minor);
        EXPECT_EQ((version & 0x80000000u) != 0, c.family95);
    }
    ::unsetenv("QV_WINVER");
}

TEST(VersionTest, BuildNumberInTheHighWord)
{
    ::setenv("QV_WINVER", "6.1.7601", 1);
    // A third field goes into the high word: 7601 is 0x1DB1, above minor 1 (0x01) and major 6
    // (0x06), giving 0x1DB10106.
    EXPECT_EQ(platform::GetVersion(), 0x1DB10106u);
    ::unsetenv("QV_WINVER");
    // With the variable unset, the high word holds build 2600.
    EXPECT_EQ(platform::GetVersion() >> 16, 2600u);
}

} // namespace
