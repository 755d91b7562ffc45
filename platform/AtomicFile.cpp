#include "web/BodySink.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace web {

namespace {

// Names of temporary files tried before giving up (each clash means another
// download of this process or another one picked the same name).
constexpr int kTempNameAttempts = 100;

std::atomic<unsigned> g_tempCounter{0};

} // namespace

AtomicFileSink::AtomicFileSink(std::string destination) : m_sDestination(std::move(destination)) {}

AtomicFileSink::~AtomicFileSink()
{
    Abort();
}

bool AtomicFileSink::Open()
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

bool AtomicFileSink::Write(const char* data, std::size_t size)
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

bool AtomicFileSink::Commit()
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

void AtomicFileSink::Abort()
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

} // namespace web
