#include "script/vm/ThreadSettings.h"

#include <algorithm>
#include <atomic>

namespace vm {

namespace {
std::atomic<int> g_maxThreads{kDefaultMaxThreads};
std::atomic<bool> g_blocking{true};
} // namespace

int maxThreads()
{
    return g_maxThreads.load();
}

void setMaxThreads(int n)
{
    g_maxThreads.store(std::clamp(n, 0, kDefaultMaxThreads));
}

bool threadBlocking()
{
    return g_blocking.load();
}

void setThreadBlocking(bool on)
{
    g_blocking.store(on);
}

} // namespace vm
