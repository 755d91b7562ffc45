// Events and waits: a worker thread names the events it waits for, the user-interface
// thread registers them and suspends the worker inside the request, and the window
// procedures wake it when one of them happens. Also the calls that run a function on the
// user-interface thread for a worker (and the message box through it), and the key
// buffer and mouse state that workers read without waiting.

#include "toolkit/windows/WindowManager.h"

#include "platform/Threads.h"
#include "platform/User.h"

namespace toolkit {

using namespace platform;

namespace {

// How long GetKey sleeps between looks at an empty key buffer.
constexpr DWORD kKeyPollMilliseconds = 5;
// The window through which message boxes run on the user-interface thread.
constexpr int kMessageBoxCarrier = 1;

HANDLE DuplicateCurrentThread()
{
    HANDLE thread = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return thread;
}

} // namespace

int WindowManager::WaitForEvents(int id, const char* list)
{
    RegistryEntry* entry = m_registry.Lookup(id, ObjectKind::UserWindow);
    if (!entry || !entry->m_pUserWindow || !IsWindow(entry->m_hWnd))
        return 0;
    // Waiting suspends the caller through the user-interface thread, which would then
    // never run again.
    if (OnUiThread())
        return 0;

    PendingWait wait;
    auto add = [&](int kind, std::string name) {
        WaitRecord record;
        record.m_sName = std::move(name);
        record.m_iKind = kind;
        record.m_pWindow = entry;
        record.m_hWnd = entry->m_hWnd;
        wait.m_records.push_back(std::move(record));
    };
    const bool listRead = ForEachWaitName(list, [&](std::string_view name) {
        if (const auto kind = EventKindOf(name))
            add(*kind, {});
        if (name.size() >= kMaxObjectNameLength)
            return;
        const int count = m_registry.Count();
        int seen = 0;
        for (RegistryEntry* object = m_registry.First(); object && seen < count;
             object = ObjectRegistry::Next(*object), ++seen)
        {
            if (object->IsAlive() && !object->m_sName.empty() && SameEventName(object->m_sName, name))
            {
                add(kEventNamedObject, object->m_sName);
                break;
            }
        }
    });
    if (!listRead)
        return 0;

    MSG message{};
    PeekMessageA(&message, MainWindow(), 0, 0, PM_NOREMOVE);
    if (wait.m_records.empty())
        return 1;

    wait.m_hThread = DuplicateCurrentThread();
    for (WaitRecord& record : wait.m_records)
        record.m_hThread = wait.m_hThread;
    wait.m_iSpin.store(1, std::memory_order_release);
    // The user-interface thread registers the records and suspends this thread; the
    // send returns only when an event has resumed it.
    if (!SendRequest(RequestSelector::SuspendWaiter, reinterpret_cast<LPARAM>(&wait)))
    {
        CloseHandle(wait.m_hThread);
        return 0;
    }
    while (wait.m_iSpin.load(std::memory_order_acquire) != 0)
        SwitchToThread();
    return 1;
}

void WindowManager::SuspendWaiter(PendingWait& wait)
{
    m_waitList.Append(std::move(wait.m_records));
    m_waitState.m_iWaiterSuspended.store(1, std::memory_order_release);
    SuspendThread(wait.m_hThread);
    wait.m_iSpin.store(0, std::memory_order_release);
}

void WindowManager::DeliverEvent(int kind, HWND window, const RegistryEntry* object)
{
    m_waitState.m_iDelivering.store(1, std::memory_order_release);
    HANDLE thread = m_waitList.Deliver(kind, window, object ? &object->m_sName : nullptr);
    m_waitState.m_iWaiterSuspended.store(0, std::memory_order_release);
    if (thread)
    {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    m_waitState.m_iDelivering.store(0, std::memory_order_release);
}

void WindowManager::ForgetWaits(HWND window)
{
    // A window that goes away lets its waiter go: no event can come any more.
    if (HANDLE thread = m_waitList.Forget(window))
    {
        ResumeThread(thread);
        CloseHandle(thread);
    }
}

int WindowManager::RunOnUserInterfaceThread(int id, UiFunction function, void* object, void* data)
{
    if (!LookupUserWindow(id) || !function)
        return 0;
    if (OnUiThread())
    {
        function(object, data);
        return 0;
    }
    UiThreadCall call;
    call.m_pFunction = function;
    call.m_pObject = object;
    call.m_pData = data;
    call.m_hThread = DuplicateCurrentThread();
    if (!SendRequest(RequestSelector::RunOnUiThread, reinterpret_cast<LPARAM>(&call)))
    {
        CloseHandle(call.m_hThread);
        return 0;
    }
    while (call.m_iDone.load(std::memory_order_acquire) == 0)
        SwitchToThread();
    return 0;
}

void WindowManager::RunCall(UiThreadCall& call)
{
    if (call.m_hThread)
        SuspendThread(call.m_hThread);
    call.m_pFunction(call.m_pObject, call.m_pData);
    call.m_iDone.store(1, std::memory_order_release);
    if (call.m_hThread)
    {
        ResumeThread(call.m_hThread);
        CloseHandle(call.m_hThread);
    }
}

int WindowManager::MessageBoxWith(DialogFunction dialog, int id, const char* text, const char* caption,
                                  UINT type)
{
    struct Arguments
    {
        DialogFunction m_pDialog;
        HWND m_hOwner;
        const char* m_sText;
        const char* m_sCaption;
        UINT m_uType;
        int m_iResult;
    };
    // Like every operation by id, a window that is not there answers 0 (and no box that
    // nobody owns comes up).
    RegistryEntry* owner = m_registry.Lookup(id, ObjectKind::UserWindow);
    if (!owner || !dialog)
        return 0;
    Arguments arguments{dialog, owner->m_hWnd, text, caption, type, 0};
    RunOnUserInterfaceThread(
        kMessageBoxCarrier,
        [](void* object, void*) {
            auto& call = *static_cast<Arguments*>(object);
            call.m_iResult = call.m_pDialog(call.m_hOwner, call.m_sText, call.m_sCaption, call.m_uType);
        },
        &arguments, nullptr);
    return arguments.m_iResult;
}

int WindowManager::KeyAvailable(int id) const
{
    UserWindow* window = LookupUserWindow(id);
    return window && window->m_keyBuffer.Available() ? 1 : 0;
}

int WindowManager::ReadKey(int id)
{
    UserWindow* window = LookupUserWindow(id);
    return window ? window->m_keyBuffer.Pop() : 0;
}

int WindowManager::GetKey(int id)
{
    for (;;)
    {
        UserWindow* window = LookupUserWindow(id);
        if (!window)
            return 0;
        if (window->m_keyBuffer.Available())
            return window->m_keyBuffer.Pop();
        // "AnyKey" is no event: unless an object carries that name the wait answers at
        // once, and this polls.
        if (WaitForEvents(id, "AnyKey") == 0)
            return 0;
        Sleep(kKeyPollMilliseconds);
    }
}

int WindowManager::SetKeyCallback(int id, UserWindow::Callback callback, void* argument)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    window->m_pKeyCallback.store(nullptr, std::memory_order_release);
    window->m_pKeyArgument.store(argument, std::memory_order_release);
    window->m_pKeyCallback.store(callback, std::memory_order_release);
    return 1;
}

int WindowManager::WasClicked(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    const bool clicked = window->m_mouse.TakeClicked();
    MSG message{};
    PeekMessageA(&message, window->m_hWnd, 0, 0, PM_NOREMOVE);
    return clicked ? 1 : 0;
}

int WindowManager::WasMoved(int id)
{
    UserWindow* window = LookupUserWindow(id);
    return window && window->m_mouse.TakeMoved() ? 1 : 0;
}

int WindowManager::ClearMouseFlags(int id)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    window->m_mouse.ClearFlags();
    return 1;
}

int WindowManager::MousePosition(int id, int* x, int* y)
{
    UserWindow* window = LookupUserWindow(id);
    if (!window)
        return 0;
    int mouseX = 0, mouseY = 0;
    const bool seen = window->m_mouse.Position(mouseX, mouseY);
    if (x)
        *x = mouseX;
    if (y)
        *y = mouseY;
    return seen ? 1 : 0;
}

} // namespace toolkit
