#include "installer/WindowedInstall.h"

#include "installer/ProgressWindow.h"
#include "installer/Texts.h"
#include "installer/WelcomeScreen.h"
#include "platform/Win32.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/Drawing.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace installer {

namespace {

constexpr int kMainWidth = 700;
constexpr int kMainHeight = 525;
constexpr platform::UINT kIdYes = 6;

class WindowedFrontEnd : public InstallFrontEnd
{
public:
    WindowedFrontEnd(toolkit::WindowObject& mainWindow, const DisplayDescription& display)
        : m_main(mainWindow), m_display(display)
    {}

    bool AskToContinue(const char* question, const char* title) override
    {
        return m_main.MessageBox(question, title, kMessageQuestion) == int(kIdYes);
    }
    void ShowMessage(const char* text, const char* title, unsigned flags) override
    {
        m_main.MessageBox(text, title, flags);
    }
    bool Welcome(InstallSession& session) override
    {
        if (!m_welcome)
            m_welcome = std::make_unique<WelcomeScreen>(m_main, *session.reader(), m_display);
        return m_welcome->Run();
    }
    void BeginProgress(InstallSession&) override
    {
        m_progress = std::make_unique<ProgressWindow>(m_main, &ClosedByUser, &m_main);
    }
    void Progress(uint64_t done, uint64_t total) override
    {
        if (m_progress)
            m_progress->Update(done, total);
    }
    void EndProgress(InstallSession&) override
    {
        if (m_progress)
            m_progress->Close();
        m_progress.reset();
    }
    void Finish(InstallSession&) override
    {
        std::string title = Text(kTitle);
        std::string text = Text(kInstalledMessage);
        m_main.MessageBox(text.c_str(), title.c_str(), kMessageInformation);
    }

private:
    // The user closed the progress window: the program ends.
    static void ClosedByUser(void* mainWindow) { static_cast<toolkit::WindowObject*>(mainWindow)->Close(); }

    toolkit::WindowObject& m_main;
    DisplayDescription m_display;
    std::unique_ptr<WelcomeScreen> m_welcome;
    std::unique_ptr<ProgressWindow> m_progress;
};

} // namespace

int RunWindowedInstall(InstallOptions options)
{
    // Without a display the windows would wait unseen for a click that
    // cannot come (QV_PRESENTER=headless asks for exactly that, for tests).
    if (platform::UseRealDisplay() == platform::PresenterKind::Headless && !std::getenv("QV_PRESENTER"))
    {
        std::fprintf(stderr, "%s\n", Text(kNoDisplay));
        return 2;
    }
    toolkit::DisplayInfoRecord info = toolkit::DisplayInfo();
    DisplayDescription display{info.m_iIs16Bit != 0, info.m_iHeight, info.m_iWidth, info.m_iHeight2};

    toolkit::ToolkitApplication application;
    std::string title = Text(kTitle);
    std::unique_ptr<toolkit::WindowObject> mainWindow =
        application.CreateWindow((display.width - kMainWidth) / 2, (display.height - kMainHeight) / 2,
                                 kMainWidth, kMainHeight, title.c_str(), Text(kMainWindowOptions));
    if (!mainWindow)
        return int(InstallOutcome::FileError);

    std::atomic<int> exitCode{0};
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        WindowedFrontEnd frontEnd(*mainWindow, display);
        InstallSession session(std::move(options), frontEnd);
        InstallOutcome outcome = session.Run();
        exitCode = outcome == InstallOutcome::Cancelled ? 0 : int(outcome);
        workerDone = true;
        // Every path of the worker ends the program.
        mainWindow->Close();
    });

    platform::MSG message{};
    while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        platform::TranslateMessage(&message);
        platform::DispatchMessageA(&message);
    }
    if (!workerDone)
    {
        // The user closed a window while the worker was busy or waiting: the
        // program ends at once, as closing the host frame ends it.
        std::fflush(nullptr);
        std::_Exit(exitCode.load());
    }
    worker.join();
    return exitCode.load();
}

} // namespace installer
