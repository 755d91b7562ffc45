// Message queues: send, post, the message loop and timers.

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/Threads.h"
#include "platform/User.h"
#include "platform/detail/Presenter.h"
#include "platform/detail/ThreadRecord.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Shortest timer period, as on the host.
constexpr UINT kMinimumTimerMs = 10;
// How often a thread that drives the real display looks for its events
// while no message is waiting.
constexpr int kPumpIntervalMs = 10;

// Reads the procedure while LockedWindow holds the window, so the caller can run it afterwards
// without that hold; an unknown handle gives null.
WNDPROC ProcOf(HWND hwnd)
{
    LockedWindow w(hwnd);
    return w ? w->proc : nullptr;
}

// Answers 0 when the window is gone or has no procedure. Callers here run it with UserLock
// released, since the procedure may send, post or fetch.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = ProcOf(hwnd);
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Handles every message other threads sent to this thread. Called and
// returns with the lock held; releases it around the window procedures.
void HandleSent(std::unique_lock<std::mutex>& lock, MessageQueue& q)
{
    while (!q.sent.empty())
    {
        // The message is popped before the lock drops, so a procedure that re-enters this loop
        // cannot handle the same message twice.
        auto m = q.sent.front();
        q.sent.pop_front();
        // inSend counts nested handling for InSendMessage.
        q.inSend++;
        lock.unlock();
        LRESULT result = CallProc(m->hwnd, m->msg, m->wParam, m->lParam);
        lock.lock();
        q.inSend--;
        // The result and done are written under the lock the waiting sender holds while testing
        // done, so done is never seen without the result.
        m->result = result;
        m->done = true;
        // The sender sleeps on its own queue's condition variable.
        if (m->sender)
            m->sender->wake.notify_all();
    }
}

// A null hwnd accepts every window and thread messages; a non-null one rejects thread messages,
// whose hwnd is null. The range is inclusive, and 0..0 means none: with 0x100..0x109, WM_CHAR
// (0x102) passes and WM_TIMER (0x113) does not.
bool Matches(const MSG& m, HWND hwnd, UINT min, UINT max)
{
    if (hwnd && m.hwnd != hwnd)
        return false;
    if (min == 0 && max == 0)
        return true;
    return m.message >= min && m.message <= max;
}

// A window is visible only when every window up the parent chain has WS_VISIBLE; a parent handle
// that no longer resolves counts as not visible.
bool VisibleLocked(const Window& w)
{
    const Window* p = &w;
    while (p)
    {
        if (!(p->style & WS_VISIBLE))
            return false;
        if (!p->parent)
            return true;
        auto parent = FindWindowLocked(p->parent);
        p = parent.get();
    }
    return false;
}

HWND WindowNeedingPaint(DWORD threadId, HWND filter);

// Works in fixed priority: sent messages are handled, then the oldest matching posted message,
// quit, a synthesized WM_PAINT and the first due timer; only then does it pump and wait. It
// returns false only when wait is false.
bool Fetch(MSG* out, HWND hwnd, UINT min, UINT max, bool remove, bool wait)
{
    // These run before locking, since QueueOfCurrentThread takes the non-recursive UserLock
    // itself.
    auto q = QueueOfCurrentThread();
    Presenter& presenter = ThePresenter();
    std::unique_lock lock(UserLock());
    for (;;)
    {
        if (!q->sent.empty())
        {
            HandleSent(lock, *q);
            // Rescans because the lock was released inside HandleSent.
            continue;
        }
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it)
        {
            if (!Matches(*it, hwnd, min, max))
                continue;
            *out = *it;
            if (remove)
                q->posted.erase(it);
            // last feeds GetMessageTime; a peek that does not remove updates it too.
            q->last = *out;
            return true;
        }
        // Quit follows posted messages so those drain first; it ignores the range, and only a
        // window filter holds it back.
        if (q->quit && !hwnd)
        {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, GetTickCount(), {}};
            if (remove)
                q->quit = false;
            return true;
        }
        // The probe carries the filter's own hwnd, so only the range decides. WM_PAINT is never
        // removed here.
        if (Matches(MSG{hwnd, WM_PAINT, 0, 0, 0, {}}, hwnd, min, max))
        {
            if (HWND p = WindowNeedingPaint(q->threadId, hwnd))
            {
                *out = MSG{p, WM_PAINT, 0, 0, GetTickCount(), {}};
                return true;
            }
        }
        uint64_t now = GetTickCount64();
        uint64_t next = UINT64_MAX;
        for (Timer& t : q->timers)
        {
            MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), {}};
            // A removing fetch reschedules from now: elapse 50, due 1000, fetched at 1030 gives
            // due 1080, so a late timer fires once rather than in a burst.
            if (t.due <= now && Matches(m, hwnd, min, max))
            {
                if (remove)
                    t.due = now + t.elapse;
                *out = m;
                q->last = m;
                return true;
            }
            next = std::min(next, t.due);
        }
        bool pump = presenter.WantsPump();
        if (pump)
        {
            lock.unlock();
            presenter.pump();
            lock.lock();
            // Look again only for what this call may answer: a filtered peek passes over
            // messages of other windows, and must not pump forever while they wait.
            if (!q->sent.empty() || std::any_of(q->posted.begin(), q->posted.end(),
                                                [&](const MSG& m) { return Matches(m, hwnd, min, max); }))
                continue;
        }
        // A peek gives up here, after at most one pump.
        if (!wait)
            return false;
        // With no timer the wait is bounded at a day. The next > now test avoids underflow: due
        // 990 at now 1000 waits 0 ms.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(24);
        if (next != UINT64_MAX)
            deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(next > now ? next - now : 0);
        if (pump)
            deadline = std::min(deadline, std::chrono::steady_clock::now() +
                                              std::chrono::milliseconds(kPumpIntervalMs));
        q->wake.wait_until(lock, deadline);
    }
}

