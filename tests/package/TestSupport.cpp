/*
 * Supplies the package tests' fixtures: a uniquely named temporary folder made with mkdtemp and
 * deleted recursively when destroyed, and the example manifest cut out of the packer's README
 * between its two marker lines. It also makes fixed pseudo-random contents for the files that
 * manifest names. BuildPackage writes the files and manifest into a folder and calls the packer
 * library. It names the manifest after the package plus ".manifest", a path the tool tests rebuild
 * to find it.
 */
#include "tests/package/TestSupport.h"

#include "tests/package/PackageImage.h"
#include "tools/vozpack/VozPacker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

namespace package_test {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing six X's in place and creates the folder, so the string's
    // buffer must be writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-package-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    m_path = made;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadmeExampleManifest()
{
    std::string readme;
    {
        auto bytes = ReadWholeFile(std::string(QV_SOURCE_DIR) + "/tools/vozpack/README.md");
        readme.assign(bytes.begin(), bytes.end());
    }
    const std::string begin = "<!-- example-manifest -->\n```\n";
    const std::string end = "```\n<!-- end-example-manifest -->";
    size_t from = readme.find(begin);
    size_t to = readme.find(end);
    // Markers that are missing or out of order give an empty manifest.
    if (from == std::string::npos || to == std::string::npos || to < from)
        return {};
    from += begin.size();
    return readme.substr(from, to - from);
}

std::map<std::string, std::vector<uint8_t>> ReadmeExampleFiles()
{
    // With the fixed seed 11, the contents, and so the built package, are the same on every run.
    std::mt19937 gen(11);
    std::vector<uint8_t> program(10000), banner(4096 * 2 + 17);
    for (auto& b : program)
        b = uint8_t(gen());
    for (auto& b : banner)
        b = uint8_t(gen());
    std::string readme = "Read me first.\r\nQuietVistas shows quiet vistas.\r\n";
    return {{"files/qv.scr", program},
            {"files/readme.txt", std::vector<uint8_t>(readme.begin(), readme.end())},
            {"files/banner.jpg", banner}};
}

std::string BuildPackage(const TempDir& dir, const std::string& manifest,
                         const std::map<std::string, std::vector<uint8_t>>& files, const std::string& name)
{
    for (const auto& [path, bytes] : files)
    {
        std::filesystem::path full = std::filesystem::path(dir.path()) / path;
        std::filesystem::create_directories(full.parent_path());
        WriteWholeFile(full.string(), bytes);
    }
    std::string manifestPath = dir.file(name + ".manifest");
    WriteWholeFile(manifestPath, manifest);
    std::string out = dir.file(name);
    std::string error;
    bool ok = vozpack::PackManifestFile(manifestPath, out, error);
    EXPECT_TRUE(ok) << error;
    return ok ? out : std::string();
}

} // namespace package_test
