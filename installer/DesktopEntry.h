#pragma once
// Desktop menu entries: for every Start-menu shortcut of an install, a
// freedesktop .desktop file in $XDG_DATA_HOME/applications that starts the
// installed file (a program directly, any other file through xdg-open), so
// that the product shows in the desktop's own menu. The only files setup
// writes outside its prefix; the uninstall removes them again.

#include <string>

namespace installer {

// $XDG_DATA_HOME/applications, else ~/.local/share/applications; "" when
// neither can be found.
std::string DefaultDesktopEntriesFolder();

// The entry's file name for a product folder name and a link name (letters,
// digits and "-" kept, anything else "_").
std::string DesktopEntryFileName(const std::string& productName, const std::string& linkName);

// The entry's text: name and comment in Windows-1252 (written as UTF-8),
// hostTarget the installed file's host path.
std::string DesktopEntryText(const std::string& name, const std::string& comment,
                             const std::string& hostTarget);

// Writes the entry whole into folder (made with its missing parents); false
// with the reason.
bool WriteDesktopEntry(const std::string& folder, const std::string& fileName, const std::string& text,
                       std::string& error);

// Removes the entry at hostPath (gone already counts as removed).
bool RemoveDesktopEntry(const std::string& hostPath, std::string& error);

} // namespace installer
