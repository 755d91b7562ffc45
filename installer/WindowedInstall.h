#pragma once
// The windowed install: the hidden host frame, the main user window (700 x 525,
// centred), the install worker running the install sequence, and the screens
// it shows (the welcome screen, the progress window, the finish screen).

#include "installer/InstallSession.h"

namespace installer {

// Where the 700 x 525 main window goes: centred on the display, and at 0 on a
// display too small for it.
struct WindowOrigin
{
    int x = 0, y = 0;
};
WindowOrigin MainWindowOrigin(int displayWidth, int displayHeight);

// Runs the window system on the calling thread until the install worker or
// the user ends the program; answers the exit status (as the silent install's;
// 0 also when the user cancels).
int RunWindowedInstall(InstallOptions options);

} // namespace installer
