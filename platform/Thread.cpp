// Threads with a given stack size, suspension points, handles and clocks.

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/Threads.h"
#include "platform/detail/HandleTable.h"
#include "platform/detail/ThreadRecord.h"

namespace platform {

using detail::ThreadRecord;

namespace {

// The smallest stack we give a thread. Callers ask for stacks sized for the
// original 32-bit system (100,000 bytes for the install worker); 64-bit code
// with sanitizer instrumentation needs much more per frame.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kMinimumStackBytes = 4u << 20;
#else
// A request of 100,000 bytes is raised to 524,288; larger requests are used as given.
constexpr size_t kMinimumStackBytes = 512u << 10;
#endif

// Resolve maps this value to the calling thread before any handle-table lookup.
const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
const HANDLE kCurrentProcessPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// Ids come from an atomic counter, so concurrent creations get distinct ids.
std::atomic<DWORD> g_nextThreadId{1000};
std::atomic<detail::ThreadEndHook> g_threadEndHook{nullptr};

// The tables below are never destroyed: detached threads may still use them
// while the process exits.
detail::HandleTable<ThreadRecord>& ThreadHandles()
{
    static auto* table = new detail::HandleTable<ThreadRecord>(0x7000'0000u);
    return *table;
}

std::mutex& RegistryMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Weak references, so the registry never keeps a record alive; FindThread answers null once the
// last owner is gone.
std::unordered_map<DWORD, std::weak_ptr<ThreadRecord>>& Registry()
{
    static auto* registry = new std::unordered_map<DWORD, std::weak_ptr<ThreadRecord>>;
    return *registry;
}

// The calling thread's own record, kept alive for the thread's lifetime.
thread_local std::shared_ptr<ThreadRecord> t_self;

std::shared_ptr<ThreadRecord> NewRecord()
{
    auto record = std::make_shared<ThreadRecord>();
    record->id = g_nextThreadId.fetch_add(1);
    std::lock_guard lock(RegistryMutex());
    Registry()[record->id] = record;
    return record;
}

// The hook runs first, while the thread is still findable by id. Then the id leaves the registry,
// and only then are `finished` and the exit code published. notify_all comes after the lock is
// released and wakes WaitForSingleObject and any other waiters.
void Finish(ThreadRecord& record, DWORD code)
{
    if (auto hook = g_threadEndHook.load())
        hook(record);
    {
        std::lock_guard lock(RegistryMutex());
        Registry().erase(record.id);
    }
    {
        std::lock_guard lock(record.mutex);
        record.finished = true;
        record.exitCode = code;
    }
    record.changed.notify_all();
}

// The pseudo handle becomes the caller's record, created on demand; other values go through the
// handle table.
std::shared_ptr<ThreadRecord> Resolve(HANDLE handle)
{
    if (handle == kCurrentThreadPseudo)
        return detail::CurrentThread();
    return ThreadHandles().find(reinterpret_cast<uintptr_t>(handle));
}

struct StartBlock
{
    std::shared_ptr<ThreadRecord> record;
    LPTHREAD_START_ROUTINE start;
    LPVOID param;
};

// Marks the thread finished however it ends: by returning or by ExitThread
// (whose unwinding runs this destructor).
struct FinishGuard
{
    ThreadRecord* record;
    DWORD code = 0;
    ~FinishGuard() { Finish(*record, code); }
};

thread_local FinishGuard* t_finishGuard = nullptr;

// t_self is set before anything else, so CurrentThread answers the record that CreateThread made.
// Setting t_finishGuard keeps ExitThread on the unwinding path and stops CurrentThread from
// attaching a ForeignThreadEnd. The suspension point holds a CREATE_SUSPENDED thread, whose count
// is 1, until its first ResumeThread.
void* Trampoline(void* arg)
{
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(arg));
    t_self = block->record;
    FinishGuard guard{t_self.get()};
    t_finishGuard = &guard;
    detail::SuspensionPoint(); // CREATE_SUSPENDED
    guard.code = block->start(block->param);
    return nullptr;
}

} // namespace

namespace detail {

// Ends the record of a thread we did not start (the main thread, a
// std::thread) when that thread ends, so that sends to its windows fail
// instead of waiting for ever.
struct ForeignThreadEnd
{
    std::shared_ptr<ThreadRecord> record;
    ~ForeignThreadEnd()
    {
        if (record)
            Finish(*record, 0);
    }
};
thread_local ForeignThreadEnd t_foreignEnd;

// Threads not started by CreateThread get a record lazily on first use, and ForeignThreadEnd
// finishes it when that thread exits.
std::shared_ptr<ThreadRecord> CurrentThread()
{
    if (!t_self)
    {
        t_self = NewRecord();
        if (!t_finishGuard)
            t_foreignEnd.record = t_self;
    }
    return t_self;
}

std::shared_ptr<ThreadRecord> FindThread(DWORD id)
{
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second.lock();
}

void SetThreadEndHook(ThreadEndHook hook)
{
    g_threadEndHook.store(hook);
}

// Returns at once when the count is zero or below; otherwise waits for ResumeThread's notify to
// bring it down.
void SuspensionPoint()
{
    auto self = CurrentThread();
    std::unique_lock lock(self->mutex);
    self->changed.wait(lock, [&] { return self->suspendCount <= 0; });
}

} // namespace detail

HANDLE CreateThread(void*, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    DWORD* threadId)
{
    if (!start)
        return nullptr;
    // The record and handle exist before the thread starts, so the caller can resume or wait on it
    // immediately.
    auto record = NewRecord();
    if (flags & CREATE_SUSPENDED)
        record->suspendCount = 1;
    uintptr_t handle = ThreadHandles().add(record);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    size_t size = stackSize < kMinimumStackBytes ? kMinimumStackBytes : stackSize;
    pthread_attr_setstacksize(&attr, size);
    // Detached threads are never joined; their end is observed only through the record.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto* block = new StartBlock{record, start, param};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, Trampoline, block);
    pthread_attr_destroy(&attr);
    // Undoes every registration made above, so a failed create leaves no handle or id behind;
    // `threadId` is left untouched.
    if (rc != 0)
    {
        delete block;
        ThreadHandles().remove(handle);
        std::lock_guard lock(RegistryMutex());
        Registry().erase(record->id);
        return nullptr;
    }
    if (threadId)
        *threadId = record->id;
    return reinterpret_cast<HANDLE>(handle);
}

namespace {
struct BeginThreadBlock
{
    unsigned (*start)(void*);
    void* param;
};
DWORD BeginThreadStart(LPVOID arg)
{
    // The block is freed before `start` runs, so it is not held for the thread's lifetime.
    std::unique_ptr<BeginThreadBlock> block(static_cast<BeginThreadBlock*>(arg));
    auto start = block->start;
    void* param = block->param;
    block.reset();
    return start(param);
}
} // namespace

uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* param,
                         unsigned flags, unsigned* threadId)
{
    if (!start)
        return 0;
    auto* block = new BeginThreadBlock{start, param};
    DWORD id = 0;
    HANDLE h = CreateThread(security, stackSize, BeginThreadStart, block, flags, &id);
    // CreateThread failed before BeginThreadStart could take ownership, so the block is freed
    // here.
    if (!h)
    {
        delete block;
        return 0;
    }
    if (threadId)
        *threadId = id;
    return reinterpret_cast<uintptr_t>(h);
}

