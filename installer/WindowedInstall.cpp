#include "installer/WindowedInstall.h"

#include "installer/FinishScreen.h"
#include "installer/HostFrame.h"
#include "installer/ProgressWindow.h"
#include "installer/Texts.h"
#include "installer/WelcomeScreen.h"
#include "platform/ShellLink.h"
#include "platform/Threads.h"
#include "platform/Win32.h"
#include "toolkit/app/ToolkitApplication.h"
#include "toolkit/app/WindowObject.h"
#include "toolkit/windows/Drawing.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace installer {

namespace {

constexpr int kMainWidth = 700;
constexpr int kMainHeight = 525;
// The install worker's stack: the install sequence keeps its buffers on the
// heap, so a small stack serves it (the platform may round it up).
constexpr unsigned kWorkerStack = 100'000;
constexpr platform::UINT kIdYes = 6;

class WindowedFrontEnd : public InstallFrontEnd
{
public:
    WindowedFrontEnd(toolkit::WindowObject& mainWindow, const DisplayDescription& display, HostFrame& host)
        : m_main(mainWindow), m_display(display), m_host(host)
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
        m_progress = std::make_unique<ProgressWindow>(m_main, &ClosedByUser, &m_host);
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
    void Finish(InstallSession& session) override
    {
        FinishScreen finish(m_main, session, m_display, &ClosedByUser, &m_host);
        finish.Run();
    }

private:
    // The user closed the progress window or the finish screen: the program
    // ends, whatever the worker is doing (this runs on the user-interface thread).
    static void ClosedByUser(void* host) { static_cast<HostFrame*>(host)->Close(); }

    toolkit::WindowObject& m_main;
    DisplayDescription m_display;
    HostFrame& m_host;
    std::unique_ptr<WelcomeScreen> m_welcome;
    std::unique_ptr<ProgressWindow> m_progress;
};

// What the install worker is handed, and what it leaves for the program's end.
struct WorkerContext
{
    InstallOptions options;
    toolkit::WindowObject* mainWindow = nullptr;
    DisplayDescription display;
    HostFrame* host = nullptr;
    std::atomic<int> exitCode{0};
    std::atomic<bool> ending{false};
};

// Sends the close request to the host frame, waits until it was handled,
// and ends the calling thread: every path of the install worker ends here.
[[noreturn]] void EndWorker(WorkerContext& context)
{
    context.ending = true;
    context.host->Close();
    platform::_endthreadex(0);
}

unsigned InstallWorker(void* argument)
{
    auto& context = *static_cast<WorkerContext*>(argument);
    {
        // The screens go before the worker ends: they are the worker's, and
        // the window system is torn down once the message loop is over.
        WindowedFrontEnd frontEnd(*context.mainWindow, context.display, *context.host);
        InstallSession session(std::move(context.options), frontEnd);
        const InstallOutcome outcome = session.Run();
        context.exitCode = outcome == InstallOutcome::Cancelled ? 0 : int(outcome);
    }
    EndWorker(context);
}

} // namespace

WindowOrigin MainWindowOrigin(int displayWidth, int displayHeight)
{
    return {std::max(0, (displayWidth - kMainWidth) / 2), std::max(0, (displayHeight - kMainHeight) / 2)};
}

int RunWindowedInstall(InstallOptions options)
{
    // Without a display the windows would wait unseen for a click that
    // cannot come (QV_PRESENTER=headless asks for exactly that, for tests).
    if (platform::UseRealDisplay() == platform::PresenterKind::Headless && !std::getenv("QV_PRESENTER"))
    {
        std::fprintf(stderr, "%s\n", Text(kNoDisplay));
        return 2;
    }
    // COM as the shell links need it, on this thread for the program's life.
    platform::OleInitialize(nullptr);

    platform::HINSTANCE instance = platform::GetModuleHandleA(nullptr);
    HostFrame host(instance);
    toolkit::ToolkitApplication application(instance, host.Handle());

    platform::DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    platform::EnumDisplaySettingsA(nullptr, platform::ENUM_CURRENT_SETTINGS, &mode);
    const WindowOrigin origin = MainWindowOrigin(int(mode.dmPelsWidth), int(mode.dmPelsHeight));
    std::string title = Text(kTitle);
    std::unique_ptr<toolkit::WindowObject> mainWindow = application.CreateWindow(
        origin.x, origin.y, kMainWidth, kMainHeight, title.c_str(), Text(kMainWindowOptions));
    if (!mainWindow)
        return int(InstallOutcome::FileError);

    toolkit::DisplayInfoRecord info = toolkit::DisplayInfo();
    WorkerContext context;
    context.options = std::move(options);
    context.mainWindow = mainWindow.get();
    context.display =
        DisplayDescription{info.m_iIs16Bit != 0, info.m_iHeight, info.m_iWidth, info.m_iHeight2};
    context.host = &host;
    unsigned workerId = 0;
    const uintptr_t worker =
        platform::_beginthreadex(nullptr, kWorkerStack, &InstallWorker, &context, 0, &workerId);

    platform::MSG message{};
    while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        platform::TranslateMessage(&message);
        platform::DispatchMessageA(&message);
    }
    if (!context.ending)
    {
        // The user closed a window while the worker was busy or waiting: the
        // program ends at once, as closing the host frame ends it.
        std::fflush(nullptr);
        std::_Exit(context.exitCode.load());
    }
    const auto handle = reinterpret_cast<platform::HANDLE>(worker);
    platform::WaitForSingleObject(handle, platform::INFINITE);
    platform::CloseHandle(handle);
    return context.exitCode.load();
}

} // namespace installer
