/*
 * Hosts the script's windows on a user-interface thread that starts lazily, on the script's first
 * openWindow call. Open starts UiThread and blocks until that thread publishes the first window's
 * id under m_lock. UiThread then pumps messages until the destructor posts WM_QUIT. Closed runs on
 * the UI thread: while the script still runs it ends the process, and once Finish has set
 * m_runOver it only wakes Finish, which takes the screenshot and may wait for the user to close
 * the window.
 */
#include "tools/tessera/WindowHost.h"

#include "platform/Display.h"
#include "platform/Threads.h"
#include "platform/User.h"
#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/WindowManager.h"

#include <cstdio>
#include <cstdlib>

namespace tessera {

namespace {

// Where the first window opens on the screen.
constexpr int kWindowX = 40, kWindowY = 40;
// The diagnostics window of --debug-window: to the right of the first window.
constexpr int kDebugWindowGap = 20, kDebugWindowWidth = 520, kDebugWindowHeight = 400;

} // namespace

WindowHost::WindowHost(WindowSettings settings) : m_settings(std::move(settings))
{
    // With noWindow the openWindow hook stays empty, so the engine side has nothing to start.
    if (!m_settings.noWindow)
        m_ui.openWindow = [this](int width, int height, const std::string& title,
                                 const std::string& options) { return Open(width, height, title, options); };
}

WindowHost::~WindowHost()
{
    if (m_thread.joinable())
    {
        // WM_QUIT makes GetMessageA return 0, which ends the loop in UiThread; only then can the
        // join return.
        platform::PostThreadMessageA(m_uiThreadId, platform::WM_QUIT, 0, 0);
        m_thread.join();
    }
}

int WindowHost::Open(int width, int height, const std::string& title, const std::string& options)
{
    // Later calls never open another window. They return the first window's id while the manager
    // still knows it, else 0.
    if (m_started)
        return m_ui.manager && m_ui.manager->LookupUserWindow(m_firstWindow) ? m_firstWindow : 0;
    m_started = true;
    // A size of 0 or less falls back to the settings: CreateWindow(0, 0, ...) opens 640 x 480
    // unless --size changed it.
    const int w = width > 0 ? width : m_settings.width;
    const int h = height > 0 ? height : m_settings.height;
    // --frameless takes the caption and the border off whatever the script asks for.
    std::string frame = options;
    if (m_settings.frameless)
        frame += " noborder nocaption";
    // The title and frame are captured by value, because the thread outlives this call's
    // arguments.
    m_thread = std::thread([this, w, h, name = title.empty() ? m_settings.title : title, frame] {
        UiThread(w, h, name, frame);
    });
    std::unique_lock lock(m_lock);
    // m_ready is set even when the window could not open, so this wait always ends, and the call
    // then returns 0.
    m_changed.wait(lock, [this] { return m_ready; });
    return m_firstWindow;
}

void WindowHost::UiThread(int width, int height, std::string title, std::string options)
{
    // The presenter is chosen on the thread that will drive it.
    if (m_settings.headless)
        platform::SelectPresenter(platform::PresenterKind::Headless);
    else
        platform::UseRealDisplay();
    auto manager = std::make_unique<toolkit::WindowManager>();
    const int id = manager->OpenFrame(kWindowX, kWindowY, width, height, title.c_str(), options.c_str());
    // The close callback gets this WindowHost as its context pointer, which Closed casts back.
    if (id != 0)
        toolkit::SetCloseCallback(*manager, id, &WindowHost::Closed, this, true);
    if (id != 0 && m_settings.debugWindow)
    {
        // The diagnostics window sits to the right of the first one: with width 640 its x is 40 +
        // 640 + 20 = 700.
        const int diagnostics =
            manager->CreateWindow(0, kWindowX + width + kDebugWindowGap, kWindowY, kDebugWindowWidth,
                                  kDebugWindowHeight, "Diagnostics", "textonly");
        if (diagnostics != 0)
            manager->SetDebugWindow(diagnostics);
        // This makes the first window current again after the diagnostics window has been created.
        manager->SetCurrentWindow(id); // the script draws into its own window, not this one
    }
    {
        std::lock_guard lock(m_lock);
        m_uiThreadId = platform::GetCurrentThreadId();
        m_firstWindow = id;
        // When the open failed, the manager stays unpublished, so Open and Finish see no window.
        m_ui.manager = id != 0 ? manager.get() : nullptr;
        m_ui.hostWindow = id;
        m_ready = true;
    }
    m_changed.notify_all();
    platform::MSG message{};
    // Both 0 (WM_QUIT) and -1 (error) from GetMessageA end the loop.
    while (platform::GetMessageA(&message, nullptr, 0, 0) > 0)
    {
        platform::TranslateMessage(&message);
        platform::DispatchMessageA(&message);
    }
    // The manager and its windows are destroyed on the thread that created them.
    manager.reset();
}

void WindowHost::Closed(void* self)
{
    auto* host = static_cast<WindowHost*>(self);
    {
        std::lock_guard lock(host->m_lock);
        // Once the run is over, a close only wakes Finish's wait.
        if (host->m_runOver)
        {
            host->m_closed = true;
            host->m_changed.notify_all();
            return;
        }
    }
    // Closing the window while the script runs ends the program: the script
    // has nothing left to draw on.
    std::fflush(stdout);
    // stdout is flushed first so the script's output comes before this line. std::_Exit ends the
    // process at once, without destructors or atexit handlers, while the engine thread is still
    // running.
    std::fputs("tessera: the window was closed while the script ran\n", stderr);
    std::_Exit(2);
}

bool WindowHost::Finish(std::string& error)
{
    {
        std::lock_guard lock(m_lock);
        // Set before anything else, so that a close from here on no longer ends the program.
        m_runOver = true;
    }
    if (!Opened() || !m_ui.manager)
    {
        if (m_settings.screenshot.empty())
            return true;
        error = "the script opened no window, so there is no screenshot";
        return false;
    }
    toolkit::WindowManager& manager = *m_ui.manager;
    bool ok = true;
    if (!m_settings.screenshot.empty())
    {
        // Bring every picture drawn off-screen to the screen, paint, then save.
        manager.RefreshAll();
        scriptui::RedrawHostWindows(m_ui);
        // UpdateWindow runs on the UI thread so each live user window paints its pending updates
        // before the first one is saved.
        manager.RunOnUiThread([&] {
            const toolkit::ObjectRegistry& registry = manager.Registry();
            for (toolkit::RegistryEntry* e = registry.First(); e; e = toolkit::ObjectRegistry::Next(*e))
                if (e->IsAlive() && e->m_iKind == toolkit::ObjectKind::UserWindow && e->m_hWnd)
                    platform::UpdateWindow(e->m_hWnd);
        });
        toolkit::RegistryEntry* first = manager.Lookup(m_firstWindow);
        if (!first || !platform::SaveWindowPng(first->m_hWnd, m_settings.screenshot.c_str()))
        {
            error = "cannot write the screenshot " + m_settings.screenshot;
            ok = false;
        }
    }
    // The wait happens only with the Sdl presenter, where a user can close the window; a headless
    // run never waits.
    if (m_settings.waitForClose && platform::CurrentPresenter() == platform::PresenterKind::Sdl)
    {
        manager.ForceRefresh(m_firstWindow);
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_closed; });
    }
    return ok;
}

} // namespace tessera
