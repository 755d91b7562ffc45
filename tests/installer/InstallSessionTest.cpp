// The install sequence run in this process with a recording front end: disk
// space figures against an injected free-space query, progress after every
// chunk, group pairing through the reader's lookup cursor.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/package/PackageImage.h"

#include "installer/InstallSession.h"
#include "installer/PackagePlan.h"
#include "platform/Drives.h"
#include "platform/Registry.h"
#include "platform/WinError.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace installer;
using namespace installer_test;
using package_test::ReadWholeFile;
using package_test::TempDir;

namespace {

// Stands in for the user: every question, message with its flags and progress report is kept in
// order for the tests to inspect, and each question gets the fixed answer below.
class RecordingFrontEnd : public InstallFrontEnd
{
public:
    bool AskToContinue(const char* question, const char* title) override
    {
        questions.push_back(question);
        return answer;
    }
    void ShowMessage(const char* text, const char* title, unsigned flags) override
    {
        messages.push_back(text);
        this->flags.push_back(flags);
        // Every message the session shows must carry the product title, or the test fails right
        // here.
        EXPECT_STREQ(title, "QuietVistas Setup");
    }
    void Progress(uint64_t done, uint64_t total) override { progress.emplace_back(done, total); }

    // False by default, so a version question ends the run as a refusal.
    bool answer = false;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    std::vector<unsigned> flags;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
};

class Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registry and drive_c writes go below this test's temp dir, which is where the NoSpace
        // test looks under prefix.
        platform::SetDrivePrefix(dir.file("prefix"));
        // An empty path means the packer failed; otherwise the whole image is held in memory for
        // the options to point into.
        std::string path = package_test::BuildPackage(dir, SampleManifest(), SampleFiles());
        ASSERT_FALSE(path.empty());
        package = ReadWholeFile(path);
    }
    void TearDown() override { platform::SetDrivePrefix(""); }

    // The options point into package, so a session must not outlive the fixture; each test then
    // replaces single fields such as freeSpace or version.
    InstallOptions Options()
    {
        InstallOptions options;
        options.package = package.data();
        options.packageLength = package.size();
        options.identifier = MakeIdentifier(7);
        options.version = [] { return platform::DWORD(0x0A280105); }; // XP
        return options;
    }

    TempDir dir;
    std::vector<uint8_t> package;
};

// Free space must be at least the need: with 1 MB needed, 1048576 free bytes pass and 1048575
// fail, and a query that cannot read the drive counts as no space whatever number it left behind.
TEST_F(Session, DiskSpaceNeedsAreMetExactlyOrRefused)
{
    // The sample needs 1 MB on each drive.
    struct Case
    {
        const char* what;
        bool readable;
        uint64_t freeBytes;
        InstallOutcome expected;
    };
    const Case cases[] = {
        {"exactly the need", true, 1048576, InstallOutcome::Installed},
        {"a byte short", true, 1048575, InstallOutcome::NoSpace},
        {"plenty", true, uint64_t(1) << 40, InstallOutcome::Installed},
        {"unreadable", false, uint64_t(1) << 40, InstallOutcome::NoSpace},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingFrontEnd frontEnd;
        InstallOptions options = Options();
        std::vector<char> asked;
        // Records each drive asked about; both sample figures sit on C, and even the failing cases
        // ask twice, so the second check runs after the first fell short.
        options.freeSpace = [&](char drive, uint64_t& bytes) {
            asked.push_back(drive);
            bytes = c.freeBytes;
            return c.readable;
        };
        InstallSession session(options, frontEnd);
        // CheckDiskSpace works from what these two steps found, so they run first; Installed is
        // their success value.
        ASSERT_EQ(session.OpenPackage(), InstallOutcome::Installed);
        ASSERT_EQ(session.FindFolders(), InstallOutcome::Installed);
        EXPECT_EQ(session.CheckDiskSpace(), c.expected);
        EXPECT_EQ(asked, (std::vector<char>{'C', 'C'}));
        if (c.expected == InstallOutcome::NoSpace)
        {
            ASSERT_EQ(frontEnd.messages.size(), 1u);
            EXPECT_NE(frontEnd.messages[0].find("It needs 1 MB"), std::string::npos) << frontEnd.messages[0];
            EXPECT_EQ(frontEnd.flags[0], kMessageWarning);
        }
        else
        {
            EXPECT_TRUE(frontEnd.messages.empty());
        }
    }
}

