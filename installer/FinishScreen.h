#pragma once
// The finish screen: a 700 x 550 window over the (hidden) main user window
// with seven lines of text, the banner, and four stacked buttons: the product
// as the user's screensaver, the read-me, the product itself, and Exit. The
// first three can be used any number of times before Exit.

#include "installer/InstallSession.h"
#include "installer/PackagePicture.h"
#include "toolkit/app/ButtonObject.h"
#include "toolkit/app/WindowObject.h"

#include <memory>

namespace installer {

class FinishScreen
{
public:
    // Builds and shows the screen; closing it by the user runs onClose(argument).
    FinishScreen(toolkit::WindowObject& mainWindow, InstallSession& session,
                 const DisplayDescription& display, toolkit::CloseCallback onClose, void* argument);

    // Serves the buttons until Exit is clicked.
    void Run();

private:
    void PrintTexts(int lineHeight);
    void DrawBanner();
    void AddButtons();
    void UseAsScreensaver();

    InstallSession& m_session;
    DisplayDescription m_display;
    std::unique_ptr<toolkit::WindowObject> m_window;
    std::unique_ptr<toolkit::ButtonObject> m_setting;
    std::unique_ptr<toolkit::ButtonObject> m_readMe;
    std::unique_ptr<toolkit::ButtonObject> m_product;
    std::unique_ptr<toolkit::ButtonObject> m_exit;
};

} // namespace installer
