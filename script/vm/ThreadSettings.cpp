/*
 * Keeps the thread limit and the blocking switch in process-wide atomics, so they stay set from
 * one run to the next.
 */
#include "script/vm/ThreadSettings.h"

#include <algorithm>
#include <atomic>

namespace vm {

namespace {
std::atomic<int> g_maxThreads{kDefaultMaxThreads};
std::atomic<bool> g_blocking{true};
} // namespace

int MaxThreads()
{
    return g_maxThreads.load();
}

void SetMaxThreads(int n)
{
    // For example, 99 becomes kDefaultMaxThreads and -3 becomes 0.
    g_maxThreads.store(std::clamp(n, 0, kDefaultMaxThreads));
}

bool ThreadBlocking()
{
    return g_blocking.load();
}

void SetThreadBlocking(bool on)
{
    g_blocking.store(on);
}

} // namespace vm
