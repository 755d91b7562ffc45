#pragma once

// The interests that waiting worker threads have registered: one record per event kind
// or object name a worker waits for on a window. Used only on the user-interface
// thread: the worker's records are appended there, inside the request that suspends it,
// so that no event can slip in between registering and suspending.

#include "platform/Threads.h"
#include "toolkit/controls/Events.h"

#include <atomic>
#include <string>
#include <vector>

namespace toolkit {

struct WaitRecord
{
    std::string m_sName; // kEventNamedObject: the name of the object waited for
    int m_iKind = 0;
    platform::HANDLE m_hThread = nullptr; // the waiting thread (shared by its records)
    const void* m_pWindow = nullptr;      // the registry entry of the window
    platform::HWND m_hWnd = nullptr;      // its Win32 window
};

class WaitList
{
public:
    void Append(std::vector<WaitRecord> records);

    // An event of `kind` in the window `window`, raised for the object called
    // `objectName` (or null). At the first record of that window that matches (same kind,
    // or both named alike), every record of the window is removed and the matching
    // record's thread is answered; null when nothing matched.
    platform::HANDLE Deliver(int kind, platform::HWND window, const std::string* objectName);
    // Removes every record of the window; answers the thread that waited, or null.
    platform::HANDLE Forget(platform::HWND window);

    std::size_t Size() const { return m_records.size(); }
    const std::vector<WaitRecord>& Records() const { return m_records; }

private:
    std::vector<WaitRecord> m_records; // in registration order
};

// The process-wide state of waiting, read by any thread.
struct WaitState
{
    std::atomic<int> m_iWaiterSuspended{0}; // set by a suspension, cleared by every delivery
    std::atomic<int> m_iDelivering{0};      // set while an event is being delivered
};

} // namespace toolkit
