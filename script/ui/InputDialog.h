#pragma once
// A modal line-input dialog made of toolkit windows: a caption, a prompt, an
// edit line holding the initial text, and OK and Cancel buttons. The calling
// (worker) thread waits until one is pressed or the dialog is closed.

#include "toolkit/windows/WindowManager.h"

#include <string>

namespace scriptui {

// The dialog's size.
inline constexpr int kInputDialogWidth = 420;
inline constexpr int kInputDialogHeight = 130;
// How often the waiting thread looks at the buttons.
inline constexpr int kInputDialogPollMs = 20;
// Longest line the dialog hands back (a String holds 254 characters).
inline constexpr int kInputDialogMaxLine = 254;

// 1 with `line` set to the edited text when OK was pressed; 0 for Cancel, a
// closed dialog, or a dialog that could not be made. Never on the
// user-interface thread.
int RunInputDialog(toolkit::WindowManager& manager, int parentId, const std::string& title,
                   const std::string& prompt, std::string& line);

} // namespace scriptui
