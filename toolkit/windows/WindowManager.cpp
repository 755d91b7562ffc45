/*
 * Runs the window manager's lifetime and its hand-over of work to the user-interface thread. The
 * constructor records the calling thread as that thread, installs the manager as the window
 * system's handler and publishes it for Current(). Worker threads reach that thread through
 * SendRequest, a synchronous send of the request message to the hidden main window, which
 * HandleRequest dispatches by selector. The by-id operations look the object up and either act at
 * once or wrap the platform calls in RunOnUiThread. Diagnostics go to an optional sink and, when a
 * debug window is set, are also printed into it.
 */
#include "toolkit/windows/WindowManager.h"

#include "platform/Gdi.h"
#include "platform/ProcessClock.h"
#include "platform/User.h"
#include "toolkit/windows/Request.h"

#include <cstdlib>

namespace toolkit {

using namespace platform;

namespace {

// What Current() answers: set at the end of construction and cleared by the destructor.
std::atomic<WindowManager*> g_pCurrentManager{nullptr};

}

Request::Request() = default;
Request::~Request() = default;

WindowManager* WindowManager::Current()
{
    return g_pCurrentManager.load(std::memory_order_acquire);
}

WindowManager::WindowManager(HINSTANCE instance, HWND applicationWindow, ThemeLibraryLoader* themeLoader)
    : m_pSystem(WindowSystem::Create(instance, applicationWindow, themeLoader)),
      m_uiThread(std::this_thread::get_id())
{
    m_pSystem->SetHandler(this);
    // The variable's text is read with atoi, so a value that is not a number gives 0, which means
    // no debug window.
    if (const char* debugWindow = std::getenv(kDebugWindowVariable))
        m_iDebugWindow.store(std::atoi(debugWindow), std::memory_order_release);
    g_pCurrentManager.store(this, std::memory_order_release);
}

WindowManager::~WindowManager()
{
    TearDown();
    WindowManager* self = this;
    // Clears the global only while it still names this manager, so destroying one manager cannot
    // unpublish another that was made later.
    g_pCurrentManager.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void WindowManager::TearDown()
{
    m_bTearingDown = true;
    // Newest first, so that children go before the windows that hold them.
    std::vector<RegistryEntry*> entries;
    // The registry is copied into a list first because it is only walked forward, and destruction
    // must run backwards.
    for (RegistryEntry* entry = m_registry.First(); entry; entry = ObjectRegistry::Next(*entry))
        entries.push_back(entry);
    HWND main = MainWindow();
    // The menu is detached from the main window before the loop destroys the menu objects.
    if (main)
        platform::SetMenu(main, nullptr);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        RegistryEntry& entry = **it;
        if (!entry.IsAlive())
            continue;
        switch (entry.m_iKind)
        {
        case ObjectKind::UserWindow:
            if (IsWindow(entry.m_hWnd))
                DestroyWindow(entry.m_hWnd);
            break;
        case ObjectKind::Menu:
            DestroyMenu(entry.m_hMenu);
            break;
        case ObjectKind::Image:
            // An image has no window handle; only its surfaces are released.
            if (entry.m_pUserWindow)
                entry.m_pUserWindow->ReleaseSurfaces();
            break;
        default:
            if (IsWindow(entry.m_hWnd))
                DestroyWindow(entry.m_hWnd);
            break;
        }
        // Only live entries reach this point, so each object is destroyed and retired at most
        // once.
        m_registry.MarkRemoved(entry);
    }
    if (main)
    {
        if (m_hMainOffScreen)
        {
            // The original bitmap is selected back first, because GDI cannot delete a bitmap that
            // is still selected into a device context.
            SelectObject(m_hMainOffScreen, m_hMainOldBitmap);
            DeleteDC(m_hMainOffScreen);
            DeleteObject(m_hMainOffScreenBitmap);
        }
        if (m_hMainScreen)
            ReleaseDC(main, m_hMainScreen);
        // The main window first gets WM_CLOSE so its own procedure can react; DestroyWindow
        // follows only if it is still there.
        SendMessageA(main, WM_CLOSE, 0, 0);
        if (IsWindow(main))
            DestroyWindow(main);
        m_hMainWindow.store(nullptr, std::memory_order_release);
    }
    // The handler is unhooked before the window system is released, so no later message reaches
    // this manager.
    m_pSystem->SetHandler(nullptr);
    m_pSystem.reset();
}

UserWindow* WindowManager::LookupUserWindow(int id) const
{
    RegistryEntry* entry = m_registry.Lookup(id, ObjectKind::UserWindow);
    return entry ? entry->m_pUserWindow.get() : nullptr;
}

void WindowManager::Remove(int id)
{
    // Any kind may be removed. The id is retired after the destruction request, whatever that
    // request did.
    RegistryEntry* entry = m_registry.Lookup(id);
    if (!entry)
        return;
    switch (entry->m_iKind)
    {
    case ObjectKind::Menu:
        // The lambdas capture by reference, which works because RunOnUiThread returns only after
        // the user-interface thread has run them.
        RunOnUiThread([&] { DestroyMenu(entry->m_hMenu); });
        break;
    case ObjectKind::UserWindow:
        RunOnUiThread([&] {
            if (IsWindow(entry->m_hWnd))
                DestroyWindow(entry->m_hWnd);
        });
        break;
    case ObjectKind::Image:
        RunOnUiThread([&] { entry->m_pUserWindow->ReleaseSurfaces(); });
        break;
    default:
        SendRequest(RequestSelector::DestroyControl, reinterpret_cast<LPARAM>(entry));
        break;
    }
    m_registry.MarkRemoved(*entry);
}

// Answers false only when there is no main window. True means the message was sent and handled
// (SendMessageA blocks until then), not that the request succeeded.
bool WindowManager::SendRequest(RequestSelector selector, LPARAM parameter)
{
    HWND main = MainWindow();
    if (!main)
        return false;
    SendMessageA(main, kRequestMessage, static_cast<WPARAM>(selector), parameter);
    return true;
}

// Answers false when there is no main window, and the function has then not run.
bool WindowManager::RunOnUiThread(const std::function<void()>& function)
{
    if (OnUiThread())
    {
        function();
        return true;
    }
    UiThreadCall call;
    // m_hThread stays null, so RunCall does not suspend this caller. The blocking send alone keeps
    // the function and the call alive on this stack.
    call.m_pFunction = [](void* object, void*) { (*static_cast<const std::function<void()>*>(object))(); };
    call.m_pObject = const_cast<std::function<void()>*>(&function);
    return SendRequest(RequestSelector::RunOnUiThread, reinterpret_cast<LPARAM>(&call));
}

LRESULT WindowManager::HandleRequest(WPARAM selector, LPARAM parameter)
{
    // A null parameter is ignored, and every selector answers 0.
    switch (static_cast<RequestSelector>(selector))
    {
    case RequestSelector::Create:
        if (parameter)
            CarryOut(*reinterpret_cast<Request*>(parameter));
        return 0;
    case RequestSelector::DestroyControl:
        if (parameter)
            DestroyControl(*reinterpret_cast<RegistryEntry*>(parameter));
        return 0;
    case RequestSelector::RunOnUiThread:
        if (parameter)
            RunCall(*reinterpret_cast<UiThreadCall*>(parameter));
        return 0;
    case RequestSelector::SuspendWaiter:
        if (parameter)
            SuspendWaiter(*reinterpret_cast<PendingWait*>(parameter));
        return 0;
    case RequestSelector::Unused:
        return 0;
    }
    return 0;
}

void WindowManager::DestroyControl(RegistryEntry& entry)
{
    // DestroyWindow is called only for the four windowed control kinds. For other kinds only the
    // objects they hold are released below.
    if ((entry.m_iKind == ObjectKind::ScrollBar || entry.m_iKind == ObjectKind::Button ||
         entry.m_iKind == ObjectKind::ListBox || entry.m_iKind == ObjectKind::EditBox) &&
        IsWindow(entry.m_hWnd))
        DestroyWindow(entry.m_hWnd);
    // A button's font goes with it; its caption stays for callers that still hold it.
    if (entry.m_pButton && entry.m_pButton->m_hFont)
    {
        DeleteObject(entry.m_pButton->m_hFont);
        entry.m_pButton->m_hFont = nullptr;
    }
    // A list box's data texts, brush and font, and an edit box's text buffer, go too.
    if (entry.m_pListBox)
    {
        entry.m_pListBox->m_dataList.clear();
        // shrink_to_fit hands back the capacity that clear keeps.
        entry.m_pListBox->m_dataList.shrink_to_fit();
        entry.m_pListBox->ReleaseObjects();
    }
    if (entry.m_pEditBox)
        entry.m_pEditBox->m_pTextBuffer.reset();
}

int WindowManager::CreateMenu()
{
    HMENU menu = platform::CreateMenu();
    if (!menu)
        return 0;
    auto entry = std::make_unique<RegistryEntry>();
    entry->m_iKind = ObjectKind::Menu;
    entry->m_hMenu = menu;
    // The id is given by the registry when the entry is appended.
    return m_registry.Append(std::move(entry)).Id();
}

int WindowManager::AddMenuItem(int menuId, const char* text)
{
    RegistryEntry* entry = m_registry.Lookup(menuId, ObjectKind::Menu);
    if (!entry)
        return 0;
    // Every item gets the same command value, kMenuItemCommand, and a null text becomes an empty
    // item.
    return AppendMenuA(entry->m_hMenu, MF_STRING, kMenuItemCommand, text ? text : "") ? 1 : 0;
}

int WindowManager::SetMenu(int menuId)
{
    RegistryEntry* entry = m_registry.Lookup(menuId, ObjectKind::Menu);
    HWND main = MainWindow();
    if (!entry || !main)
        return 0;
    BOOL done = FALSE;
    // done is written on the user-interface thread and read here only after the send has returned.
    RunOnUiThread([&] { done = platform::SetMenu(main, entry->m_hMenu); });
    return done ? 1 : 0;
}

int WindowManager::SetCurrentWindow(int id)
{
    if (!LookupUserWindow(id))
        return 0;
    m_iCurrentWindow.store(id, std::memory_order_release);
    return 1;
}

int WindowManager::SelectFirstWindow()
{
    // The limit is a sentinel: if it is still there after the loop, no live user window with a
    // smaller id exists and nothing changes.
    int first = kFirstWindowSearchLimit;
    for (RegistryEntry* entry = m_registry.First(); entry; entry = ObjectRegistry::Next(*entry))
    {
        if (entry->IsAlive() && entry->m_iKind == ObjectKind::UserWindow && entry->Id() < first)
            first = entry->Id();
    }
    if (first == kFirstWindowSearchLimit)
        return 0;
    m_iCurrentWindow.store(first, std::memory_order_release);
    return 1;
}

int WindowManager::BringToFront(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    RunOnUiThread([&] {
        SetWindowPos(window->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(window->m_hWnd);
        platform::SetFocus(window->m_hWnd);
    });
    return 1;
}

void WindowManager::MinimizeFirst()
{
    constexpr int kFirstId = 1;
    // Only the window with id 1 is touched, and only if it is a live user window.
    if (UserWindow* window = LookupUserWindow(kFirstId))
        RunOnUiThread([&] { platform::ShowWindow(window->m_hWnd, SW_MINIMIZE); });
}

int WindowManager::ShowWindow(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    window->m_bPaintPending.store(true, std::memory_order_release);
    RunOnUiThread([&] {
        platform::ShowWindow(window->m_hWnd, SW_SHOW);
        InvalidateRect(window->m_hWnd, nullptr, FALSE);
    });
    return 1;
}

int WindowManager::HideWindow(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    RunOnUiThread([&] { platform::ShowWindow(window->m_hWnd, SW_HIDE); });
    return 1;
}

int WindowManager::CloseWindow(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    // Sent straight to the window. SendMessageA runs it on the thread that owns the window while
    // this caller waits.
    SendMessageA(window->m_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

int WindowManager::Width(int id) const
{
    // Works for an entry of any kind, not just windows. An unknown id answers 0.
    RegistryEntry* entry = m_registry.Lookup(id);
    return entry ? entry->m_iWidth : 0;
}

int WindowManager::Height(int id) const
{
    RegistryEntry* entry = m_registry.Lookup(id);
    return entry ? entry->m_iHeight : 0;
}

void WindowManager::SetDiagnosticSink(DiagnosticSink sink)
{
    std::lock_guard lock(m_diagnosticLock);
    m_diagnosticSink = std::move(sink);
}

void WindowManager::Diagnostic(const std::string& text)
{
    // Looked up outside the lock. An id of 0, or one that is not a user window, means the text
    // goes only to the sink.
    UserWindow* debug = LookupUserWindow(DebugWindow());
    DiagnosticPrinter printer;
    {
        std::lock_guard lock(m_diagnosticLock);
        if (m_diagnosticSink)
            m_diagnosticSink(text);
        if (!debug)
            return;
        // The printer is copied under the lock, so a concurrent SetDiagnosticPrinter cannot
        // replace it while it is printing.
        printer = m_diagnosticPrinter;
    }
    // The debug window's line: the processor clock, the text, a line end. Printed without
    // the lock: printing waits for the window's surfaces, whose holder may write a line.
    const std::string line = std::to_string(platform::ProcessMillis()) + ": " + text + "\n";
    if (printer)
        printer(*debug, line);
    else
        PrintDiagnostic(*debug, line);
}

bool WindowManager::DiagnosticsWanted() const
{
    // A nonzero debug id answers true even before that window exists, so callers may format text
    // that is then only given to the sink.
    if (DebugWindow() != 0)
        return true;
    std::lock_guard lock(m_diagnosticLock);
    return static_cast<bool>(m_diagnosticSink);
}

void WindowManager::SetDiagnosticPrinter(DiagnosticPrinter printer)
{
    std::lock_guard lock(m_diagnosticLock);
    m_diagnosticPrinter = std::move(printer);
}

} // namespace toolkit
