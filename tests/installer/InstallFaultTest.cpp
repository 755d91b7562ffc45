// Installs that meet real faults, made for real: a disk that fills up (a
// file-size limit), a file where a folder must go, a user.reg that cannot be
// replaced, a kill in the middle of a large install, two setups at once on
// one prefix, a package entry shorter than its directory says. Each ends with
// its message and exit status and leaves no cut file under a product name.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/package/PackageImage.h"

#include "package/EmbeddedPackage.h"
#include "package/VozFormat.h"
#include "platform/Drives.h"
#include "platform/Registry.h"
#include "platform/WinError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace installer_test;
using package_test::ReadWholeFile;
using package_test::TempDir;

namespace {

const std::string kProduct = "Program Files/QuietVistas Software/QuietVistas/";

// A running setup program with its standard error on a pipe.
class Child
{
public:
    Child(const std::string& program, const std::vector<std::string>& args)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            for (const char* name : {"QV_PREFIX", "QV_WINVER", "QV_PRESENTER"})
                ::unsetenv(name);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = ::fdopen(fds[0], "r");
    }
    ~Child()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_out)
            std::fclose(m_out);
    }
    bool ReadLine(std::string& line)
    {
        char buffer[4096];
        if (!m_out || !std::fgets(buffer, sizeof buffer, m_out))
            return false;
        line = buffer;
        return true;
    }
    void Kill() { ::kill(m_pid, SIGKILL); }
    // The exit status, or -signal.
    int Wait()
    {
        int status = 0;
        if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid)
            return -1000;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    std::FILE* m_out = nullptr;
};

// A product of count files of size bytes each in the application-data group.
struct LargeProduct
{
    std::string manifest;
    Files files;
    std::vector<InstalledFile> installed;
};

LargeProduct MakeLargeProduct(int count, size_t size)
{
    LargeProduct p;
    p.manifest = "key Groups = APPLICATIONDATA\nkey OuterFolder = \"QuietVistas Software\"\n"
                 "key ProductFolder = QuietVistas\nkey NeedProgramFilesMB = 1\nkey NeedInstallMB = 1\n";
    for (int i = 0; i < count; ++i)
    {
        std::string n = std::to_string(i);
        p.manifest += "key APPLICATIONDATA Entry = part" + n + "\nkey APPLICATIONDATA Target = \"view " + n +
                      ".jpg\"\nfile part" + n + " = files/part" + n + "\n";
        p.files["files/part" + n] = SampleBytes(size, uint32_t(100 + i));
        p.installed.push_back({kProduct + "view " + n + ".jpg", "files/part" + n});
    }
    return p;
}

class Faults : public ::testing::Test
{
protected:
    std::string Prefix() const { return dir.file("prefix"); }
    std::string DriveC() const { return Prefix() + "/drive_c/"; }
    RunResult Install(const std::string& setup, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"--silent", "--prefix", Prefix()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(setup, args);
    }
    // Every file under a product name is either absent or whole; answers how
    // many are whole.
    size_t ExpectNoCutFile(const std::vector<InstalledFile>& installed, const Files& files)
    {
        size_t whole = 0;
        for (const InstalledFile& f : installed)
        {
            std::string path = DriveC() + f.hostPath;
            if (!std::filesystem::exists(path))
                continue;
            EXPECT_TRUE(ReadWholeFile(path) == files.at(f.source)) << "cut file: " << f.hostPath;
            ++whole;
        }
        return whole;
    }
    std::vector<std::string> TemporaryFiles()
    {
        std::vector<std::string> found;
        for (const std::string& f : FilesBelow(Prefix()))
            if (f.find(".qvtmp-") != std::string::npos)
                found.push_back(f);
        return found;
    }

    TempDir dir;
};

// The install under a file-size limit: the write that passes it fails with
// EFBIG (not SIGXFSZ), the install ends with the write message and exit 5,
// and the file being written is not left cut.
TEST_F(Faults, DiskThatFillsUpEndsWithTheWriteMessage)
{
    std::string setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
    ASSERT_FALSE(setup.empty());
    RunResult r = RunProgram("prlimit", {"--fsize=20000", setup, "--silent", "--prefix", Prefix()});
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find("Writing failed (is the disk full?): C:\\Program Files\\QuietVistas Software\\"
                            "QuietVistas\\big data.bin"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(DriveC() + kProduct + "big data.bin"));
    EXPECT_EQ(ExpectNoCutFile(SampleInstalledFiles(), SampleFiles()), 3u); // the files before it
    EXPECT_TRUE(TemporaryFiles().empty()) << ::testing::PrintToString(TemporaryFiles());
}

