#pragma once

#include "platform/Types.h"
#include "toolkit/controls/WindowSystem.h"
#include "toolkit/windows/ObjectRegistry.h"
#include "toolkit/windows/Protocol.h"
#include "toolkit/windows/Shadow.h"
#include "toolkit/windows/UserWindow.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace toolkit {

struct Request;

// The window manager: names every object by an id and makes every window on the
// user-interface thread on behalf of the thread that asks.
//
// It is made on the user-interface thread, which must then run a message loop: the
// other operations may be called from any thread and carry their work over to the
// user-interface thread with the request message, sent to the hidden main window.
// Operations answer 0 (or do nothing) for an id that does not name a live object of
// the kind they need.
class WindowManager final : public WindowSystemHandler
{
public:
    // Objects larger than this on either side are refused: their pixels alone would
    // take more than a gigabyte.
    static constexpr int kMaxExtent = 16384;
    // SelectFirstWindow looks for ids below this.
    static constexpr int kFirstWindowSearchLimit = 10'000'000;
    // How long a caller sleeps between looks at a busy window.
    static constexpr platform::DWORD kBusyPollMilliseconds = 1;

    // Starts the window system on the calling thread, which becomes the
    // user-interface thread. Closing the first user window closes `applicationWindow`,
    // or ends the message loop when there is none.
    explicit WindowManager(platform::HINSTANCE instance = nullptr, platform::HWND applicationWindow = nullptr,
                           ThemeLibraryLoader* themeLoader = nullptr);
    // Tears everything down; on the user-interface thread.
    ~WindowManager() override;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The live window manager, or null.
    static WindowManager* Current();

    WindowSystem& System() { return *m_pSystem; }
    const ObjectRegistry& Registry() const { return m_registry; }

    // Makes the hidden main window and the first user window, which becomes the
    // current window; `text` goes into its options after "title,". On the
    // user-interface thread. Answers the first window's id, or 0.
    int OpenFrame(int x, int y, int width, int height, const char* title, const char* text);

    RegistryEntry* Lookup(int id) const { return m_registry.Lookup(id); }
    RegistryEntry* LookupByHandle(platform::HWND window) const { return m_registry.LookupByHandle(window); }
    // The user window (kind 4) of that id, or null.
    UserWindow* LookupUserWindow(int id) const;
    // Destroys the object and retires its id.
    void Remove(int id);

    int CreateWindow(int parentId, int x, int y, int width, int height, const char* title,
                     const char* options);
    int CreateChildOfCurrent(int x, int y, int width, int height, const char* title, const char* options);
    int CreateScrollBar(int windowId, int x, int y, int width, int height, const char* options);
    int CreateImage(int width, int height);
    int CreateMenu();
    int AddMenuItem(int menuId, const char* text);
    int SetMenu(int menuId);

    int SetCurrentWindow(int id);
    int SelectFirstWindow();
    int CurrentWindow() const { return m_iCurrentWindow.load(std::memory_order_acquire); }

    int BringToFront(int id);
    int BringCurrentToFront() { return BringToFront(CurrentWindow()); }
    void MinimizeFirst();
    int ShowWindow(int id);
    int HideWindow(int id);
    int CloseWindow(int id);

    int Width(int id) const;
    int Height(int id) const;

    platform::HWND MainWindow() const { return m_hMainWindow.load(std::memory_order_acquire); }
    UserWindow* MainUserWindow() const { return m_pMainUserWindow.load(std::memory_order_acquire); }

    // Diagnostics go to the sink when one is set and are dropped otherwise.
    using DiagnosticSink = std::function<void(const std::string&)>;
    void SetDiagnosticSink(DiagnosticSink sink);
    void Diagnostic(const std::string& text);

    // Runs the function on the user-interface thread while the caller waits.
    bool RunOnUiThread(const std::function<void()>& function);
    bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

    // How ShadowText draws (SetShadow).
    ShadowSettings m_shadowSettings;

    platform::LRESULT MainWindowMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                        platform::LPARAM) override;
    platform::LRESULT UserWindowMessage(platform::HWND, platform::UINT, platform::WPARAM,
                                        platform::LPARAM) override;

private:
    bool SendRequest(RequestSelector selector, platform::LPARAM parameter);
    platform::LRESULT HandleRequest(platform::WPARAM selector, platform::LPARAM parameter);

    // The user-interface thread's side of a create request, by request type.
    void CarryOut(Request& request);
    void MakeUserWindow(Request& request);
    void MakeImage(Request& request);
    void MakeScrollBar(Request& request);
    void DestroyControl(RegistryEntry& entry);

    // The creation message of a user window: its surfaces, colours, font and entry.
    void AdoptUserWindow(platform::HWND window, Request& request);
    void SetUpFont(UserWindow& window);
    void PaintUserWindow(UserWindow& window);
    void UserWindowDestroyed(RegistryEntry& entry);
    void TearDown();

    std::unique_ptr<WindowSystem> m_pSystem;
    ObjectRegistry m_registry;
    std::thread::id m_uiThread;

    std::atomic<platform::HWND> m_hMainWindow{nullptr};
    platform::HDC m_hMainScreen = nullptr;
    platform::HDC m_hMainOffScreen = nullptr;
    platform::HBITMAP m_hMainOffScreenBitmap = nullptr;
    platform::HGDIOBJ m_hMainOldBitmap = nullptr;
    int m_iMainLineHeight = 0;
    platform::POINT m_ptMainClient{};
    std::atomic<UserWindow*> m_pMainUserWindow{nullptr};
    std::atomic<int> m_iCurrentWindow{0};
    std::vector<UserWindow*> m_userWindows; // user-interface thread only
    bool m_bTearingDown = false;

    std::mutex m_diagnosticLock;
    DiagnosticSink m_diagnosticSink;
};

} // namespace toolkit
