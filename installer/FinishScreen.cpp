/*
 * Shows the finish screen and serves its buttons. The constructor centres a child window in the
 * main window's client area. It prints the texts, draws the banner between them, adds the buttons,
 * then shows the window. Run polls the buttons in a loop until Exit. If the window could not be
 * made, nothing is drawn and Run returns at once.
 */
#include "installer/FinishScreen.h"

#include "installer/Texts.h"
#include "platform/ShellExecute.h"
#include "platform/Win32.h"

#include <string>

namespace installer {

namespace {

// These sizes also centre the screen. A client area smaller than them gives negative offsets.
constexpr int kWidth = 700;
constexpr int kHeight = 550;
// Where the first button sits, and the gap between stacked buttons.
constexpr int kButtonsTop = 350;
constexpr int kButtonGap = 5;
constexpr int kShowNormal = 1; // SW_SHOWNORMAL

// If the measurement fails, the result is a zero size, because extent starts zeroed.
platform::SIZE Extent(platform::HDC dc, const std::string& text)
{
    platform::SIZE extent{};
    platform::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &extent);
    return extent;
}

} // namespace

FinishScreen::FinishScreen(toolkit::WindowObject& mainWindow, InstallSession& session,
                           const DisplayDescription& display, toolkit::CloseCallback onClose, void* argument)
    : m_session(session), m_display(display)
{
    platform::RECT client{};
    platform::GetClientRect(mainWindow.WindowHandle(), &client);
    // A client area of 1000 x 700 places the screen at (150, 75).
    m_window = mainWindow.CreateChildWindow((client.right - kWidth) / 2, (client.bottom - kHeight) / 2,
                                            kWidth, kHeight, Text(kTitle), Text(kFinishOptions));
    // Without a window, no buttons exist; Run checks m_window before touching any of them.
    if (!m_window)
        return;
    m_window->SetCloseCallback(onClose, argument);
    // The height of "ag" in the window's font sets the spacing of the text lines.
    const int lineHeight = Extent(m_window->DrawingContext(), "ag").cy;
    m_window->AlwaysOffScreen();
    // The whole window is cleared and refreshes are held before any drawing. Show then presents
    // the finished picture.
    m_window->Clear(-1, -1);
    m_window->HoldRefresh();
    PrintTexts(lineHeight);
    AddButtons();
    m_window->Show();
    m_window->BringToFront();
}

void FinishScreen::PrintTexts(int lineHeight)
{
    // Each text at its pen position; the banner goes over the top after the
    // first three, as the screen is always drawn.
    struct Line
    {
        const char* scrambled; // a text's scrambled form
        int x;
        int lines;
    };
    const Line before[] = {{kFinishLine1.scrambled(), 10, 0},
                           {kFinishLine2.scrambled(), 10, 3},
                           {kFinishLine3.scrambled(), 30, 5}};
    const Line after[] = {{kFinishLine4.scrambled(), 10, 7},
                          {kFinishLine5.scrambled(), 10, 8},
                          {kFinishLine6.scrambled(), 10, 10},
                          {kFinishLine7.scrambled(), 10, 11}};
    for (const Line& line : before)
    {
        // A line's top is its line count times lineHeight plus 100. With lineHeight 16, the third
        // text lands at 180.
        m_window->SetPenPosition(line.x, line.lines * lineHeight + 100);
        m_window->Print(package::Unscrambled(line.scrambled));
    }
    DrawBanner();
    for (const Line& line : after)
    {
        m_window->SetPenPosition(line.x, line.lines * lineHeight + 100);
        m_window->Print(package::Unscrambled(line.scrambled));
    }
}

void FinishScreen::DrawBanner()
{
    package::CReadVOZ* reader = m_session.reader();
    // Without a reader, no banner is drawn, but the texts and buttons still appear.
    if (!reader)
        return;
    PackagePicture picture(*reader, m_display);
    picture.SetDrawTarget(m_window->DrawingContext());
    // A negative index means the package has no banner entry, so nothing is drawn. The banner's
    // corner is at 0,0, over the first texts.
    const int32_t banner = reader->FindEntry(Text(kBannerEntry));
    if (banner >= 0)
        picture.DrawPicture(m_window->WindowHandle(), 0, 0, banner);
}

void FinishScreen::AddButtons()
{
    const std::string settingLabel = Text(kSettingLabel);
    // The setting label's text width is centred, less 7, and all four buttons share this x.
    const int x = (kWidth - Extent(m_window->DrawingContext(), settingLabel).cx) / 2 - 7;
    m_setting = m_window->AddButton(x, kButtonsTop, -30, 0, settingLabel.c_str(), "");
    // Each later button takes the previous one's width and sits kButtonGap below its bottom, so
    // the stack lines up.
    int width = m_window->LastControlWidth();
    m_readMe =
        m_window->AddButton(x, m_window->LastControlBottom() + kButtonGap, width, 0, Text(kReadMeLabel), "");
    width = m_window->LastControlWidth();
    m_product =
        m_window->AddButton(x, m_window->LastControlBottom() + kButtonGap, width, 0, Text(kProductLabel), "");
    width = m_window->LastControlWidth();
    m_exit =
        m_window->AddButton(x, m_window->LastControlBottom() + kButtonGap, width, 0, Text(kExitLabel), "");
}

void FinishScreen::UseAsScreensaver()
{
    // The icon and text of the message follow whether the system setting was written to the system
    // folder.
    const bool written = WriteSystemSetting(m_session.folder(kSlotSystem));
    std::string text = written ? Text(kSettingDone) : Text(kSettingFailed);
    std::string title = Text(kTitle);
    m_window->MessageBox(text.c_str(), title.c_str(), written ? kMessageInformation : kMessageWarning);
}

void FinishScreen::Run()
{
    if (!m_window)
        return;
    // Both folders are worked out once, before the loop. The read-me opens in the product folder;
    // the product starts in the program-files path built from the plan's outer and product folder
    // names.
    const std::string productFolder = m_session.ProductFolder();
    const std::string programFolder =
        FormatText(Text(kJoin3), m_session.folder(kSlotProgramFiles).c_str(),
                   m_session.plan().outerFolder.c_str(), m_session.plan().productFolder.c_str());
    const std::string events = Text(kEventList);
    // The buttons are looked at before the screen waits: clicks that came
    // while it was busy (a message box, a program starting) are served at
    // once instead of waiting for another click.
    for (;;)
    {
        bool served = false;
        // One pass checks every button. Several pressed buttons are all served in the same pass,
        // and Exit is checked last.
        if (m_readMe && m_readMe->WasPressed())
        {
            std::string editor = Text(kReadMeProgram);
            std::string document = Text(kReadMeDocument);
            platform::ShellExecuteA(m_window->WindowHandle(), nullptr, editor.c_str(), document.c_str(),
                                    productFolder.c_str(), kShowNormal);
            served = true;
        }
        if (m_setting && m_setting->WasPressed())
        {
            UseAsScreensaver();
            served = true;
        }
        if (m_product && m_product->WasPressed())
        {
            std::string program = Text(kProductProgram);
            // Unlike the read-me, the product is started with no owner window.
            platform::ShellExecuteA(nullptr, nullptr, program.c_str(), nullptr, programFolder.c_str(),
                                    kShowNormal);
            served = true;
        }
        // A missing Exit button ends Run after the first pass.
        if (!m_exit || m_exit->WasPressed())
            return;
        // After serving a click, the loop pauses 100 ms and polls again instead of waiting, so
        // further queued clicks are caught.
        if (served)
            platform::Sleep(100);
        else
            m_window->WaitForEvents(events.c_str());
    }
}

} // namespace installer
