/*
 * Counts milliseconds from a start value that is taken on the monotonic clock during static
 * initialisation, so changes to the wall clock never move it.
 */
#include "platform/ProcessClock.h"

#include <time.h>

namespace platform {

namespace {

int64_t MonotonicMillis()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

const int64_t g_start = MonotonicMillis();

} // namespace

int64_t ProcessMillis()
{
    return MonotonicMillis() - g_start;
}

} // namespace platform
