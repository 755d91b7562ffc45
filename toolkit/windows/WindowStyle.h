#pragma once

#include "platform/Types.h"
#include "toolkit/windows/WindowOptions.h"

namespace toolkit {

// The Win32 styles and place a user window is created with.
struct WindowStyle
{
    platform::DWORD m_dwStyle = 0;
    platform::DWORD m_dwExStyle = 0;
    int m_iX = 0;
    int m_iY = 0;
};

// Works out the styles of a user window from its options, and its place from the asked
// one. A popup window with a parent user window is placed relative to the parent's
// client area (parentClient, in screen coordinates) unless the options say "initial".
WindowStyle ComputeWindowStyle(const WindowOptions& options, int x, int y, bool hasParentWindow,
                               platform::POINT parentClient);

} // namespace toolkit
