#pragma once
// Writes a .voz package from a manifest: the same manifest and files always
// give the same bytes.

#include "platform/AtomicFile.h"
#include "tools/vozpack/Manifest.h"

#include <string>

namespace vozpack {

// Packs manifest into outPath; relative entry paths count from baseDir.
// The package is written through platform::AtomicFile (a temporary file
// beside outPath, renamed into place when whole; links and folders of others
// refused unless options allow them). On failure answers false with a message
// in error.
bool pack(const Manifest& manifest, const std::string& baseDir, const std::string& outPath,
          std::string& error, const platform::FileWriteOptions& options = {});

// Reads and parses the manifest file, then packs it (paths relative to the
// manifest's folder). The manifest must be a regular file of at most 16 MiB.
bool PackManifestFile(const std::string& manifestPath, const std::string& outPath, std::string& error,
                      const platform::FileWriteOptions& options = {});

} // namespace vozpack
