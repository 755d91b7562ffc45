#pragma once
// Fixtures of the installer tests: a sample package made by the packer from
// files written here, setup programs made from it with `vozpack embed`, runs
// of the real program, and reading what an install left in its prefix.

#include "tests/package/TestSupport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace installer_test {

using Files = std::map<std::string, std::vector<uint8_t>>;

// Deterministic bytes of any length.
std::vector<uint8_t> SampleBytes(size_t length, uint32_t seed);

// The sample product: a manifest with the three groups, registry values and
// the disk-space figures, and the files it names.
std::string SampleManifest();
Files SampleFiles();

// What the sample installs: Windows-relative destination under the prefix's
// drive_c, and the files' bytes.
struct InstalledFile
{
    std::string hostPath; // relative to PREFIX/drive_c
    std::string source;   // key of SampleFiles()
};
std::vector<InstalledFile> SampleInstalledFiles();

// A setup program carrying the package built from manifest and files.
std::string MakeSetupProgram(const package_test::TempDir& dir, const std::string& manifest,
                             const Files& files, const std::string& name = "setup");

struct RunResult
{
    int exitCode = -1;
    std::string output; // standard error and standard output
};
// Runs program with arguments (each quoted for the shell) and environment
// assignments ("QV_WINVER=4.0", or "-u NAME" to unset one); QV_WINVER,
// QV_PREFIX and QV_PRESENTER are unset unless given.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {});

// Every regular file below folder, relative to it (empty when it is missing).
std::vector<std::string> FilesBelow(const std::string& folder);

} // namespace installer_test
