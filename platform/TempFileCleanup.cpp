#include "platform/TempFileCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// A slot's life: free -> claimed (its name being copied) -> live -> free, or
// live -> removing once a handler has taken it. Only live slots are removed,
// and a slot being removed is never handed out again, so the handler never
// reads a name that another thread is writing.
enum SlotState : int
{
    kFree = 0,
    kClaimed = 1,
    kLive = 2,
    kRemoving = 3,
};

struct Slot
{
    std::atomic<int> state{kFree};
    int dirFd = -1;
    char name[kTempNameMax + 1] = {};
};

Slot g_slots[kTempFileSlots];

const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int sig)
{
    int saved = errno;
    RemoveTempFilesNow();
    // SA_RESETHAND put the default action back; the signal, blocked while this
    // handler runs, is raised again and ends the process once it returns.
    ::raise(sig);
    errno = saved;
}

void InstallHandlers()
{
    for (int sig : kCleanedSignals)
    {
        struct sigaction current;
        if (::sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        for (int other : kCleanedSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }
}

} // namespace

int RegisterTempFile(int dirFd, const char* name)
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
    std::size_t length = std::strlen(name);
    if (dirFd < 0 || length == 0 || length > static_cast<std::size_t>(kTempNameMax))
        return -1;
    for (int i = 0; i < kTempFileSlots; ++i)
    {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire))
            continue;
        g_slots[i].dirFd = dirFd;
        std::memcpy(g_slots[i].name, name, length + 1);
        g_slots[i].state.store(kLive, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterTempFile(int slot)
{
    if (slot < 0 || slot >= kTempFileSlots)
        return;
    int expected = kLive;
    // Fails only when a handler is removing the file: the process is ending.
    g_slots[slot].state.compare_exchange_strong(expected, kFree, std::memory_order_release);
}

void RemoveTempFilesNow()
{
    for (Slot& slot : g_slots)
    {
        int expected = kLive;
        if (slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire))
            ::unlinkat(slot.dirFd, slot.name, 0);
    }
}

} // namespace platform