TEST_F(Session, NoSpaceWritesNothing)
{
    RecordingFrontEnd frontEnd;
    InstallOptions options = Options();
    // Run must stop at the space check before the registry file or the product folder exists.
    options.freeSpace = [](char, uint64_t& bytes) {
        bytes = 0;
        return true;
    };
    InstallSession session(options, frontEnd);
    EXPECT_EQ(session.Run(), InstallOutcome::NoSpace);
    EXPECT_FALSE(std::filesystem::exists(dir.file("prefix/user.reg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("prefix/drive_c/Program Files/QuietVistas Software")));
}

TEST_F(Session, ProgressAfterEveryChunkReachesTheTotalWithTheLastOne)
{
    RecordingFrontEnd frontEnd;
    InstallSession session(Options(), frontEnd);
    ASSERT_EQ(session.Run(), InstallOutcome::Installed) << ::testing::PrintToString(frontEnd.messages);
    // The sample files add up to 5000 + 24 + 4097 + 40967 + 0 + 12288 = 62376 bytes, the readme
    // being 24 bytes with its line end.
    uint64_t total = 0;
    for (const auto& [name, bytes] : SampleFiles())
        total += bytes.size();
    ASSERT_GE(frontEnd.progress.size(), 2u);
    EXPECT_EQ(frontEnd.progress.front(), std::make_pair(uint64_t(0), total)); // before the first file
    EXPECT_EQ(frontEnd.progress.back(), std::make_pair(total, total));
    // Each later report keeps the total and advances by 1 to 12288 bytes, so no report comes for
    // zero bytes and a percentage shown before the last report stays under 100. That means at
    // least nine reports: one at the start, one each for qv.scr, the readme, plain.dat and
    // qvhelper.dll, and four for big.bin's 40967 bytes (three of 12288, then 4103).
    for (size_t i = 1; i < frontEnd.progress.size(); ++i)
    {
        EXPECT_EQ(frontEnd.progress[i].second, total);
        uint64_t step = frontEnd.progress[i].first - frontEnd.progress[i - 1].first;
        EXPECT_GT(step, 0u) << i;
        EXPECT_LE(step, 12288u) << i;
        if (i + 1 < frontEnd.progress.size())
        {
            EXPECT_LT(ProgressPercent(frontEnd.progress[i].first, total), 100);
        }
    }
    // big.bin alone is four chunks.
    EXPECT_GE(frontEnd.progress.size(), 1u + 1 + 1 + 1 + 4 + 1);
}

TEST_F(Session, VersionQuestionNoEndsBeforeThePackageIsRead)
{
    RecordingFrontEnd frontEnd;
    InstallOptions options = Options();
    options.version = [] { return platform::DWORD(0x80000004); }; // Windows 95
    options.package = nullptr;                                    // never reached
    InstallSession session(options, frontEnd);
    // With the answer left false the run ends as VersionRefused after one question and no message;
    // the null package shows the version check comes before the package is opened.
    EXPECT_EQ(session.Run(), InstallOutcome::VersionRefused);
    ASSERT_EQ(frontEnd.questions.size(), 1u);
    EXPECT_NE(frontEnd.questions[0].find("running Windows 95, Windows 98, or Windows Me."),
              std::string::npos);
    EXPECT_TRUE(frontEnd.messages.empty());
}

// Records G:S (a, then b), each followed by G:T: the cursor pairs them.
TEST(GroupPairing, EntriesAndTargetsPairThroughTheCursor)
{
    // Records of group H interleave with G's and the quoted target keeps its dots; E has an entry
    // that no target follows.
    TempDir dir;
    std::string manifest = R"(key G Entry = a
key H Entry = other
key G Target = ta
key G Entry = b
key H Target = other-target
key G Target = tb
key G Entry = c
key G Target = "tc.x.y"
key E Entry = lonely
)";
    std::string path = package_test::BuildPackage(dir, manifest);
    ASSERT_FALSE(path.empty());
    auto reader = package::CReadVOZ::OverFile(path);
    ASSERT_EQ(reader->ReadFile(), package::kVozOk);
    std::vector<std::pair<std::string, std::string>> pairs;
    ASSERT_TRUE(PairGroupFiles(*reader, "G", pairs));
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(pairs, (std::vector<P>{{"a", "ta"}, {"b", "tb"}, {"c", "tc.x.y"}}));
    pairs.clear();
    // A group with no records at all pairs to nothing and still succeeds.
    ASSERT_TRUE(PairGroupFiles(*reader, "Empty", pairs));
    EXPECT_TRUE(pairs.empty());
    EXPECT_FALSE(PairGroupFiles(*reader, "E", pairs)); // an entry without its target
}

TEST(SystemSetting, WritesTheScreensaverValue)
{
    TempDir dir;
    platform::SetDrivePrefix(dir.file("prefix"));
    // The value written is the folder given here joined to the screensaver file name, read back
    // with the same platform registry calls under the prefix.
    ASSERT_TRUE(WriteSystemSetting("C:\\WINDOWS\\system32"));
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0,
                                      platform::KEY_READ, &key),
              platform::ERROR_SUCCESS);
    // Size goes in as the buffer's capacity and comes back as the length written.
    char value[300] = {};
    platform::DWORD size = sizeof value;
    ASSERT_EQ(platform::RegQueryValueExA(key, "SCRNSAVE.EXE", nullptr, nullptr,
                                         reinterpret_cast<platform::BYTE*>(value), &size),
              platform::ERROR_SUCCESS);
    EXPECT_STREQ(value, "C:\\WINDOWS\\system32\\QuietVistas.scr");
    platform::RegCloseKey(key);
    platform::SetDrivePrefix("");
}

} // namespace