// Takes the first window of that thread, in AllWindows order, with a pending update, not being
// destroyed, passing the filter and visible; a hidden window keeps hasUpdate. Runs under UserLock.
HWND WindowNeedingPaint(DWORD threadId, HWND filter)
{
    for (auto& [raw, w] : AllWindows())
    {
        if (w->threadId != threadId || !w->hasUpdate || w->destroying)
            continue;
        if (filter && w->handle != filter)
            continue;
        if (!VisibleLocked(*w))
        {
            continue;
        }
        return w->handle;
    }
    return nullptr;
}

std::shared_ptr<MessageQueue> QueueOfWindow(HWND hwnd)
{
    auto w = FindWindowLocked(hwnd);
    return w ? w->queue : nullptr;
}

// The thread has ended: sends waiting on it answer 0, and new ones fail.
void FinishThreadQueue(ThreadRecord& thread)
{
    // dead makes later sends and posts fail; posted messages stay, and each waiting sender wakes
    // with result 0.
    std::lock_guard lock(UserLock());
    if (!thread.displayData)
        return;
    auto& q = *std::static_pointer_cast<MessageQueue>(thread.displayData);
    q.dead = true;
    for (auto& m : q.sent)
    {
        m->done = true;
        m->result = 0;
        if (m->sender)
            m->sender->wake.notify_all();
    }
    q.sent.clear();
    q.timers.clear();
}

} // namespace

namespace detail {

std::mutex& UserLock()
{
    static auto* lock = new std::mutex; // never destroyed: threads may outlive exit
    return *lock;
}

// The caller must hold UserLock. The queue is made on first use and records the thread id that
// WindowNeedingPaint compares.
std::shared_ptr<MessageQueue> QueueLocked(ThreadRecord& thread)
{
    if (!thread.displayData)
    {
        // A thread can only have sends waiting on it once it has a queue.
        SetThreadEndHook(FinishThreadQueue);
        auto q = std::make_shared<MessageQueue>();
        q->threadId = thread.id;
        thread.displayData = q;
    }
    return std::static_pointer_cast<MessageQueue>(thread.displayData);
}

std::shared_ptr<MessageQueue> QueueOfCurrentThread()
{
    auto self = CurrentThread();
    std::lock_guard lock(UserLock());
    return QueueLocked(*self);
}

// Returns with UserLock held through lock, even when the result is null; a null hwnd gives the
// current thread's queue, created if needed.
std::shared_ptr<MessageQueue> WindowOrThreadQueue(HWND hwnd, std::unique_lock<std::mutex>& lock)
{
    if (!hwnd)
    {
        auto self = CurrentThread();
        lock = std::unique_lock(UserLock());
        return QueueLocked(*self);
    }
    lock = std::unique_lock(UserLock());
    return QueueOfWindow(hwnd);
}

} // namespace detail

// A window of the calling thread has its procedure called directly and unqueued. Otherwise this
// thread blocks until HandleSent or FinishThreadQueue marks the message done; an unknown window or
// dead target answers 0.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto self = CurrentThread();
    std::unique_lock lock(UserLock());
    auto w = FindWindowLocked(hwnd);
    if (!w)
        return 0;
    if (w->threadId == self->id)
    {
        WNDPROC proc = w->proc;
        lock.unlock();
        return proc ? proc(hwnd, msg, wParam, lParam) : 0;
    }
    auto target = w->queue;
    if (!target || target->dead)
        return 0;
    // The sender needs a queue: it is where the target wakes it, and where sends to it arrive
    // meanwhile.
    auto me = QueueLocked(*self);
    auto m = std::make_shared<SentMessage>();
    m->hwnd = hwnd;
    m->msg = msg;
    m->wParam = wParam;
    m->lParam = lParam;
    m->sender = me;
    target->sent.push_back(m);
    target->wake.notify_all();
    while (!m->done)
    {
        // Messages sent to this thread meanwhile are handled here, so two
        // threads sending to each other do not wait for ever.
        if (!me->sent.empty())
        {
            HandleSent(lock, *me);
            continue;
        }
        me->wake.wait(lock);
    }
    LRESULT result = m->result;
    lock.unlock();
    SuspensionPoint();
    return result;
}

