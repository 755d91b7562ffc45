#pragma once
// A Start-menu shortcut to an installed file, made through the shell's link
// object and saved as a .lnk file. Silent on failure, as the shell's own
// shortcuts are: a missing shortcut does not stop the install.

#include <string>

namespace installer {

// Saves linkPath (a Windows path) pointing at targetPath, with description.
// False when the link object could not be made or saved.
bool MakeShortcut(const std::string& linkPath, const std::string& targetPath, const std::string& description);

} // namespace installer
