#pragma once
// What the platform knows about one thread: its id, its suspend count, its
// exit state, and a slot for the display library's per-thread data (its
// message queue). Every thread that calls into the layer gets one (threads we
// did not start too, made on first use).

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/Types.h"

namespace platform::detail {

struct ThreadRecord
{
    DWORD id = 0;

    std::mutex mutex;
    std::condition_variable changed;
    int suspendCount = 0;  // under mutex
    bool finished = false; // under mutex
    DWORD exitCode = 259;  // STILL_ACTIVE until finished; under mutex

    // Owned by the display library (its message queue, made on first use) and
    // guarded by that library's lock; the core never looks inside.
    std::shared_ptr<void> displayData;
};

// Called once for every thread record as its thread ends, before waiters see
// the end: the display library fails the messages still sent to the thread.
using ThreadEndHook = void (*)(ThreadRecord& thread);
void SetThreadEndHook(ThreadEndHook hook);

// The calling thread's record.
std::shared_ptr<ThreadRecord> CurrentThread();
// A live thread by id (null once it ended or when unknown).
std::shared_ptr<ThreadRecord> FindThread(DWORD id);
// Stops here while the calling thread's suspend count is above zero.
void SuspensionPoint();

} // namespace platform::detail
