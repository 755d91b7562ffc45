#pragma once
// The clipboard's text. Under the SDL presenter it is the desktop's clipboard
// (converted between Windows-1252 with CR LF line ends and UTF-8 with LF);
// otherwise a clipboard inside the process, shared by all its threads.

#include <string>

namespace platform {

// Puts Windows-1252 text on the clipboard. False when the desktop refused it.
bool SetClipboardText(const std::string& text);
// The clipboard's text in Windows-1252 (characters it cannot hold become
// '?'); empty when there is none.
std::string GetClipboardText();

} // namespace platform
