#include "platform/AtomicFile.h"

#include <atomic>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Names of temporary files tried before giving up (each clash means another
// writer of this process or another one picked the same name).
constexpr int kTempNameAttempts = 100;

std::atomic<unsigned> g_tempCounter{0};

} // namespace

AtomicFile::AtomicFile(std::string destination) : m_sDestination(std::move(destination)) {}

AtomicFile::~AtomicFile()
{
    Abort();
}

bool AtomicFile::Open()
{
    Abort();
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt)
    {
        m_sTemp = m_sDestination + ".part-" + std::to_string(::getpid()) + "-" +
                  std::to_string(g_tempCounter.fetch_add(1));
        m_iFd = ::open(m_sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_iFd >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    m_sTemp.clear();
    return false;
}

bool AtomicFile::Write(const char* data, std::size_t size)
{
    if (m_iFd < 0)
        return false;
    while (size > 0)
    {
        ssize_t n = ::write(m_iFd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_iFd < 0)
        return false;
    int rc = ::close(m_iFd);
    m_iFd = -1;
    if (rc != 0 || std::rename(m_sTemp.c_str(), m_sDestination.c_str()) != 0)
    {
        ::unlink(m_sTemp.c_str());
        m_sTemp.clear();
        return false;
    }
    m_sTemp.clear();
    return true;
}

void AtomicFile::Abort()
{
    if (m_iFd >= 0)
    {
        ::close(m_iFd);
        m_iFd = -1;
    }
    if (!m_sTemp.empty())
    {
        ::unlink(m_sTemp.c_str());
        m_sTemp.clear();
    }
}

} // namespace platform
