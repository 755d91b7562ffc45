#include "platform/NamedMutex.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Pause between two tries of a wait that can be given up.
constexpr int kWaitPollMs = 20;

// The in-process half of every named mutex, one per name, never destroyed so
// that locks taken during static destruction stay valid.
std::mutex& LocalMutexFor(const std::string& name)
{
    static std::mutex* registryLock = new std::mutex;
    static auto* registry = new std::map<std::string, std::mutex>;
    std::lock_guard<std::mutex> guard(*registryLock);
    return (*registry)[name];
}

// Keeps a lock file name to plain characters whatever the mutex is called.
std::string SafeFileName(const char* name)
{
    std::string out;
    for (const char* p = name; *p; ++p)
    {
        char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.';
        out += plain ? c : '_';
    }
    return out;
}

// Why path may not hold the user's lock files, or "" when it may: it must be a
// folder (not a link to one) of this user that nobody else can enter.
std::string PrivateFolderRefusal(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return path + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return path + " is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return path + " is not a folder";
    if (st.st_uid != ::geteuid())
        return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & 077) != 0)
    {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return path + " is open to other users (mode " + mode + ")";
    }
    return "";
}

void WarnOnce(const std::string& error)
{
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        std::fprintf(stderr, "qv: no private folder for lock files (%s); locks exclude this process only\n",
                     error.c_str());
}

} // namespace

std::string NamedMutexLock::PrivateFolder(std::string& error)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir == '/' && PrivateFolderRefusal(runtimeDir).empty())
        return runtimeDir;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    std::string folder = base + "/qv-runtime-" + std::to_string(static_cast<unsigned>(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return "";
    }
    error = PrivateFolderRefusal(folder);
    return error.empty() ? folder : "";
}

std::string NamedMutexLock::LockFilePath(const char* name)
{
    std::string error;
    std::string folder = PrivateFolder(error);
    if (folder.empty())
        return "";
    return folder + "/qv-mutex-" + SafeFileName(name) + ".lock";
}

NamedMutexLock::NamedMutexLock(const char* name) : m_local(LocalMutexFor(name), std::defer_lock)
{
    Acquire(name, nullptr);
}

NamedMutexLock::NamedMutexLock(const char* name, const NamedMutexWait& wait)
    : m_local(LocalMutexFor(name), std::defer_lock)
{
    Acquire(name, &wait);
}

void NamedMutexLock::Acquire(const char* name, const NamedMutexWait* wait)
{
    std::string error;
    std::string folder = PrivateFolder(error);
    std::string path = folder.empty() ? std::string() : folder + "/qv-mutex-" + SafeFileName(name) + ".lock";
    auto start = std::chrono::steady_clock::now();
    bool noticed = false;
    // True when the wait goes on; tells once that it lasts.
    auto stillWaiting = [&]() {
        if (wait->m_stop && wait->m_stop())
            return false;
        if (!noticed &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(wait->m_iNoticeAfterMs))
        {
            noticed = true;
            if (wait->m_notice)
                wait->m_notice(path.empty() ? std::string(name) : path);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMs));
        return true;
    };

    if (!wait)
        m_local.lock();
    else
        while (!m_local.try_lock())
            if (!stillWaiting())
                return;

    if (path.empty())
    {
        WarnOnce(error);
        return;
    }
    // O_NOFOLLOW: a link planted under the lock file's name is refused.
    m_iFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_iFd < 0)
        return;
    for (;;)
    {
        if (::flock(m_iFd, wait ? LOCK_EX | LOCK_NB : LOCK_EX) == 0)
            return;
        int failure = errno;
        if (failure == EINTR)
            continue;
        bool busy = wait && failure == EWOULDBLOCK;
        if (busy && stillWaiting())
            continue;
        ::close(m_iFd);
        m_iFd = -1;
        if (busy)
            m_local.unlock(); // given up
        return;
    }
}

NamedMutexLock::~NamedMutexLock()
{
    if (m_iFd >= 0)
    {
        ::flock(m_iFd, LOCK_UN);
        ::close(m_iFd);
    }
}

} // namespace platform
