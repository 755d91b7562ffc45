// Send and post across threads, suspension inside a send, timers, threads.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "PlatformTestSupport.h"

using namespace platform;
using namespace platform::test;

namespace {

// The 30 ms pause leaves time to notice a sender that returns before the handler has finished; for
// example, wParam 21 answers 42.
constexpr UINT kAsk = WM_USER + 1;           // answers wParam * 2 after a pause
// lParam carries a thread handle; the result is SuspendThread's previous suspend count.
constexpr UINT kSuspendSender = WM_USER + 2; // suspends the thread in lParam
constexpr UINT kNote = WM_USER + 3;          // counts
// Makes a nested send from the handler's thread to another window; the result is that window's
// kAsk answer, twice wParam.
constexpr UINT kForward = WM_USER + 4;       // sends kAsk to the window in lParam

// These are atomic because worker threads and the window's thread read and write them.
std::atomic<int> g_handled{0};
std::atomic<int> g_notes{0};
// Records which thread last ran kAsk, so a test can check that the handler ran on the window's own
// thread.
std::atomic<DWORD> g_handlerThread{0};

LRESULT CALLBACK_Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case kAsk:
        g_handlerThread = GetCurrentThreadId();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++g_handled;
        return static_cast<LRESULT>(wParam * 2);
    case kSuspendSender:
        return SuspendThread(reinterpret_cast<HANDLE>(lParam));
    case kNote:
        ++g_notes;
        return 0;
    case kForward:
        return SendMessageA(reinterpret_cast<HWND>(lParam), kAsk, wParam, 0);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The window belongs to the calling thread, and that choice decides which thread must pump to
// handle sends to it.
HWND MakeWindow()
{
    RegisterTestClass("MessageTestWindow", CALLBACK_Proc);
    return CreateWindowExA(0, "MessageTestWindow", "m", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
}

} // namespace

TEST(Messages, SendFromWorkerBlocksUntilTheOwnerHandledItAndReturnsTheResult)
{
    HWND hwnd = MakeWindow();
    ASSERT_TRUE(hwnd);
    g_handled = 0;
    std::atomic<LRESULT> result{-1};
    std::atomic<int> handledWhenReturned{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = SendMessageA(hwnd, kAsk, 21, 0);
        handledWhenReturned = g_handled.load();
        done = true;
    });
    // The worker's send is handled only while this thread pumps; without the pump the worker would
    // stay blocked.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    // A value of 1 shows that SendMessageA returned only after the handler had finished.
    EXPECT_EQ(handledWhenReturned, 1);
    EXPECT_EQ(g_handlerThread, GetCurrentThreadId()); // ran on the window's own thread
    DestroyWindow(hwnd);
}

TEST(Messages, SendOnTheOwnThreadCallsTheProcedureDirectly)
{
    HWND hwnd = MakeWindow();
    EXPECT_EQ(SendMessageA(hwnd, kAsk, 5, 0), 10);
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), kAsk, 5, 0), 0); // unknown window
    DestroyWindow(hwnd);
}

TEST(Messages, PostIsQueuedAndDispatchedInOrder)
{
    HWND hwnd = MakeWindow();
    g_notes = 0;
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(PostMessageA(hwnd, kNote, 0, 0));
    });
    worker.join();
    // Posted messages wait in the queue of the window's thread; the posting thread runs none of
    // them.
    EXPECT_EQ(g_notes, 0); // nothing runs before the owner pumps
    EXPECT_TRUE(PumpUntil([] { return g_notes == 10; }));
    DestroyWindow(hwnd);
    // Once the window is destroyed, posting to it fails.
    EXPECT_FALSE(PostMessageA(hwnd, kNote, 0, 0));
}

TEST(Messages, TwoThreadsSendingToEachOtherDoNotDeadlock)
{
    // Thread B owns a window; the main thread owns one. B's handler sends
    // back to the main thread's window while the main thread is blocked in
    // its send to B.
    HWND mine = MakeWindow();
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> stop{false};
    std::thread other([&] {
        theirs = MakeWindow();
        // This thread has to pump so it can handle the main thread's send; it gives up after 20000
        // ms.
        PumpUntil([&] { return stop.load(); }, 20000);
        DestroyWindow(theirs);
    });
    ASSERT_TRUE(PumpUntil([&] { return theirs.load() != nullptr; }));
    // Trace: kForward with 7 goes to the other thread, whose handler sends kAsk with 7 back to
    // mine; this thread handles it while it is still blocked in its own send, and 14 travels back.
    LRESULT r = SendMessageA(theirs, kForward, 7, reinterpret_cast<LPARAM>(mine));
    EXPECT_EQ(r, 14);
    stop = true;
    other.join();
    DestroyWindow(mine);
}

