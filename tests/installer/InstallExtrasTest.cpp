// What the setup program adds around the install, as a user meets it through
// the real program: the install log (its lines and hashes against the files
// written), the uninstall (the prefix as it was, values that were there kept,
// changed files kept unless forced, the copy in the product folder), the
// desktop menu entries (checked with desktop-file-validate), and --list
// against what an install then writes. SHA-256 against published vectors.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/package/PackageImage.h"

#include "installer/Sha256.h"
#include "platform/Drives.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/WinError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace installer_test;
using package_test::ReadWholeFile;
using package_test::TempDir;

namespace {

const char* const kProductKey = "Software\\QuietVistas Software\\QuietVistas";
const std::string kProduct = "Program Files/QuietVistas Software/QuietVistas/";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text of a log line after its time of day ("HH:MM:SS.mmm "); false
// for a line without it.
bool Untimed(const std::string& line, std::string& text)
{
    if (line.size() < 13 || line[2] != ':' || line[5] != ':' || line[8] != '.' || line[12] != ' ')
        return false;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 11u})
        if (line[i] < '0' || line[i] > '9')
            return false;
    text = line.substr(13);
    return true;
}

// "file written: PATH (BYTES bytes, SHA-256 HEX)" taken apart.
bool FileLine(const std::string& text, std::string& path, std::string& bytes, std::string& digest)
{
    const std::string head = "file written: ";
    size_t open = text.rfind(" (");
    size_t comma = text.find(" bytes, SHA-256 ", open == std::string::npos ? 0 : open);
    if (text.rfind(head, 0) != 0 || open == std::string::npos || comma == std::string::npos ||
        text.back() != ')')
        return false;
    path = text.substr(head.size(), open - head.size());
    bytes = text.substr(open + 2, comma - open - 2);
    digest = text.substr(comma + 16, text.size() - comma - 17);
    return digest.size() == 64 && bytes.find_first_not_of("0123456789") == std::string::npos;
}

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every value of a key in the prefix's registry, as name -> data.
std::map<std::string, std::string> KeyValues(const std::string& prefix, const char* keyPath,
                                             const std::vector<std::string>& names)
{
    std::map<std::string, std::string> values;
    platform::SetDrivePrefix(prefix);
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, keyPath, 0, platform::KEY_READ, &key) ==
        platform::ERROR_SUCCESS)
    {
        for (const std::string& name : names)
        {
            char buffer[1000] = {};
            platform::DWORD size = sizeof buffer - 1;
            if (platform::RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                           reinterpret_cast<platform::BYTE*>(buffer),
                                           &size) == platform::ERROR_SUCCESS)
                values[name] = std::string(buffer, size);
        }
        platform::RegCloseKey(key);
    }
    platform::SetDrivePrefix("");
    return values;
}

void SetValue(const std::string& prefix, const char* keyPath, const char* name, const std::string& text)
{
    platform::SetDrivePrefix(prefix);
    platform::HKEY key = nullptr;
    platform::DWORD disposition = 0;
    ASSERT_EQ(platform::RegCreateKeyExA(platform::HKEY_CURRENT_USER, keyPath, 0, nullptr, 0,
                                        platform::KEY_ALL_ACCESS, nullptr, &key, &disposition),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(platform::RegSetValueExA(key, name, 0, platform::REG_SZ,
                                       reinterpret_cast<const platform::BYTE*>(text.c_str()),
                                       platform::DWORD(text.size() + 1)),
              platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
    platform::SetDrivePrefix("");
}

class Extras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
        ASSERT_FALSE(setup.empty());
    }
    std::string Prefix() const { return dir.file("prefix"); }
    std::string DriveC() const { return Prefix() + "/drive_c/"; }
    std::string Applications() const { return dir.file("xdg/applications"); }
    // The host path of a Windows path on drive C: of the prefix.
    std::string Host(std::string windowsPath) const
    {
        EXPECT_EQ(windowsPath.rfind("C:\\", 0), 0u) << windowsPath;
        std::replace(windowsPath.begin(), windowsPath.end(), '\\', '/');
        return DriveC() + windowsPath.substr(3);
    }
    RunResult Run(std::vector<std::string> args, const std::string& program = "")
    {
        args.insert(args.end(), {"--prefix", Prefix()});
        return RunProgram(program.empty() ? setup : program, args, {"XDG_DATA_HOME=" + dir.file("xdg")});
    }
    RunResult Install(std::vector<std::string> extra = {})
    {
        extra.insert(extra.begin(), "--silent");
        return Run(extra);
    }
    RunResult Uninstall(std::vector<std::string> extra = {})
    {
        extra.insert(extra.begin(), {"--uninstall", "--silent"});
        return Run(extra);
    }

    TempDir dir;
    std::string setup;
};