TEST_F(Faults, FileWhereAFolderMustGoEndsWithTheFolderMessage)
{
    std::string setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
    ASSERT_FALSE(setup.empty());
    std::filesystem::create_directories(DriveC() + "Program Files");
    package_test::WriteWholeFile(DriveC() + "Program Files/QuietVistas Software", std::string("a file"));
    RunResult r = Install(setup);
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find("Could not create the folder C:\\Program Files\\QuietVistas Software."),
              std::string::npos)
        << r.output;
    EXPECT_EQ(ReadWholeFile(DriveC() + "Program Files/QuietVistas Software"),
              std::vector<uint8_t>({'a', ' ', 'f', 'i', 'l', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(Prefix() + "/user.reg"));
}

// A user.reg that cannot be replaced (immutable for root, a read-only
// prefix for others): the registry message, exit 6, the old file as it was.
TEST_F(Faults, RegistryThatCannotBeReplacedEndsWithTheRegistryMessage)
{
    std::string setup = MakeSetupProgram(dir, SampleManifest(), SampleFiles());
    ASSERT_FALSE(setup.empty());
    platform::SetDrivePrefix(Prefix());
    platform::HKEY key = nullptr;
    platform::DWORD disposition = 0;
    ASSERT_EQ(platform::RegCreateKeyExA(platform::HKEY_CURRENT_USER, "Software\\Elsewhere", 0, nullptr, 0,
                                        platform::KEY_ALL_ACCESS, nullptr, &key, &disposition),
              platform::ERROR_SUCCESS);
    platform::DWORD one = 1;
    platform::RegSetValueExA(key, "One", 0, platform::REG_DWORD,
                             reinterpret_cast<const platform::BYTE*>(&one), sizeof one);
    platform::RegCloseKey(key);
    platform::SetDrivePrefix("");
    std::string registry = Prefix() + "/user.reg";
    std::vector<uint8_t> before = ReadWholeFile(registry);
    ASSERT_FALSE(before.empty());

    bool root = ::geteuid() == 0;
    std::string locked = root ? registry : Prefix();
    if (root)
    {
        if (std::system(("chattr +i '" + registry + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "chattr +i is not possible here";
    }
    else
    {
        std::filesystem::permissions(Prefix(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    RunResult r = Install(setup);
    if (root)
        std::system(("chattr -i '" + registry + "'").c_str());
    else
        std::filesystem::permissions(Prefix(), std::filesystem::perms::owner_all);

    EXPECT_EQ(r.exitCode, 6) << r.output;
    EXPECT_NE(r.output.find("Could not save the settings of QuietVistas in the registry."), std::string::npos)
        << r.output;
    EXPECT_EQ(ReadWholeFile(registry), before);
    EXPECT_TRUE(TemporaryFiles().empty()) << ::testing::PrintToString(TemporaryFiles());
}

// A SIGKILL in the middle of a 200 MB install: no product file is left cut,
// every file the log names is whole, and a second run completes the install
// (and clears the dead run's temporary files).
TEST_F(Faults, KillInTheMiddleLeavesNoCutFileAndASecondRunCompletes)
{
    LargeProduct product = MakeLargeProduct(20, 10u << 20);
    std::string setup = MakeSetupProgram(dir, product.manifest, product.files);
    ASSERT_FALSE(setup.empty());
    {
        Child child(setup, {"--silent", "--prefix", Prefix()});
        std::string line;
        bool killed = false;
        while (!killed && child.ReadLine(line))
        {
            size_t at = line.find("installing: ");
            if (at != std::string::npos && std::atoi(line.c_str() + at + 12) >= 40)
            {
                child.Kill();
                killed = true;
            }
        }
        ASSERT_TRUE(killed) << "the install ended before it could be killed";
        EXPECT_EQ(child.Wait(), -SIGKILL);
    }
    size_t whole = ExpectNoCutFile(product.installed, product.files);
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, product.installed.size());
    // The log was written through: what it names is there.
    std::ifstream log(DriveC() + kProduct + "Setup Log.txt");
    const std::string written = "file written: C:\\Program Files\\QuietVistas Software\\QuietVistas\\";
    size_t logged = 0;
    for (std::string line; std::getline(log, line);)
    {
        size_t at = line.find(written);
        if (at == std::string::npos)
            continue;
        ++logged;
        std::string name = line.substr(at + written.size());
        name = name.substr(0, name.rfind(" ("));
        EXPECT_TRUE(std::filesystem::exists(DriveC() + kProduct + name)) << line;
    }
    EXPECT_GT(logged, 0u);

    RunResult r = Install(setup);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ExpectNoCutFile(product.installed, product.files), product.installed.size());
    EXPECT_TRUE(TemporaryFiles().empty()) << ::testing::PrintToString(TemporaryFiles());
}

// Two setups started at once on one prefix: the second waits for the first,
// so their steps never interleave (each log's span of time is apart from the
// other's).
TEST_F(Faults, TwoSetupsAtOnceDoNotInterleave)
{
    LargeProduct product = MakeLargeProduct(8, 2u << 20);
    std::string setup = MakeSetupProgram(dir, product.manifest, product.files);
    ASSERT_FALSE(setup.empty());
    std::string logs[2] = {dir.file("first.log"), dir.file("second.log")};
    std::vector<std::thread> runs;
    int status[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
        runs.emplace_back([&, i] { status[i] = Install(setup, {"--log", logs[i]}).exitCode; });
    for (std::thread& t : runs)
        t.join();
    ASSERT_EQ(status[0], 0);
    ASSERT_EQ(status[1], 0);
    std::pair<int, int> span[2];
    for (int i = 0; i < 2; ++i)
    {
        std::ifstream in(logs[i]);
        std::vector<int> times;
        for (std::string line; std::getline(in, line);)
        {
            int h = 0, m = 0, s = 0, ms = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms), 4) << line;
            times.push_back(((h * 60 + m) * 60 + s) * 1000 + ms);
        }
        ASSERT_GT(times.size(), 8u);
        span[i] = {times.front(), times.back()};
    }
    EXPECT_TRUE(span[0].second <= span[1].first || span[1].second <= span[0].first)
        << span[0].first << ".." << span[0].second << " and " << span[1].first << ".." << span[1].second;
    EXPECT_EQ(ExpectNoCutFile(product.installed, product.files), product.installed.size());
}

// An entry that the directory says is longer than the bytes the package
// holds (the reader checks every entry against the package's length): a
// damaged package, found before anything is written.
TEST_F(Faults, EntryShorterThanItsDirectorySaysIsADamagedPackage)
{
    std::string path = package_test::BuildPackage(dir, SampleManifest(), SampleFiles(), "short.voz");
    ASSERT_FALSE(path.empty());
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    package_test::DecipherTables(bytes);
    package::VozHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // The entry that ends last grows past the package's end.
    size_t last = 0;
    int64_t lastEnd = -1;
    for (int32_t i = 0; i < header.directoryCount; ++i)
    {
        package::VozDirectoryRecord record;
        std::memcpy(&record, bytes.data() + package::kVozHeaderSize + size_t(i) * sizeof record,
                    sizeof record);
        if (int64_t(record.position) + record.size > lastEnd)
        {
            lastEnd = int64_t(record.position) + record.size;
            last = package::kVozHeaderSize + size_t(i) * sizeof record;
        }
    }
    int32_t size = 0;
    std::memcpy(&size, bytes.data() + last + 4, 4);
    size += 5000;
    std::memcpy(bytes.data() + last + 4, &size, 4);
    package_test::EncipherTables(bytes);
    // Appended by hand: vozpack embed refuses a package that does not check.
    std::vector<uint8_t> program = ReadWholeFile(SETUP_STUB_PATH);
    program.insert(program.end(), bytes.begin(), bytes.end());
    package::EmbeddedTrailer trailer = package::MakeEmbeddedTrailer(bytes.size());
    const auto* trailerBytes = reinterpret_cast<const uint8_t*>(&trailer);
    program.insert(program.end(), trailerBytes, trailerBytes + sizeof trailer);
    std::string setup = dir.file("short-setup");
    package_test::WriteWholeFile(setup, program);
    std::filesystem::permissions(setup, std::filesystem::perms::owner_all);

    RunResult r = Install(setup);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("The package does not read: malformed"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(Prefix() + "/user.reg"));
    EXPECT_FALSE(std::filesystem::exists(DriveC() + "Program Files/QuietVistas Software"));
}

} // namespace
