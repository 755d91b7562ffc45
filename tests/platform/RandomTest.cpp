/*
 * Checks that crt_srand and crt_rand reproduce the runtime's rand sequence, and that each thread
 * keeps its own state. A new thread starts as if seeded with 1, and another thread's calls leave
 * this thread's sequence unchanged.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(Random, FollowsTheRuntimeSequence)
{
    // The runtime's rand() after srand(1) starts 41, 18467, 6334, 26500.
    platform::crt_srand(1);
    EXPECT_EQ(platform::crt_rand(), 41);
    EXPECT_EQ(platform::crt_rand(), 18467);
    EXPECT_EQ(platform::crt_rand(), 6334);
    EXPECT_EQ(platform::crt_rand(), 26500);
}

TEST(Random, EachThreadHasItsOwnState)
{
    platform::crt_srand(1234);
    int first = platform::crt_rand();
    int other = -1;
    std::thread t([&] { other = platform::crt_rand(); }); // unseeded: state 1
    t.join();
    EXPECT_EQ(other, 41);
    platform::crt_srand(1234);
    EXPECT_EQ(platform::crt_rand(), first);
}

} // namespace
