// The setup program as a user runs it: quietvistas-setup --silent, with the
// package of a test embedded by `vozpack embed`, installing into a temporary
// prefix.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/package/PackageImage.h"

#include "platform/Drives.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/WinError.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace installer_test;
using package_test::ReadWholeFile;
using package_test::TempDir;

namespace {

const char* const kProductKey = "Software\\QuietVistas Software\\QuietVistas";

// Values of the product's key in the prefix's user.reg, read through the
// platform's registry.
class ProductKey
{
public:
    explicit ProductKey(const std::string& prefix)
    {
        platform::SetDrivePrefix(prefix);
        m_open = platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, kProductKey, 0,
                                         platform::KEY_ALL_ACCESS, &m_key) == platform::ERROR_SUCCESS;
    }
    // Closes the key only when the constructor opened it, then calls SetDrivePrefix again, so the
    // prefix setting lasts only as long as this object.
    ~ProductKey()
    {
        if (m_open)
            platform::RegCloseKey(m_key);
        platform::SetDrivePrefix("");
    }
    bool open() const { return m_open; }
    // The text of a REG_SZ value ("<missing>" when absent).
    std::string Text(const char* name)
    {
        // The buffer is zero-filled and the query is allowed one byte less than its size, so the
        // last byte always stays 0 and the returned text is terminated even if the stored value
        // lacks its NUL.
        char buffer[1000] = {};
        platform::DWORD size = sizeof buffer - 1;
        platform::DWORD type = 0;
        // Any failed query gives "<missing>". A value that exists with another type is not
        // reported as missing: the query succeeds, the type check records a failure and the bytes
        // come back as text.
        if (platform::RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<platform::BYTE*>(buffer),
                                       &size) != platform::ERROR_SUCCESS)
            return "<missing>";
        EXPECT_EQ(type, platform::REG_SZ) << name;
        return buffer;
    }
    // True only when the query succeeds and the stored type is REG_DWORD; value is read through a
    // four-byte size.
    bool Number(const char* name, uint32_t& value)
    {
        platform::DWORD size = sizeof value;
        platform::DWORD type = 0;
        return platform::RegQueryValueExA(m_key, name, nullptr, &type,
                                          reinterpret_cast<platform::BYTE*>(&value),
                                          &size) == platform::ERROR_SUCCESS &&
               type == platform::REG_DWORD;
    }
    void SetText(const char* name, const std::string& text)
    {
        // The size counts the terminating NUL, as REG_SZ values carry it. ASSERT_EQ in a void
        // helper returns only from the helper, so the calling test goes on after a failure.
        ASSERT_EQ(platform::RegSetValueExA(m_key, name, 0, platform::REG_SZ,
                                           reinterpret_cast<const platform::BYTE*>(text.c_str()),
                                           platform::DWORD(text.size() + 1)),
                  platform::ERROR_SUCCESS);
    }

private:
    platform::HKEY m_key = nullptr;
    bool m_open = false;
};