// A null hwnd posts a thread message to the calling thread.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::unique_lock<std::mutex> lock;
    auto q = WindowOrThreadQueue(hwnd, lock);
    if (!q || q->dead)
        return FALSE;
    q->posted.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), {}});
    q->wake.notify_all();
    return TRUE;
}

// Creates the target's queue if needed, so posts made before the thread first fetches are kept.
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto thread = FindThread(threadId);
    if (!thread)
        return FALSE;
    std::lock_guard lock(UserLock());
    auto q = QueueLocked(*thread);
    if (q->dead)
        return FALSE;
    q->posted.push_back(MSG{nullptr, msg, wParam, lParam, GetTickCount(), {}});
    q->wake.notify_all();
    return TRUE;
}

// Quit is a flag, so repeated calls keep only the last code.
void PostQuitMessage(int exitCode)
{
    auto q = QueueOfCurrentThread();
    std::lock_guard lock(UserLock());
    q->quit = true;
    q->quitCode = exitCode;
    q->wake.notify_all();
}

// Fetch always succeeds when waiting, so only WM_QUIT ends the loop.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    Fetch(msg, hwnd, filterMin, filterMax, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// scratch lets a null msg test for a message.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove)
{
    MSG scratch;
    return Fetch(msg ? msg : &scratch, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0, false) ? TRUE
                                                                                                     : FALSE;
}

DWORD WaitMessageTimeout(DWORD milliseconds)
{
    auto q = QueueOfCurrentThread();
    std::unique_lock lock(UserLock());
    // Only posted, sent and quit count: due timers and pending paints do not, and sent messages
    // are not handled here.
    auto ready = [&] { return !q->posted.empty() || !q->sent.empty() || q->quit; };
    if (milliseconds == INFINITE)
        q->wake.wait(lock, ready);
    else
        q->wake.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    return ready() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL WaitMessage()
{
    WaitMessageTimeout(INFINITE);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    // With lParam 0x00410001, ch is 0x41 and WM_CHAR 0x41 is posted behind messages already
    // queued.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Key messages carry the character the key types in the scan-code byte
    // (bits 16..23 of lParam); zero for keys that type nothing.
    unsigned char ch = static_cast<unsigned char>((static_cast<uintptr_t>(msg->lParam) >> 16) & 0xFF);
    if (!ch)
        return FALSE;
    PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // Timers with a procedure call it, thread timers (no window) too.
    if (msg->message == WM_TIMER && msg->lParam)
    {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    if (msg->message == kActivateMessage)
    {
        SetActiveWindow(msg->hwnd);
        return 0;
    }
    LRESULT r = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // The lock is taken only after the procedure returns.
    if (msg->message == WM_PAINT)
    {
        // A procedure that did not validate its window would get WM_PAINT
        // for ever; the host validates it for such procedures too.
        std::lock_guard lock(UserLock());
        if (auto w = FindWindowLocked(msg->hwnd))
            w->hasUpdate = false;
    }
    return r;
}

BOOL InSendMessage()
{
    auto q = QueueOfCurrentThread();
    std::lock_guard lock(UserLock());
    return q->inSend > 0 ? TRUE : FALSE;
}

DWORD GetMessageTime()
{
    // This is the time of the last posted or timer message fetched.
    auto q = QueueOfCurrentThread();
    std::lock_guard lock(UserLock());
    return q->last.time;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    std::unique_lock<std::mutex> lock;
    auto q = WindowOrThreadQueue(hwnd, lock);
    if (!q)
        return 0;
    // nextId is touched only under the UserLock that WindowOrThreadQueue took.
    if (!hwnd && id == 0)
    {
        // Thread timers get ids of their own.
        static UINT_PTR nextId = 0x7FFF0000;
        id = ++nextId;
    }
    // An elapse of 0 becomes 10 ms.
    elapse = std::max(elapse, kMinimumTimerMs);
    uint64_t due = GetTickCount64() + elapse;
    // A timer with the same hwnd and id is restarted in place; the notify lets a waiting Fetch
    // recompute its deadline.
    for (Timer& t : q->timers)
        if (t.hwnd == hwnd && t.id == id)
        {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            q->wake.notify_all();
            return hwnd ? 1 : id;
        }
    q->timers.push_back(Timer{hwnd, id, elapse, proc, due});
    q->wake.notify_all();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    std::unique_lock<std::mutex> lock;
    auto q = WindowOrThreadQueue(hwnd, lock);
    if (!q)
        return FALSE;
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q->timers.end())
        return FALSE;
    q->timers.erase(it);
    return TRUE;
}

} // namespace platform
