#pragma once
// The windowed install: the main user window (700 x 525, centred), the install
// worker running the install sequence, and the screens it shows (the welcome
// screen, the progress window). The finish screen is not built yet: the end
// of the install is a message box.

#include "installer/InstallSession.h"

namespace installer {

// Runs the window system on the calling thread until the install worker or
// the user ends the program; answers the exit status (as the silent install's;
// 0 also when the user cancels).
int RunWindowedInstall(InstallOptions options);

} // namespace installer