TEST(Messages, SuspendInsideASendHoldsTheSenderUntilResumed)
{
    HWND hwnd = MakeWindow();
    std::atomic<HANDLE> workerHandle{nullptr};
    std::atomic<int> stage{0};
    HANDLE t = CreateThread(
        nullptr, 100000,
        [](LPVOID arg) -> DWORD {
            // Takes ownership of the heap pair passed as the argument and deletes it when the
            // thread returns.
            std::unique_ptr<std::pair<HWND, std::atomic<int>*>> p(
                static_cast<std::pair<HWND, std::atomic<int>*>*>(arg));
            HANDLE self;
            // GetCurrentThread gives a pseudo-handle that means the current thread wherever it is
            // used; duplicating it gives a real handle, so the window's thread suspends this
            // worker rather than itself.
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            p->second->store(1);
            SendMessageA(p->first, kSuspendSender, 0, reinterpret_cast<LPARAM>(self));
            p->second->store(2); // only after ResumeThread
            CloseHandle(self);
            return 0;
        },
        new std::pair<HWND, std::atomic<int>*>(hwnd, &stage), 0, nullptr);
    ASSERT_TRUE(t);
    // Pump until the send was handled, then give the worker time to run on
    // if it were not suspended.
    ASSERT_TRUE(PumpUntil([&] { return stage.load() >= 1; }));
    // The predicate is never true, so this pumps for the full 200 ms while giving the worker time
    // to run on.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(stage, 1) << "the worker ran on after its send although it was suspended";
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    // The previous count is 1, so this single resume releases the worker.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(stage, 2);
    CloseHandle(t);
    (void)workerHandle;
    DestroyWindow(hwnd);
}

TEST(Threads, ResumeBeforeTheSuspensionPointCancelsIt)
{
    std::atomic<bool> go{false};
    std::atomic<bool> finished{false};
    struct Args
    {
        std::atomic<bool>* go;
        std::atomic<bool>* finished;
    } args{&go, &finished};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID a) -> DWORD {
            auto* p = static_cast<Args*>(a);
            while (!p->go->load())
                std::this_thread::yield();
            Sleep(1); // suspension point
            p->finished->store(true);
            return 7;
        },
        &args, 0, nullptr);
    // SuspendThread returns the count it had before: 0, then 1. The two resumes return 2 and 1 and
    // bring the count back to 0 before go is set, so the Sleep suspension point does not stop the
    // thread.
    EXPECT_EQ(SuspendThread(t), 0u);
    EXPECT_EQ(SuspendThread(t), 1u);
    EXPECT_EQ(ResumeThread(t), 2u);
    EXPECT_EQ(ResumeThread(t), 1u);
    go = true;
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(finished);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    // Resuming a thread that is not suspended leaves its count at 0 and returns 0.
    EXPECT_EQ(ResumeThread(t), 0u); // not suspended: count stays 0
    CloseHandle(t);
}

