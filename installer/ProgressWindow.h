#pragma once
// The progress window: a 300 x 150 child of the main user window with the
// progress text in its middle and a bar that grows with the bytes written.

#include "toolkit/app/WindowObject.h"

#include <cstdint>
#include <memory>

namespace installer {

class ProgressWindow
{
public:
    // Hides the main user window and shows the progress window over it;
    // closing it by the user runs onClose(argument). text replaces the
    // install's progress text (the uninstall's).
    ProgressWindow(toolkit::WindowObject& mainWindow, toolkit::CloseCallback onClose, void* argument,
                   const char* text = nullptr);
    ~ProgressWindow();

    // Draws the bar for done of total bytes (only when it grew).
    void Update(uint64_t done, uint64_t total);
    // Removes the close callback and closes the window.
    void Close();

private:
    std::unique_ptr<toolkit::WindowObject> m_window;
    int m_lastWidth = -1;
};

} // namespace installer
