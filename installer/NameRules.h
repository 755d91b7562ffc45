#pragma once
// The rules for the names a package gives to folders and installed files:
// each must stay inside the folder it is joined to.

#include <string>
#include <string_view>

namespace installer {

// Names longer than this are refused (the host's limit for one name).
inline constexpr size_t kMaxNameLength = 255;

// True for a plain file or folder name: not empty, at most kMaxNameLength
// bytes, no path separator ("\" or "/"), no drive or stream (":"), no "..",
// not ".", no control character, none of * ? " < > |, no trailing dot or
// space (the host drops them, so the name would mean another file), and not a
// device name (CON, NUL, COM1 ... with or without an extension).
bool IsPlainName(std::string_view name);

// The name of a shortcut to an installed file: the target name up to its
// first "." ("a.b.c" gives "a"), or the whole name when it has none.
std::string LinkName(std::string_view targetName);

} // namespace installer
