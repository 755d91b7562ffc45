/*
 * Builds the inputs the installer tests share: a sample manifest with deterministic file contents,
 * the destinations that sample should reach, and setup programs made by building a package and
 * running vozpack embed over the setup stub. RunProgram starts a program through popen with every
 * argument quoted by Quote and a cleaned environment, returning merged output and exit status.
 * FilesBelow lists, sorted, what an install left behind.
 */
#include "tests/installer/InstallerTestSupport.h"

#include "tests/package/PackageImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

namespace installer_test {

namespace {

// An embedded quote closes the quoting, adds an escaped quote and reopens, so it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

// A linear congruential step per byte, keeping bits 16 to 23 of the state; the same seed always
// gives the same bytes, and seed 1 starts with 198.
std::vector<uint8_t> SampleBytes(size_t length, uint32_t seed)
{
    std::vector<uint8_t> bytes(length);
    uint32_t state = seed;
    for (auto& b : bytes)
    {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

// Each Entry is followed by the Target it pairs with inside its group, the file lines map entry
// names to keys of SampleFiles, and the two 1 MB needs are what the disk-space test counts on.
std::string SampleManifest()
{
    return R"(# the installer tests' sample product
key Groups = SHORTCUTFILES
key Groups = APPLICATIONDATA
key Groups = SYSTEMFILES
key ~OuterFolder = "QuietVistas Software"
key ProductFolder = ~"QuietVistas"
key ~SHORTCUTFILES Entry = ~"qv.scr"
key SHORTCUTFILES Target = "QuietVistas.scr"
key SHORTCUTFILES Entry = "readme"
key SHORTCUTFILES Target = "Read me.first.rtf"
key APPLICATIONDATA Entry = "#plain.dat"
key APPLICATIONDATA Target = "plain.dat"
key APPLICATIONDATA Entry = big.bin
key APPLICATIONDATA Target = "big data.bin"
key APPLICATIONDATA Entry = empty
key APPLICATIONDATA Target = empty.txt
key SYSTEMFILES Entry = helper
key SYSTEMFILES Target = qvhelper.dll
key NeedProgramFilesMB = 1
key NeedInstallMB = 1
key RegistryName = Speed
key RegistryType = DWORD
key RegistryData = 42
key RegistryName = Theme
key RegistryType = STRING
key RegistryData = "Mountains at dusk"
key RegistryName = Odd
key RegistryType = BINARY
key RegistryData = 00
file ~qv.scr = files/qv.scr
file readme = files/readme.rtf
file "#plain.dat" = files/plain.dat
file big.bin = files/big.bin
file empty = files/empty
file helper = files/helper.dll
)";
}

// Keys must match the paths in the manifest's file lines. Sizes sit around 4096 and 12288:
// plain.dat is 4097, helper.dll exactly 12288, big.bin 3 × 12288 + 4096 + 7 = 40967, and one file
// is empty.
Files SampleFiles()
{
    std::string readme = "{\\rtf1 Read me first.}\r\n";
    return {{"files/qv.scr", SampleBytes(5000, 1)},
            {"files/readme.rtf", std::vector<uint8_t>(readme.begin(), readme.end())},
            {"files/plain.dat", SampleBytes(4097, 2)},
            {"files/big.bin", SampleBytes(3 * 12288 + 4096 + 7, 3)},
            {"files/empty", {}},
            {"files/helper.dll", SampleBytes(12288, 4)}};
}

// Targets of the first two groups are expected in the product folder under Program Files; the
// SYSTEMFILES target is expected in WINDOWS/system32.
std::vector<InstalledFile> SampleInstalledFiles()
{
    const std::string product = "Program Files/QuietVistas Software/QuietVistas/";
    return {
        {product + "QuietVistas.scr", "files/qv.scr"}, {product + "Read me.first.rtf", "files/readme.rtf"},
        {product + "plain.dat", "files/plain.dat"},    {product + "big data.bin", "files/big.bin"},
        {product + "empty.txt", "files/empty"},        {"WINDOWS/system32/qvhelper.dll", "files/helper.dll"}};
}

std::string MakeSetupProgram(const package_test::TempDir& dir, const std::string& manifest,
                             const Files& files, const std::string& name)
{
    std::string package = package_test::BuildPackage(dir, manifest, files, name + ".voz");
    // An empty return means either step failed; an embed failure also fails the calling test,
    // showing vozpack's output.
    if (package.empty())
        return {};
    std::string out = dir.file(name);
    RunResult embed = RunProgram(VOZPACK_PATH, {"embed", SETUP_STUB_PATH, package, "-o", out});
    EXPECT_EQ(embed.exitCode, 0) << embed.output;
    return embed.exitCode == 0 ? out : std::string();
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment)
{
    // The three QV_ variables are unset first so the caller's own environment cannot steer the
    // program; the given entries follow, so an assignment sets one back.
    std::string command = "env -u QV_WINVER -u QV_PREFIX -u QV_PRESENTER";
    for (const std::string& assignment : environment)
        command +=
            assignment.rfind("-u ", 0) == 0 ? " -u " + Quote(assignment.substr(3)) : " " + Quote(assignment);
    command += " " + Quote(program);
    for (const std::string& a : arguments)
        command += " " + Quote(a);
    command += " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    // When the shell cannot be started the result keeps exitCode -1 and empty output; a program
    // ended by a signal also reports -1.
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return out;
    // Iteration stops quietly at the first error, keeping what was found; sorting makes
    // comparisons independent of directory order.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        if (it->is_regular_file())
            out.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace installer_test