// Runs the external lnkinfo tool on a shortcut file and returns its printed text for substring
// checks; a missing tool is reported by name, apart from a failing run.
std::string LnkInfo(const std::string& path)
{
    EXPECT_NE(platform::FindProgramOnPath("lnkinfo"), "") << "lnkinfo (package liblnk-utils) is missing";
    RunResult r = RunProgram("lnkinfo", {path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

class SilentInstall : public ::testing::Test
{
protected:
    // The prefix lives inside the fixture's temporary directory, so each test starts without one;
    // DriveC ends in a slash so relative host paths append directly.
    std::string Prefix() const { return dir.file("prefix"); }
    std::string DriveC() const { return Prefix() + "/drive_c/"; }
    // Every install is silent into Prefix(); extra arguments follow the prefix, and environment
    // entries go to RunProgram as given, so tests can add flags such as --ignore-version or set
    // QV_WINVER.
    RunResult Install(const std::string& program, std::vector<std::string> extra = {},
                      std::vector<std::string> environment = {})
    {
        std::vector<std::string> args = {"--silent", "--prefix", Prefix()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(program, args, environment);
    }
    // Nothing of the product and no registry in the prefix.
    void ExpectNothingWritten()
    {
        // The registry file is checked by name first, then each file found below the prefix fails
        // the test with its name, so a refused install must leave no file there.
        EXPECT_FALSE(std::filesystem::exists(Prefix() + "/user.reg"));
        for (const std::string& f : FilesBelow(Prefix()))
            ADD_FAILURE() << "written: " << f;
    }

    TempDir dir;
};

TEST_F(SilentInstall, InstallsEveryFileShortcutAndRegistryValue)
{
    // Built from the shared sample manifest and files; an empty path means building the setup
    // program failed.
    std::string setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
    ASSERT_FALSE(setup.empty());
    RunResult r = Install(setup);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("100%"), std::string::npos) << r.output;

    // Each installed file is compared with the bytes of its source, looked up by
    // InstalledFile::source; at() throws if a source is not among the sample files.
    Files files = SampleFiles();
    for (const InstalledFile& f : SampleInstalledFiles())
    {
        SCOPED_TRACE(f.hostPath);
        ASSERT_TRUE(std::filesystem::is_regular_file(DriveC() + f.hostPath));
        EXPECT_EQ(ReadWholeFile(DriveC() + f.hostPath), files.at(f.source));
    }
    // No temporary file is left beside any of them.
    for (const std::string& f : FilesBelow(DriveC()))
        EXPECT_EQ(f.find(".qvtmp"), std::string::npos) << f;

    // The shortcut group's files have shortcuts named after their base name.
    const std::string links = DriveC() + "Documents and Settings/All Users/Start Menu/Programs/"
                                         "QuietVistas Software/QuietVistas/";
    // Compared as a whole vector, so the group must hold exactly these two shortcuts, in the order
    // FilesBelow lists them. Names keep the target's text up to its first dot: "Read me.first.rtf"
    // gives "Read me".
    std::vector<std::string> expectedLinks = {"QuietVistas.lnk", "Read me.lnk"};
    std::vector<std::string> madeLinks = FilesBelow(links);
    EXPECT_EQ(madeLinks, expectedLinks);
    // The shortcut must name its target by its full Windows path under C:, not by the host path
    // below the prefix.
    std::string info = LnkInfo(links + "QuietVistas.lnk");
    EXPECT_NE(info.find("C:\\Program Files\\QuietVistas Software\\QuietVistas\\QuietVistas.scr"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("QuietVistas.scr"), std::string::npos) << info;
    info = LnkInfo(links + "Read me.lnk");
    EXPECT_NE(info.find("Read me.first.rtf"), std::string::npos) << info;

    ProductKey key(Prefix());
    ASSERT_TRUE(key.open());
    // Speed must exist as a REG_DWORD holding 42, and Theme as text.
    uint32_t speed = 0;
    EXPECT_TRUE(key.Number("Speed", speed));
    EXPECT_EQ(speed, 42u);
    EXPECT_EQ(key.Text("Theme"), "Mountains at dusk");
    EXPECT_EQ(key.Text("Odd"), "<missing>"); // a type that is neither text nor number
    // Folder values are written as Windows paths with backslashes.
    EXPECT_EQ(
        key.Text("StartMenuFolder"),
        "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\QuietVistas Software\\QuietVistas");
    EXPECT_EQ(key.Text("InstallFolder"), "C:\\Program Files\\QuietVistas Software\\QuietVistas");
    // 32 uppercase hexadecimal digits: sixteen values, two digits each.
    std::string id = key.Text("InstallationID");
    ASSERT_EQ(id.size(), 32u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
}

TEST_F(SilentInstall, SecondRunKeepsIdentifierAndPackageValues)
{
    std::string setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
    ASSERT_FALSE(setup.empty());
    ASSERT_EQ(Install(setup).exitCode, 0);
    {
        // Scoped in a block so its destructor closes the key and resets the prefix before the
        // second install runs.
        ProductKey key(Prefix());
        ASSERT_TRUE(key.open());
        // Three values are overwritten to see which the second run keeps: the identifier and the
        // theme stay, the install folder is written again.
        key.SetText("InstallationID", "KEPT-IDENTIFIER");
        key.SetText("Theme", "changed by the user");
        key.SetText("InstallFolder", "stale");
    }
    // A file changed since is replaced.
    const std::string scr = DriveC() + "Program Files/QuietVistas Software/QuietVistas/QuietVistas.scr";
    package_test::WriteWholeFile(scr, std::string("changed"));

    RunResult again = Install(setup);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    // The changed file gets back the bytes of its package source.
    EXPECT_EQ(ReadWholeFile(scr), SampleFiles().at("files/qv.scr"));
    ProductKey key(Prefix());
    EXPECT_EQ(key.Text("InstallationID"), "KEPT-IDENTIFIER");
    EXPECT_EQ(key.Text("Theme"), "changed by the user");
    EXPECT_EQ(key.Text("InstallFolder"), "C:\\Program Files\\QuietVistas Software\\QuietVistas");
}

TEST_F(SilentInstall, PackageWithOneChangedByteIsDamaged)
{
    std::string setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
    ASSERT_FALSE(setup.empty());
    std::vector<uint8_t> program = ReadWholeFile(setup);
    // setup.voz is the package MakeSetupProgram leaves in dir; only its size is used, to locate
    // the embedded copy.
    std::vector<uint8_t> package = ReadWholeFile(dir.file("setup.voz"));
    // The package lies right before the 16-byte trailer; change a byte in
    // its middle.
    size_t packageStart = program.size() - 16 - package.size();
    program[packageStart + package.size() / 2] ^= 0x01;
    std::string damaged = dir.file("damaged");
    package_test::WriteWholeFile(damaged, program);
    // owner_all gives the owner read, write and execute, so the damaged copy can be run.
    std::filesystem::permissions(damaged, std::filesystem::perms::owner_all);

    RunResult r = Install(damaged);
    // Status 3 is what a damaged package gives here, and also a program with no package and every
    // hostile-name case.
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("damaged"), std::string::npos) << r.output;
    ExpectNothingWritten();
}

TEST_F(SilentInstall, ProgramWithoutPackageIsDamaged)
{
    // SETUP_STUB_PATH is the setup program with no package attached.
    RunResult r = Install(SETUP_STUB_PATH);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    ExpectNothingWritten();
}

// Names from the package that would leave their folder, and groups the
// installer does not know: damaged before anything is written.
TEST_F(SilentInstall, HostileNamesAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* what;
        const char* from;
        const char* to;
    };
    // Each case replaces the first occurrence of from in the sample manifest with to; a null to
    // stands for a name of 250 characters.
    const Case cases[] = {
        {"target up a folder", "Target = \"QuietVistas.scr\"", "Target = \"..\\\\evil.scr\""},
        {"target with a slash", "Target = \"QuietVistas.scr\"", "Target = \"sub/evil.scr\""},
        {"target with a drive", "Target = \"QuietVistas.scr\"", "Target = \"C:evil.scr\""},
        {"target with a control character", "Target = \"plain.dat\"", "Target = \"pla\\x01in.dat\""},
        {"target only dots", "Target = \"plain.dat\"", "Target = \"..\""},
        {"system target up", "Target = qvhelper.dll", "Target = \"..\\\\..\\\\evil.dll\""},
        {"device name", "Target = \"plain.dat\"", "Target = \"NUL.txt\""},
        {"empty target", "Target = \"plain.dat\"", "Target = \"\""},
        {"outer folder up", "~OuterFolder = \"QuietVistas Software\"", "OuterFolder = \"..\""},
        {"product folder with a separator", "ProductFolder = ~\"QuietVistas\"",
         "ProductFolder = \"a\\\\..\\\\..\\\\b\""},
        {"unknown group", "key Groups = SYSTEMFILES", "key Groups = WINDOWSFILES"},
        {"entry not in the package", "SYSTEMFILES Entry = helper", "SYSTEMFILES Entry = nothere"},
        {"missing disk-space figure", "key NeedInstallMB = 1", "key NeedInstall = 1"},
        {"disk-space figure not a number", "key NeedInstallMB = 1", "key NeedInstallMB = lots"},
        {"path too long", "Target = \"plain.dat\"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string manifest = SampleManifest();
        size_t at = manifest.find(c.from);
        ASSERT_NE(at, std::string::npos);
        // 250 characters alone stay within the 255 that a plain name may have, so this case stands
        // on the length of the whole path, as its name says.
        std::string to = c.to ? c.to : "Target = \"" + std::string(250, 'x') + "\"";
        manifest.replace(at, std::string(c.from).size(), to);
        // Every case rebuilds the setup program in the same directory, over the previous case's.
        std::string setup = MakeSetupProgram(dir, manifest, SampleFiles());
        ASSERT_FALSE(setup.empty());
        RunResult r = Install(setup);
        EXPECT_EQ(r.exitCode, 3) << r.output;
        EXPECT_FALSE(std::filesystem::exists(Prefix() + "/user.reg"));
        EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/QuietVistas Software"));
        EXPECT_FALSE(std::filesystem::exists(DriveC() + "evil.scr"));
        EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/evil.scr"));
        // The prefix is removed after each case so what one case leaves cannot decide the next.
        std::filesystem::remove_all(Prefix());
    }
}

TEST_F(SilentInstall, OtherWindowsVersionsAreRefusedUnlessIgnored)
{
    std::string setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
    ASSERT_FALSE(setup.empty());
    // Silent mode cannot answer the question, so each of these versions ends with status 1, with
    // the question still printed and nothing written.
    for (const char* version : {"4.0", "win98", "6.1", "win32s"})
    {
        SCOPED_TRACE(version);
        RunResult r = Install(setup, {}, {std::string("QV_WINVER=") + version});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("Do you wish to continue installation?"), std::string::npos) << r.output;
        ExpectNothingWritten();
    }
    // QV_WINVER given as an argument instead of in the environment is a stray argument: status 2.
    RunResult r = Install(setup, {"QV_WINVER=6.1"}, {});
    EXPECT_EQ(r.exitCode, 2) << r.output; // not an option
    r = Install(setup, {"--ignore-version"}, {"QV_WINVER=6.1"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("running Windows NT."), std::string::npos) << r.output;
    // Windows 2000 is not asked about.
    std::filesystem::remove_all(Prefix());
    r = Install(setup, {}, {"QV_WINVER=win2000"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Do you wish"), std::string::npos) << r.output;
}

TEST_F(SilentInstall, ExternalPackageBesideTheProgramIsCopied)
{
    // With this key first in the manifest, setup looks for a separate package file; none is there
    // yet, so it ends with status 5 before creating the product folder.
    std::string manifest = "key SPECIALCASE = yes\n" + SampleManifest();
    std::string setup = MakeSetupProgram(dir, manifest, SampleFiles());
    ASSERT_FALSE(setup.empty());
    RunResult r = Install(setup);
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find("Could not find Package QuietVistas.voz."), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/QuietVistas Software"));

    // Twenty thousand bytes made with seed 9, written beside the setup program, must arrive byte
    // for byte in the product folder.
    std::vector<uint8_t> external = SampleBytes(20000, 9);
    package_test::WriteWholeFile(dir.file("QuietVistas.voz"), external);
    r = Install(setup);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadWholeFile(DriveC() + "Program Files/QuietVistas Software/QuietVistas/QuietVistas.voz"),
              external);
}

TEST_F(SilentInstall, CommandLine)
{
    std::string setup = SETUP_STUB_PATH;
    RunResult r = RunProgram(setup, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.output.find("--silent"), std::string::npos) << r.output;
    r = RunProgram(setup, {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // rfind with position 0 only matches at the start, so the output must begin with the program
    // name.
    EXPECT_EQ(r.output.rfind("quietvistas-setup ", 0), 0u) << r.output;
    // Each bad command line exits with status 2: an unknown option, --prefix with no value, a
    // stray argument, and --ignore-version without --silent.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--silent", "--prefix"}, {"--silent", "extra"}, {"--ignore-version"}})
    {
        r = RunProgram(setup, bad);
        EXPECT_EQ(r.exitCode, 2) << r.output;
    }
    // The windows need a display.
    r = RunProgram(setup, {"--prefix", dir.file("prefix")}, {"-u DISPLAY", "-u WAYLAND_DISPLAY"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--silent"), std::string::npos) << r.output;
}

} // namespace
