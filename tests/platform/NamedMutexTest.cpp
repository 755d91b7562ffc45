// The named mutex excludes other processes and other threads.

#include "platform/NamedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// One name shared by every test and forked child, so they all contend for the same lock.
const char* kName = "QvPlatformTest_Mutex";

// Reads a whole file into a string. A file that cannot be opened gives an empty string, which then
// fails the comparison.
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
    // The marker path includes the pid, so concurrent runs do not collide. The unlink removes a
    // marker left over from an earlier run.
    std::string marker = "/tmp/qv-web-mutex-" + std::to_string(::getpid());
    ::unlink(marker.c_str());
    // The pipe lets the parent wait until the child really holds the lock before trying for it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        {
            // The child takes the lock, signals, holds it for 300 ms and writes the marker. The
            // lock ends with the inner block, before _exit.
            platform::NamedMutexLock lock(kName);
            (void)!::write(ready[1], "x", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::ofstream(marker) << "child done";
        }
        ::_exit(0);
    }
    char c;
    // Blocks until the child holds the lock. The parent's lock below can then succeed only after
    // the child has written the marker and let go.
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
    // A plain int guarded only by the lock. overlaps is atomic because it is bumped exactly when
    // that guard has failed.
    int inside = 0;
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
            {
                platform::NamedMutexLock lock(kName);
                // Any value other than 1 means another thread was inside at the same moment.
                if (++inside != 1)
                    ++overlaps;
                // Yielding while inside widens the window for an overlap to show.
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
    // Slashes and spaces each become '_', so "a/../b c" gives a name ending "a_.._b_c.lock" and no
    // path step.
    std::string path = platform::NamedMutexLock::LockFilePath("a/../b c");
    EXPECT_EQ(path.find("/../"), std::string::npos);
    EXPECT_NE(path.find("a_.._b_c.lock"), std::string::npos);
}

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    // Remembers whether the variable was set at all, so the destructor can tell an unset variable
    // from one set to an empty value.
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_hadOld)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // The name is kept as a pointer and not copied, so it must outlive the object; string literals
    // are used here.
    const char* m_name;
    bool m_hadOld = false;
    std::string m_old;
};

// A child process that holds the named lock until the parent closes release.
struct LockHolder
{
    // Two close-on-exec pipes: ready carries the child's report, and m_release blocks the child
    // until the parent closes its end. If a pipe fails, m_child stays -1 and m_bHolds stays false.
    explicit LockHolder(const char* name)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(m_release, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0)
        {
            ::close(m_release[1]);
            platform::NamedMutexLock lock(name);
            (void)!::write(ready[1], lock.HoldsFileLock() ? "y" : "n", 1);
            char c;
            (void)!::read(m_release[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(m_release[0]);
        char c = 0;
        m_bHolds = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    // m_child is reset to -1, so a second call, such as the one from the destructor, does nothing.
    void Release()
    {
        if (m_child <= 0)
            return;
        ::close(m_release[1]);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = -1;
    }
    int m_release[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_bHolds = false;
};

} // namespace

// Lock files live only in a folder private to the user: $XDG_RUNTIME_DIR when it
// is one, else qv-runtime-UID in $TMPDIR, made 0700 and checked; a folder that
// fails the check is refused and the lock stays inside the process.
TEST(NamedMutexTest, LockFilesLiveInAPrivateFolderOnly)
{
    char templ[] = "/tmp/qv-mutex-test-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    std::string root = templ;
    std::string runtime = root + "/runtime";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    // TMPDIR points into the scratch root, so the qv-runtime-UID fallback is created there.
    ScopedEnv tmp("TMPDIR", root);
    std::string fallback = root + "/qv-runtime-" + std::to_string(::geteuid());
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(platform::NamedMutexLock::LockFilePath("N"), runtime + "/qv-mutex-N.lock");
        // Once runtime is open to others it is passed over, and the fallback is created with mode
        // 0700.
        ASSERT_EQ(::chmod(runtime.c_str(), 0755), 0); // open to others: not used
        EXPECT_EQ(platform::NamedMutexLock::LockFilePath("N"), fallback + "/qv-mutex-N.lock");
        struct stat st;
        ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    // The fallback is removed so each case below can create it in its own form.
    ASSERT_EQ(::rmdir(fallback.c_str()), 0);
    struct Case
    {
        const char* name;
        bool link;
        mode_t mode;
    };
    // Two refused forms of the fallback: a folder with mode 0777, and a symbolic link to runtime
    // whose target is private (0700).
    for (const Case& c :
         {Case{"open to others", false, 0777}, Case{"a link to a private folder", true, 0700}})
    {
        SCOPED_TRACE(c.name);
        if (c.link)
            ASSERT_EQ(::symlink(runtime.c_str(), fallback.c_str()), 0);
        else
            ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(c.link ? runtime.c_str() : fallback.c_str(), c.mode), 0);
        std::string error;
        // A refused folder gives an empty path and a reason in error.
        EXPECT_EQ(platform::NamedMutexLock::PrivateFolder(error), "");
        EXPECT_NE(error.find(c.link ? "symbolic link" : "open to other users"), std::string::npos) << error;
        EXPECT_EQ(platform::NamedMutexLock::LockFilePath("N"), "");
        // With no usable folder the lock still succeeds within the process but holds no file lock.
        platform::NamedMutexLock lock("QvPlatformTest_Refused");
        EXPECT_TRUE(lock.Held());
        EXPECT_FALSE(lock.HoldsFileLock());
        ::rmdir(fallback.c_str());
        ::unlink(fallback.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

TEST(NamedMutexTest, AWaitSaysSoAndCanBeGivenUp)
{
    // A separate process holds the lock, so the wait below cannot end in success.
    LockHolder holder(kName);
    ASSERT_TRUE(holder.m_bHolds);
    std::vector<std::string> notices;
    auto start = std::chrono::steady_clock::now();
    platform::NamedMutexWait wait;
    // A notice is wanted after 100 ms of waiting, and m_stop gives up once 600 ms have passed
    // since start.
    wait.m_iNoticeAfterMs = 100;
    wait.m_notice = [&](const std::string& what) { notices.push_back(what); };
    wait.m_stop = [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(600); };
    {
        platform::NamedMutexLock lock(kName, wait);
        EXPECT_FALSE(lock.Held());
        EXPECT_FALSE(lock.HoldsFileLock());
    }
    // Exactly one notice arrives during the wait, and it names the lock file.
    EXPECT_EQ(notices, std::vector<std::string>{platform::NamedMutexLock::LockFilePath(kName)});
    holder.Release();
    notices.clear();
    // The clock is restarted because the first wait already ran past 600 ms; otherwise m_stop
    // would give up at once.
    start = std::chrono::steady_clock::now();
    platform::NamedMutexLock lock(kName, wait);
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(lock.HoldsFileLock());
}