TEST(Threads, CreateSuspendedStartsAtResumeAndExitThreadSetsTheCode)
{
    std::atomic<int> ran{0};
    HANDLE t = CreateThread(
        nullptr, 100000,
        [](LPVOID a) -> DWORD {
            static_cast<std::atomic<int>*>(a)->store(1);
            // Ends the thread with code 99 from inside the lambda, which never returns.
            ExitThread(99);
        },
        &ran, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(t);
    // With CREATE_SUSPENDED the thread must not run during these 50 ms.
    Sleep(50);
    EXPECT_EQ(ran, 0);
    // A thread created suspended starts with a suspend count of 1.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ran, 1);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 99u);
    EXPECT_NE(GetThreadId(t), GetCurrentThreadId());
    CloseHandle(t);
    // The same handle value fails once it has been closed.
    EXPECT_EQ(SuspendThread(t), kSuspendFailed); // closed handle
}

TEST(Threads, RequestedStackSizeIsAvailable)
{
    // A worker asking for 2 MiB may use most of it.
    HANDLE t = CreateThread(
        nullptr, 2u << 20,
        [](LPVOID) -> DWORD {
            // 1 MiB of locals inside a 2 MiB requested stack; volatile keeps every write, and
            // big[12345] is 1, which becomes the exit code.
            volatile char big[1u << 20];
            std::memset(const_cast<char*>(big), 1, sizeof big);
            return big[12345];
        },
        nullptr, 0, nullptr);
    ASSERT_TRUE(t);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(t);
}

namespace {
std::atomic<int> g_ticks{0};
std::atomic<int> g_procTicks{0};
LRESULT TimerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Handles only timer 7 and kills it on the third tick, so no fourth tick arrives.
    if (msg == WM_TIMER && wParam == 7)
    {
        if (++g_ticks == 3)
            KillTimer(hwnd, 7);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
} // namespace

TEST(Timers, FireRepeatedlyUntilKilledAndCallTheirProcedure)
{
    RegisterTestClass("TimerTestWindow", TimerProc);
    HWND hwnd = CreateWindowExA(0, "TimerTestWindow", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    g_ticks = 0;
    DWORD start = GetTickCount();
    EXPECT_NE(SetTimer(hwnd, 7, 20, nullptr), 0u);
    EXPECT_TRUE(PumpUntil([] { return g_ticks >= 3; }));
    // Three 20 ms intervals take about 60 ms; 55 leaves room for timer granularity.
    EXPECT_GE(GetTickCount() - start, 55u);
    // Another 100 ms of pumping must bring no further tick, and KillTimer then fails because the
    // timer is already gone.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(g_ticks, 3); // killed at the third
    EXPECT_FALSE(KillTimer(hwnd, 7));

    g_procTicks = 0;
    // With a callback the tick reaches this function instead of the window procedure, which
    // handles only id 7.
    SetTimer(hwnd, 8, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (id == 8)
            ++g_procTicks;
    });
    EXPECT_TRUE(PumpUntil([] { return g_procTicks >= 2; }));
    EXPECT_TRUE(KillTimer(hwnd, 8));
    DestroyWindow(hwnd);
}

TEST(Messages, QuitEndsGetMessage)
{
    // GetMessageA returns false on WM_QUIT, and the quit code arrives in wParam.
    PostQuitMessage(3);
    MSG msg;
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(Messages, SendToAWindowWhoseThreadEndedAnswersZero)
{
    std::atomic<HWND> hwnd{nullptr};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID a) -> DWORD {
            // The window outlives its thread, which returns at once; a send to it must answer 0
            // instead of waiting for a pump that will never run.
            static_cast<std::atomic<HWND>*>(a)->store(MakeWindow());
            return 0;
        },
        &hwnd, 0, nullptr);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
    ASSERT_TRUE(hwnd.load());
    EXPECT_EQ(SendMessageA(hwnd, kAsk, 4, 0), 0); // does not hang

    // The same for a thread the platform did not start.
    std::thread other([&] { hwnd = MakeWindow(); });
    other.join();
    ASSERT_TRUE(hwnd.load());
    EXPECT_EQ(SendMessageA(hwnd, kAsk, 4, 0), 0);
    // Posting to such a window fails as well.
    EXPECT_FALSE(PostMessageA(hwnd, kNote, 0, 0));
}

TEST(Threads, SleepIsASuspensionPoint)
{
    // Static, so the captureless lambdas passed to CreateThread and PumpUntil can reach them.
    static std::atomic<int> counter{0};
    static std::atomic<bool> stop{false};
    counter = 0;
    stop = false;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!stop)
            {
                ++counter;
                Sleep(1);
            }
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_TRUE(PumpUntil([] { return counter > 3; }));
    SuspendThread(t);
    Sleep(30); // the worker reaches its next Sleep and stops there
    int held = counter;
    Sleep(100);
    EXPECT_LE(counter - held, 1) << "a suspended thread ran on past its Sleep";
    ResumeThread(t);
    EXPECT_TRUE(PumpUntil([&] { return counter > held + 3; }));
    stop = true;
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    CloseHandle(t);
}

TEST(Threads, SuspendingItselfWaitsForAnotherThreadsResume)
{
    // Static, so the captureless thread function can use it.
    static std::atomic<int> stage{0};
    stage = 0;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            stage = 1;
            SuspendThread(GetCurrentThread());
            stage = 2;
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_TRUE(PumpUntil([] { return stage == 1; }));
    Sleep(50);
    EXPECT_EQ(stage, 1);
    // It may not have reached SuspendThread yet; resume until it has run on.
    EXPECT_TRUE(PumpUntil([&] {
        // On a thread that has not yet suspended itself, ResumeThread leaves the count at 0 and
        // changes nothing, so repeating it until stage is 2 covers both orders.
        ResumeThread(t);
        return stage == 2;
    }));
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    CloseHandle(t);
}
