// The windowed uninstall: the main user window, the question in a message
// box, the progress window while items are removed, the end in a message box.
// The removal runs on a worker thread, as the install does.

#include "installer/FrontEnd.h"
#include "installer/ProgressWindow.h"
#include "installer/Texts.h"
#include "installer/Uninstall.h"
#include "platform/Win32.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/Drawing.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace installer {

namespace {

constexpr int kMainWidth = 700;
constexpr int kMainHeight = 525;
// Win32's IDYES, the MessageBox answer for the Yes button.
constexpr int kIdYes = 6;

// Runs on the worker thread: each uninstall callback becomes a message box or the progress window
// on the one main window.
class WindowedUninstallFrontEnd : public UninstallFrontEnd
{
public:
    explicit WindowedUninstallFrontEnd(toolkit::WindowObject& mainWindow) : m_main(mainWindow) {}

    bool Confirm(const char* question, const char* title) override
    {
        return m_main.MessageBox(question, title, kMessageQuestion) == kIdYes;
    }
    void BeginProgress() override
    {
        std::string text = Text(kUninstallProgressText);
        // Closing the progress window closes the main window itself, which ends the message loop
        // as the worker's own Close does.
        m_progress = std::make_unique<ProgressWindow>(m_main, &ClosedByUser, &m_main, text.c_str());
    }
    void Progress(unsigned done, unsigned total) override
    {
        if (m_progress)
            m_progress->Update(done, total);
    }
    void EndProgress() override
    {
        if (m_progress)
            m_progress->Close();
        // Reset after Close, so Progress calls that come later find no window and do nothing.
        m_progress.reset();
    }
    void ShowMessage(const char* text, const char* title, unsigned flags) override
    {
        m_main.MessageBox(text, title, flags);
    }

private:
    // Static, so it fits a plain function pointer; the window comes back through the void* given
    // at construction.
    static void ClosedByUser(void* mainWindow) { static_cast<toolkit::WindowObject*>(mainWindow)->Close(); }

    toolkit::WindowObject& m_main;
    std::unique_ptr<ProgressWindow> m_progress;
};

} // namespace

int RunWindowedUninstall(const UninstallOptions& options)
{
    if (platform::UseRealDisplay() == platform::PresenterKind::Headless && !std::getenv("QV_PRESENTER"))
    {
        std::fprintf(stderr, "%s\n", Text(kNoDisplay));
        return 2;
    }
    toolkit::DisplayInfoRecord info = toolkit::DisplayInfo();
    toolkit::ToolkitApplication application;
    std::string title = Text(kUninstallTitle);
    // Centred from the display size: 1024 x 768 gives the origin 162, 121.
    std::unique_ptr<toolkit::WindowObject> mainWindow =
        application.CreateWindow((info.m_iWidth - kMainWidth) / 2, (info.m_iHeight - kMainHeight) / 2,
                                 kMainWidth, kMainHeight, title.c_str(), Text(kMainWindowOptions));
    if (!mainWindow)
        return kUninstallRecordError;

    std::atomic<int> exitCode{0};
    std::atomic<bool> workerDone{false};
    // Captures the locals by reference: they outlive the thread, since this function either joins
    // it or ends the process with _Exit.
    std::thread worker([&] {
        WindowedUninstallFrontEnd frontEnd(*mainWindow);
        UninstallResult result = RunUninstall(frontEnd, options);
        exitCode = result.status;
        // Set before Close, so when the loop ends the worker counts as done and is joined rather
        // than cut short.
        workerDone = true;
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
        // Closed by the user while the worker was busy: the program ends now.
        std::fflush(nullptr);
        // _Exit runs no destructors, so the still joinable std::thread is never destroyed (which
        // would call std::terminate); the code is 0 unless the worker stored one.
        std::_Exit(exitCode.load());
    }
    worker.join();
    return exitCode.load();
}

} // namespace installer