// The published vectors, through the portable rounds and (where the
// processor has them) the SHA instructions, which also agree on any bytes.
TEST(Sha256, PublishedVectors)
{
    using installer::Sha256Hex;
    for (bool instructions : {false, true})
    {
        SCOPED_TRACE(instructions ? "SHA instructions" : "portable");
        installer::Sha256::UseShaInstructions(instructions);
        EXPECT_EQ(Sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        EXPECT_EQ(Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        std::string two =
            "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"; // 56 bytes: padding spills
        EXPECT_EQ(Sha256Hex(two.data(), two.size()),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        // A million "a" added in uneven pieces.
        installer::Sha256 hash;
        std::string a(1000000, 'a');
        for (size_t at = 0, piece = 1; at < a.size(); at += piece, piece = piece * 7 % 1000 + 1)
            hash.Add(a.data() + at, std::min(piece, a.size() - at));
        EXPECT_EQ(hash.FinishHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    }
    installer::Sha256::UseShaInstructions(true);
    if (!installer::Sha256::HasShaInstructions())
        return;
    for (size_t length : {1u, 63u, 64u, 65u, 1000u, 100000u})
    {
        std::vector<uint8_t> bytes = SampleBytes(length, uint32_t(length));
        std::string fast = Sha256Hex(bytes.data(), bytes.size());
        installer::Sha256::UseShaInstructions(false);
        EXPECT_EQ(Sha256Hex(bytes.data(), bytes.size()), fast) << length;
        installer::Sha256::UseShaInstructions(true);
    }
}

// The log written with --log holds a line for every step; each file line's
// size and SHA-256 are those of the file on disk.
TEST_F(Extras, LogNamesEveryStepAndHashesMatchTheFiles)
{
    std::string logPath = dir.file("install.log");
    RunResult r = Install({"--log", logPath});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> lines = Lines(ReadText(logPath));
    ASSERT_GT(lines.size(), 10u);
    std::set<std::string> logged;
    std::map<std::string, int> kinds;
    for (const std::string& line : lines)
    {
        std::string text, path, size, digest;
        ASSERT_TRUE(Untimed(line, text)) << line;
        kinds[text.substr(0, text.find(':'))]++;
        if (FileLine(text, path, size, digest))
        {
            std::string host = Host(path);
            std::vector<uint8_t> bytes = ReadWholeFile(host);
            EXPECT_EQ(std::to_string(bytes.size()), size) << host;
            EXPECT_EQ(installer::Sha256Hex(bytes.data(), bytes.size()), digest) << host;
            logged.insert(host);
        }
    }
    // Every product file and the uninstall program, each once.
    for (const InstalledFile& f : SampleInstalledFiles())
        EXPECT_EQ(logged.count(DriveC() + f.hostPath), 1u) << f.hostPath;
    EXPECT_EQ(logged.count(DriveC() + kProduct + "uninstall.exe"), 1u);
    EXPECT_EQ(kinds["version check"], 1);
    EXPECT_EQ(kinds["package check"], 1);
    EXPECT_EQ(kinds["folder made"], 4);
    EXPECT_EQ(kinds["shortcut made"], 2);
    EXPECT_EQ(kinds["registry value written"], 5 + 7); // 2 package, 3 own, 7 uninstall
    EXPECT_EQ(lines.back().substr(13), "end: exit status 0 (installed)");

    // Again, without --log: the same steps go to the product folder's log,
    // values found there now are logged as kept.
    r = Install();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string text = ReadText(DriveC() + kProduct + "Setup Log.txt");
    EXPECT_NE(text.find("log started"), std::string::npos) << text;
    EXPECT_NE(text.find("version check: Windows 5.1"), std::string::npos)
        << text; // before the folder existed
    EXPECT_NE(text.find("folder found: C:\\Program Files\\QuietVistas Software\\QuietVistas\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("registry value kept (it existed): HKEY_CURRENT_USER\\" + std::string(kProductKey) +
                        "\\Speed"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("end: exit status 0 (installed)"), std::string::npos) << text;
}

// A message and its answer are logged, and so is an end that is not an
// install.
TEST_F(Extras, LogKeepsMessagesAndTheirAnswers)
{
    std::string logPath = dir.file("refused.log");
    RunResult r = RunProgram(setup, {"--silent", "--prefix", Prefix(), "--log", logPath}, {"QV_WINVER=6.1"});
    ASSERT_EQ(r.exitCode, 1) << r.output;
    std::string text = ReadText(logPath);
    EXPECT_NE(text.find("version check: Windows 6.1: asked whether to go on"), std::string::npos) << text;
    EXPECT_NE(text.find("message (flags 68): Windows reports"), std::string::npos) << text;
    EXPECT_NE(text.find("answer: No"), std::string::npos) << text;
    EXPECT_NE(text.find("end: exit status 1 (refused on this Windows version)"), std::string::npos) << text;
}

// Install and uninstall: the prefix is as it was, values that were there
// before stay (with their data), desktop entries go, a second uninstall finds
// nothing.
TEST_F(Extras, UninstallLeavesThePrefixAsItWas)
{
    SetValue(Prefix(), kProductKey, "Theme", "my own theme");
    SetValue(Prefix(), "Software\\Elsewhere", "Other", "untouched");
    std::vector<std::string> before = FilesBelow(Prefix());
    RunResult r = Install({"--desktop-entries"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(FilesBelow(Applications()).size(), 2u);
    EXPECT_EQ(
        KeyValues(Prefix(), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuietVistas",
                  {"QuietUninstallString"})["QuietUninstallString"],
        std::string("\"C:\\Program Files\\QuietVistas Software\\QuietVistas\\uninstall.exe\" --uninstall "
                    "--silent") +
            '\0');

    r = Uninstall();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(FilesBelow(Prefix()), before);
    EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/QuietVistas Software"));
    EXPECT_FALSE(std::filesystem::exists(
        DriveC() + "Documents and Settings/All Users/Start Menu/Programs/QuietVistas Software"));
    EXPECT_TRUE(FilesBelow(Applications()).empty());
    std::map<std::string, std::string> values = KeyValues(
        Prefix(), kProductKey, {"Theme", "Speed", "InstallFolder", "StartMenuFolder", "InstallationID"});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values["Theme"], std::string("my own theme") + '\0');
    EXPECT_EQ(KeyValues(Prefix(), "Software\\Elsewhere", {"Other"})["Other"],
              std::string("untouched") + '\0');
    EXPECT_TRUE(KeyValues(Prefix(), "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuietVistas",
                          {"DisplayName", "InstallLocation", "UninstallString", "EstimatedSize"})
                    .empty());

    // The keys the install made are gone; the product's key, which was
    // there, stays.
    std::string text = ReadText(Prefix() + "/user.reg");
    EXPECT_EQ(text.find("Uninstall\\QuietVistas"), std::string::npos) << text;
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\QuietVistas Software\\QuietVistas]"),
              std::string::npos)
        << text;

    std::vector<uint8_t> registry = ReadWholeFile(Prefix() + "/user.reg");
    r = Uninstall();
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("nothing to remove"), std::string::npos) << r.output;
    EXPECT_EQ(ReadWholeFile(Prefix() + "/user.reg"), registry);
}

// A file changed after the install stays (with its folders and the record
// of them) unless the uninstall is forced; the forced one later removes the
// rest. An install over an install is uninstalled whole.
TEST_F(Extras, ChangedFilesStayUnlessForced)
{
    ASSERT_EQ(Install().exitCode, 0);
    const std::string changed = DriveC() + kProduct + "big data.bin";
    package_test::WriteWholeFile(changed, std::string("the user's own data"));
    RunResult r = Uninstall();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("kept (changed since the install)"), std::string::npos) << r.output;
    EXPECT_EQ(FilesBelow(DriveC() + kProduct),
              (std::vector<std::string>{"Uninstall Record.txt", "big data.bin"}));
    EXPECT_FALSE(std::filesystem::exists(DriveC() + "WINDOWS/system32/qvhelper.dll"));
    r = Uninstall();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(changed));
    r = Uninstall({"--force"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/QuietVistas Software")) << r.output;

    // Two installs over each other: the record lists every item once.
    ASSERT_EQ(Install().exitCode, 0);
    ASSERT_EQ(Install().exitCode, 0);
    std::vector<std::string> record = Lines(ReadText(DriveC() + kProduct + "Uninstall Record.txt"));
    EXPECT_EQ(std::set<std::string>(record.begin(), record.end()).size(), record.size());
    package_test::WriteWholeFile(changed, std::string("changed once more"));
    r = Uninstall({"--force"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/QuietVistas Software")) << r.output;
    EXPECT_EQ(Uninstall().exitCode, 1);
    // Nothing of the product is left in the registry: its keys were made by
    // the install.
    std::string text = ReadText(Prefix() + "/user.reg");
    EXPECT_EQ(text.find("QuietVistas"), std::string::npos) << text;
}

// The copy of the program in the product folder uninstalls its own install
// without being told where it is.
TEST_F(Extras, UninstallProgramInTheProductFolderFindsItsInstall)
{
    ASSERT_EQ(Install().exitCode, 0);
    std::string uninstaller = DriveC() + kProduct + "uninstall.exe";
    // Only the program: the package stays behind.
    EXPECT_LT(std::filesystem::file_size(uninstaller), std::filesystem::file_size(setup));
    RunResult r = RunProgram(uninstaller, {"--uninstall", "--silent"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/QuietVistas Software")) << r.output;
}

// A desktop entry for each Start-menu shortcut that desktop-file-validate
// accepts and that starts the installed file; made in the default prefix
// without being asked, not made for another prefix unless asked.
TEST_F(Extras, DesktopEntriesAreValidAndStartTheInstalledFiles)
{
    ASSERT_NE(platform::FindProgramOnPath("desktop-file-validate"), "")
        << "desktop-file-validate (package desktop-file-utils) is missing";
    ASSERT_EQ(Install().exitCode, 0);
    EXPECT_TRUE(FilesBelow(Applications()).empty());

    // The default prefix: $XDG_DATA_HOME/quietvistas.
    RunResult r = RunProgram(setup, {"--silent"}, {"XDG_DATA_HOME=" + dir.file("xdg")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> entries = FilesBelow(Applications());
    ASSERT_EQ(entries, (std::vector<std::string>{"quietvistas-QuietVistas-QuietVistas.desktop",
                                                 "quietvistas-QuietVistas-Read_me.desktop"}));
    std::string installed = dir.file("xdg/quietvistas/drive_c/") + kProduct;
    for (const std::string& entry : entries)
    {
        std::string path = Applications() + "/" + entry;
        RunResult valid = RunProgram("desktop-file-validate", {path});
        EXPECT_EQ(valid.exitCode, 0) << entry << ": " << valid.output;
        EXPECT_EQ(valid.output, "") << entry;
    }
    std::string program = ReadText(Applications() + "/" + entries[0]);
    EXPECT_NE(program.find("\nExec=\"" + installed + "QuietVistas.scr\"\n"), std::string::npos) << program;
    EXPECT_NE(program.find("\nIcon="), std::string::npos) << program;
    EXPECT_TRUE(std::filesystem::is_regular_file(installed + "QuietVistas.scr"));
    std::string document = ReadText(Applications() + "/" + entries[1]);
    EXPECT_NE(document.find("\nExec=xdg-open \"" + installed + "Read me.first.rtf\"\n"), std::string::npos)
        << document;

    r = RunProgram(setup, {"--uninstall", "--silent"}, {"XDG_DATA_HOME=" + dir.file("xdg")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(FilesBelow(Applications()).empty());
}

// --list writes nothing, and names every file the install then writes, with
// its group and size; vozpack list --install shows the same plan.
TEST_F(Extras, ListShowsWhatTheInstallWrites)
{
    RunResult list = Run({"--list"});
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_FALSE(std::filesystem::exists(Prefix()));
    std::map<std::string, std::pair<std::string, uint64_t>> listed; // host path -> group, size
    for (const std::string& line : Lines(list.output))
    {
        // "  GROUP   BYTES  C:\..."
        size_t destination = line.find("  C:\\");
        if (line.rfind("  ", 0) != 0 || destination == std::string::npos)
            continue;
        std::istringstream fields(line.substr(0, destination));
        std::string group;
        uint64_t bytes = 0;
        if (fields >> group >> bytes)
            listed[Host(line.substr(destination + 2))] = {group, bytes};
    }
    EXPECT_EQ(listed[DriveC() + kProduct + "QuietVistas.scr"].first, "SHORTCUTFILES");
    EXPECT_EQ(listed[DriveC() + "WINDOWS/system32/qvhelper.dll"].first, "SYSTEMFILES");
    EXPECT_NE(list.output.find("Speed = dword:0000002a"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("QuietVistas.lnk -> C:\\Program Files\\QuietVistas Software\\QuietVistas\\"
                               "QuietVistas.scr"),
              std::string::npos)
        << list.output;

    ASSERT_EQ(Install().exitCode, 0);
    std::set<std::string> written;
    for (const std::string& f : FilesBelow(DriveC()))
        if (f.find(".lnk") == std::string::npos && f.find("Setup Log.txt") == std::string::npos &&
            f.find("Uninstall Record.txt") == std::string::npos)
            written.insert(DriveC() + f);
    std::set<std::string> listedPaths;
    for (const auto& [path, what] : listed)
    {
        listedPaths.insert(path);
        EXPECT_EQ(std::filesystem::file_size(path), what.second) << path;
    }
    EXPECT_EQ(listedPaths, written);

    RunResult tool = RunProgram(VOZPACK_PATH, {"list", "--install", dir.file("setup.voz")});
    ASSERT_EQ(tool.exitCode, 0) << tool.output;
    for (const InstalledFile& f : SampleInstalledFiles())
    {
        std::string windows = "C:\\" + f.hostPath;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        EXPECT_NE(tool.output.find(windows), std::string::npos) << windows;
    }
}

// The new options only where they mean something.
TEST(ExtrasCommandLine, OptionsOutsideTheirActionAreRefused)
{
    TempDir dir;
    for (std::vector<std::string> bad :
         std::vector<std::vector<std::string>>{{"--force"},
                                               {"--silent", "--force"},
                                               {"--uninstall", "--list"},
                                               {"--list", "--silent"},
                                               {"--list", "--log", "x.log"},
                                               {"--uninstall", "--desktop-entries"},
                                               {"--silent", "--log"}})
    {
        bad.insert(bad.end(), {"--prefix", dir.file("prefix")});
        RunResult r = RunProgram(SETUP_STUB_PATH, bad);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(bad) << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("prefix")));
    RunResult help = RunProgram(SETUP_STUB_PATH, {"--help"});
    for (const char* option : {"--log FILE", "--uninstall", "--force", "--list", "--desktop-entries"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

} // namespace
