#pragma once
// Writes a .voz package from a manifest: the same manifest and files always
// give the same bytes.

#include "tools/vozpack/Manifest.h"

#include <string>

namespace vozpack {

// Packs manifest into outPath; relative entry paths count from baseDir.
// The package is written beside outPath and renamed into place when whole.
// On failure answers false with a message in error.
bool pack(const Manifest& manifest, const std::string& baseDir, const std::string& outPath,
          std::string& error);

// Reads and parses the manifest file, then packs it (paths relative to the
// manifest's folder).
bool PackManifestFile(const std::string& manifestPath, const std::string& outPath, std::string& error);

} // namespace vozpack
