#pragma once
// Reading a script file (the main script or an include) whole, within limits.
//
// A script is a regular file of text held in memory while it is compiled, so
// every file the compiler reads is checked before a byte of it is kept: a
// directory, a device (/dev/zero), a FIFO or a file larger than the limit is
// refused with a message that names it, and the read itself never takes more
// than the limit plus one byte (a file that grows after the check is still
// refused, never read without end).

#include <cstdint>
#include <functional>
#include <string>

namespace script {

// The largest script file, main script or include: 16 MiB. The code area
// holds 1 MiB and a statement's text is shorter than its code, so a script
// that fills the machine has room for comments and layout many times over;
// anything larger is not a script, and refusing it keeps a compile's memory
// bounded.
constexpr uint64_t kMaxSourceFileSize = 16ull * 1024 * 1024;

// The texts of all include files open at once, together: 64 MiB, four files
// of the largest size. Includes nest 64 deep (kMaxIncludeDepth), and 64 files
// of 16 MiB each (1 GiB) held at once would be memory without sense; a file
// that includes itself ends at this limit or at the depth limit, whichever
// comes first.
constexpr uint64_t kMaxOpenIncludeBytes = 64ull * 1024 * 1024;

// Reads the file at `path` into `text`. Answers false with `error` set to one
// of "Couldn't open PATH" (missing or unreadable), "PATH is a directory",
// "PATH is not a regular file" or "PATH is too large (N bytes, limit M)".
// Memory exhaustion is not caught here (std::bad_alloc travels on).
bool ReadSourceFile(const std::string& path, uint64_t limit, std::string& text, std::string& error);

// Where a compile reads its files (the main script and every include) when it
// does not read the disk: a host that carries its scripts with it (a program
// made by `tessera embed`) answers from memory, and a host that wants to know
// what a script includes records what it reads. Called with the name as the
// compiler would open it; answers as ReadSourceFile does (the same messages,
// the same limit). While one is set, include names are handed to it as
// written: it alone decides where they are found.
using SourceReader =
    std::function<bool(const std::string& name, uint64_t limit, std::string& text, std::string& error)>;

// Reads through the reader when one is given (and set), else from the disk.
bool ReadSource(const SourceReader* reader, const std::string& name, uint64_t limit, std::string& text,
                std::string& error);

// A script is read as a NUL-terminated text, so a NUL byte inside it would end
// it there and silently drop the rest. FindNulByte answers true when `text`
// holds one, with the line (from 1) and column (from 0, as the tokenizer
// counts) where it stands; the compile reports kNulByteMessage there.
bool FindNulByte(const std::string& text, int& line, int& column);
constexpr const char* kNulByteMessage = "Found a NUL byte (character 0): a script holds text only.";

} // namespace script
