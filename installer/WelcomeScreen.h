#pragma once
// The welcome screen in the main user window: the banner picture, the
// heading, the package's welcome text in a text window, the line above the
// buttons, and Install and Cancel.

#include "installer/PackagePicture.h"
#include "package/ReadVoz.h"
#include "toolkit/app/ButtonObject.h"
#include "toolkit/app/WindowObject.h"

#include <memory>

namespace installer {

class WelcomeScreen
{
public:
    WelcomeScreen(toolkit::WindowObject& mainWindow, package::CReadVOZ& reader,
                  const DisplayDescription& display)
        : m_main(mainWindow), m_reader(reader), m_display(display)
    {}

    // Builds the screen (once) and waits for a button: true for Install
    // (tested first), false for Cancel.
    bool Run();

private:
    void Build();
    void PrintWelcomeText();

    toolkit::WindowObject& m_main;
    package::CReadVOZ& m_reader;
    DisplayDescription m_display;
    std::unique_ptr<toolkit::WindowObject> m_text;
    std::unique_ptr<toolkit::ButtonObject> m_install;
    std::unique_ptr<toolkit::ButtonObject> m_cancel;
};

} // namespace installer
