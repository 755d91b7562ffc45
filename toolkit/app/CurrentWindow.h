#pragma once

// Calls on the window system's current window, for code that holds no window object.
// Each acts through the live window manager and answers 0 (null) when there is none or
// the current window is not a live window.

#include "platform/Types.h"

namespace toolkit {

class CurrentWindow
{
public:
    CurrentWindow() = delete;

    static int Print(const char* text);
    // The text followed by "\n", printed at once.
    static int PrintLine(const char* text);
    static int SetFont(const char* specification);
    // Both colours −1: the stored gradient or the background again.
    static int Clear(int colour = -1, int colour2 = -1);
    static int SetTextBackgroundMode(int opaque);
    // The window of the first registered window (id 1 in a program that opened its frame
    // first), or null when it is gone.
    static platform::HWND FirstWindowHandle();
};

} // namespace toolkit
