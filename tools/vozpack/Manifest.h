#pragma once
// The packing list of vozpack: key records in table order and data entries.
// The format is described in README.md beside this file.

#include <cstddef>
#include <string>
#include <vector>

namespace vozpack {

// One string of the package and whether it is stored scrambled.
struct ManifestText
{
    std::string text;
    bool scrambled = false;
};

struct ManifestKey
{
    ManifestText name; // key, or key ":" sub key
    ManifestText value;
    int line = 0;
};

struct ManifestEntry
{
    ManifestText name;
    std::string path; // as written; relative paths count from the manifest's folder
    int line = 0;
};

struct Manifest
{
    std::vector<ManifestKey> keys;
    std::vector<ManifestEntry> entries;
};

// Parses manifest text. On failure answers false and sets error to
// "line N: ...".
bool ParseManifest(const std::string& text, Manifest& out, std::string& error);

} // namespace vozpack
