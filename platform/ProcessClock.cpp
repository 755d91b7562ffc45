#include "platform/ProcessClock.h"

#include <time.h>

namespace platform {

namespace {

int64_t monotonicMillis()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const int64_t g_start = monotonicMillis();

} // namespace

int64_t processMillis()
{
    return monotonicMillis() - g_start;
}

} // namespace platform
