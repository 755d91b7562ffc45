/*
 * Keeps the first argument left after gtest strips its own flags as the demo path; otherwise null.
 */
#include "DemoMain.h"

#include <gtest/gtest.h>

namespace e2e {

namespace {
const char* g_sDemo = nullptr;
}

const char* DemoPath()
{
    return g_sDemo;
}

} // namespace e2e

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        e2e::g_sDemo = argv[1];
    return RUN_ALL_TESTS();
}
