#pragma once
// Threads with a given stack size, suspension and resumption, sleeping,
// handles and clocks.
//
// Suspension. SuspendThread on another thread does not stop it at an
// arbitrary instruction: it raises the thread's suspend count, and the thread
// stops at its next suspension point while the count is above zero. The
// suspension points are the return of a cross-thread SendMessageA and Sleep.
// ResumeThread lowers the count (answering the previous count, as
// SuspendThread does); when it reaches zero the thread runs on. A
// ResumeThread that comes before the thread reached its suspension point
// therefore cancels the suspension. SuspendThread on the calling thread
// itself blocks at once until another thread resumes it.
//
// This is exactly what waiting on the user-interface thread needs: a worker
// sends a request to the UI thread, the UI thread's handler suspends the
// worker and returns, and the worker stays blocked after its send returns
// until the UI thread resumes it.

#include "platform/Types.h"

namespace platform {

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x00000002;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD kSuspendFailed = 0xFFFFFFFF; // (DWORD)-1 from Suspend/ResumeThread

// Starts `start(param)` on a new thread with a stack of at least
// `stackSize` bytes (0: the default). A thread created suspended starts
// running at its first ResumeThread. Answers a handle (close it with
// CloseHandle) and the thread's id.
HANDLE CreateThread(void* securityAttributes, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, DWORD* threadId);
// The runtime library's form: same behaviour, unsigned result as the handle.
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* param,
                         unsigned flags, unsigned* threadId);
// Ends the calling thread with the exit code (its stack is unwound).
[[noreturn]] void ExitThread(DWORD exitCode);
[[noreturn]] void _endthreadex(unsigned exitCode);

DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
// The current thread's pseudo handle; DuplicateHandle makes it a real one.
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
BOOL CloseHandle(HANDLE handle);
DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Waits for a thread to end.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Sleeps, then honours a pending suspension. Sleep(0) only yields.
void Sleep(DWORD milliseconds);
BOOL SwitchToThread();

// Milliseconds since an arbitrary start, from a monotonic clock.
DWORD GetTickCount();
uint64_t GetTickCount64();

} // namespace platform
