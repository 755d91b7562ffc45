// The named mutex excludes other processes and other threads.

#include "platform/NamedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char* kName = "QvPlatformTest_Mutex";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(NamedMutexTest, ExcludesAnotherProcess)
{
    std::string marker = "/tmp/qv-web-mutex-" + std::to_string(::getpid());
    ::unlink(marker.c_str());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        {
            platform::NamedMutexLock lock(kName);
            (void)!::write(ready[1], "x", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::ofstream(marker) << "child done";
        }
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        platform::NamedMutexLock lock(kName);
        EXPECT_TRUE(lock.HoldsFileLock());
        // The child wrote its marker before it let go.
        EXPECT_EQ(ReadAll(marker), "child done");
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ::unlink(marker.c_str());
}

TEST(NamedMutexTest, ExcludesThreadsOfThisProcess)
{
    int inside = 0;
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
            {
                platform::NamedMutexLock lock(kName);
                if (++inside != 1)
                    ++overlaps;
                std::this_thread::yield();
                --inside;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(NamedMutexTest, LockFileNameIsPlain)
{
    std::string path = platform::NamedMutexLock::LockFilePath("a/../b c");
    EXPECT_EQ(path.find("/../"), std::string::npos);
    EXPECT_NE(path.find("a_.._b_c.lock"), std::string::npos);
}
