#pragma once
// Files read as input (a manifest, a package, a program stub): only regular
// files of a known greatest size. A device such as /dev/zero, a pipe or a
// folder named as input is refused with a message instead of being read
// without end, and a file too large for its purpose is refused before any of
// it is read into memory.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Opens path for reading (close-on-exec; a pipe does not block the open).
// Answers the descriptor and the file's size, or -1 with a message in error.
int OpenInputFile(const std::string& path, std::uint64_t maxSize, std::uint64_t& size, std::string& error);

// Reads the whole of such a file. A file that grows while being read past the
// size it had when opened is refused too.
bool ReadInputFile(const std::string& path, std::uint64_t maxSize, std::vector<std::uint8_t>& bytes,
                   std::string& error);

} // namespace platform
