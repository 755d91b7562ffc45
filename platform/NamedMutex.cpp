#include "platform/NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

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

} // namespace

std::string NamedMutexLock::LockFilePath(const char* name)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir == '/')
        return std::string(runtimeDir) + "/qv-mutex-" + SafeFileName(name) + ".lock";
    return "/tmp/qv-mutex-" + std::to_string(static_cast<unsigned>(getuid())) + "-" + SafeFileName(name) +
           ".lock";
}

NamedMutexLock::NamedMutexLock(const char* name) : m_local(LocalMutexFor(name))
{
    std::string path = LockFilePath(name);
    // O_NOFOLLOW: a link planted under that name in a shared /tmp is refused.
    m_iFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_iFd < 0)
        return;
    while (::flock(m_iFd, LOCK_EX) != 0)
    {
        if (errno != EINTR)
        {
            ::close(m_iFd);
            m_iFd = -1;
            return;
        }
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
