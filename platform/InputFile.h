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

// Reads the last min(size, maxTail) bytes of such a file (of any size) into
// bytes and its size into fileSize: how a program finds what is appended to
// its own executable without reading the whole of it.
bool ReadInputFileTail(const std::string& path, std::uint64_t maxTail, std::vector<std::uint8_t>& bytes,
                       std::uint64_t& fileSize, std::string& error);

// The running program's own executable file, as a path that opens it
// ("/proc/self/exe": the file this process was started from, even when its
// name has since been moved or replaced).
std::string OwnExecutableFile();

} // namespace platform
