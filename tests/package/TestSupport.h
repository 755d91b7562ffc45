#pragma once
// Fixtures of the package tests: a temporary folder, the manifest example of
// tools/vozpack/README.md, and packages built from manifests with the packer.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace package_test {

// A fresh folder, removed with its contents when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The example manifest of tools/vozpack/README.md, and the files it names
// (made up here: names relative to the manifest's folder, and contents).
std::string ReadmeExampleManifest();
std::map<std::string, std::vector<uint8_t>> ReadmeExampleFiles();

// Writes manifest and files into dir, packs them with the packer and answers
// the package's path; fails the test (and answers "") when packing fails.
std::string BuildPackage(const TempDir& dir, const std::string& manifest,
                         const std::map<std::string, std::vector<uint8_t>>& files = {},
                         const std::string& name = "test.voz");

} // namespace package_test