void ExitThread(DWORD exitCode)
{
    if (t_finishGuard)
    {
        // The code is stored before unwinding, so FinishGuard's destructor publishes it.
        t_finishGuard->code = exitCode;
        pthread_exit(nullptr); // unwinds the stack; FinishGuard records the end
    }
    // A thread we did not start: record the end and stop it all the same.
    Finish(*detail::CurrentThread(), exitCode);
    pthread_exit(nullptr);
}

void _endthreadex(unsigned exitCode)
{
    ExitThread(exitCode);
}

DWORD SuspendThread(HANDLE thread)
{
    auto record = Resolve(thread);
    if (!record)
        return kSuspendFailed;
    DWORD previous;
    {
        std::lock_guard lock(record->mutex);
        if (record->finished)
            return kSuspendFailed;
        // Post-increment answers the count before this call. A finished thread answers
        // kSuspendFailed.
        previous = static_cast<DWORD>(record->suspendCount++);
    }
    // Suspending oneself blocks here until another thread resumes it.
    if (record == detail::CurrentThread())
        detail::SuspensionPoint();
    return previous;
}

DWORD ResumeThread(HANDLE thread)
{
    auto record = Resolve(thread);
    if (!record)
        return kSuspendFailed;
    DWORD previous;
    {
        std::lock_guard lock(record->mutex);
        previous = static_cast<DWORD>(record->suspendCount);
        // The count never goes below zero. For example, from 2 this call answers 2 and leaves 1,
        // so the thread stays suspended.
        if (record->suspendCount > 0)
            --record->suspendCount;
    }
    record->changed.notify_all();
    return previous;
}

HANDLE GetCurrentThread()
{
    return kCurrentThreadPseudo;
}

HANDLE GetCurrentProcess()
{
    return kCurrentProcessPseudo;
}

// Adds a second table entry for the same record, so a pseudo handle becomes a real one; each
// handle must be closed on its own.
BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD)
{
    auto record = Resolve(source);
    if (!record || !target)
        return FALSE;
    *target = reinterpret_cast<HANDLE>(ThreadHandles().add(record));
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    // File handles are tried first; CloseFileHandle reports whether it owned the handle, and only
    // then does its result count.
    if (BOOL closed = FALSE; detail::CloseFileHandle(handle, closed))
        return closed;
    return ThreadHandles().remove(reinterpret_cast<uintptr_t>(handle)) ? TRUE : FALSE;
}

DWORD GetCurrentThreadId()
{
    return detail::CurrentThread()->id;
}

DWORD GetThreadId(HANDLE thread)
{
    auto record = Resolve(thread);
    return record ? record->id : 0;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    auto record = Resolve(thread);
    if (!record || !exitCode)
        return FALSE;
    std::lock_guard lock(record->mutex);
    *exitCode = record->exitCode;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto record = Resolve(handle);
    if (!record)
        return WAIT_FAILED;
    std::unique_lock lock(record->mutex);
    // The predicate is checked before waiting, so a thread that has already finished answers
    // WAIT_OBJECT_0 at once, even with a zero timeout.
    auto done = [&] { return record->finished; };
    if (milliseconds == INFINITE)
    {
        record->changed.wait(lock, done);
        return WAIT_OBJECT_0;
    }
    return record->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done) ? WAIT_OBJECT_0
                                                                                         : WAIT_TIMEOUT;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    // Makes every Sleep a suspension point, including Sleep(0).
    detail::SuspensionPoint();
}

BOOL SwitchToThread()
{
    return sched_yield() == 0 ? TRUE : FALSE;
}

uint64_t GetTickCount64()
{
    using namespace std::chrono;
    // Initialised on the first call, so the first reading is 0.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

DWORD GetTickCount()
{
    // Truncates to 32 bits, so the value wraps after 2^32 ms, about 49.7 days.
    return static_cast<DWORD>(GetTickCount64());
}

} // namespace platform
