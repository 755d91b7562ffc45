/*
 * Wraps one descriptor, which is -1 while closed, as an IPv4 TCP socket. Its waits are cut into
 * kSocketSliceMs slices so that a caller's killed callback can stop them. Create must precede
 * Connect, SendAll and Receive; each of these fails at once on a closed socket. Connect makes the
 * descriptor non-blocking while the connection is pending and then puts the saved flags back.
 * Receive relies on the SO_RCVTIMEO set by Create to make each recv return after one slice.
 */
#include "platform/Socket.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

CSocket::~CSocket()
{
    Close();
}

bool CSocket::Create()
{
    // Closing first lets Create be called again on the same object without leaking the old
    // descriptor.
    Close();
    m_iFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_iFd < 0)
        return false;
    // Each receive waits at most one slice; the caller counts the slices.
    timeval tv{};
    // For 100 ms this gives tv_usec 100000. It bounds each blocking recv, so Receive gets a chance
    // to check the kill flag.
    tv.tv_usec = kSocketSliceMs * 1000;
    ::setsockopt(m_iFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return true;
}

void CSocket::Close()
{
    if (m_iFd >= 0)
    {
        ::close(m_iFd);
        m_iFd = -1;
    }
}

CSocket::ConnectResult CSocket::Connect(const sockaddr_in& address, int timeoutMs,
                                        const std::function<bool()>& killed)
{
    if (m_iFd < 0)
        return ConnectResult::Failed;
    // With O_NONBLOCK, connect returns EINPROGRESS at once and the wait can be polled in slices.
    int flags = ::fcntl(m_iFd, F_GETFL, 0);
    ::fcntl(m_iFd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(m_iFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno != EINPROGRESS)
    {
        int err = errno;
        ::fcntl(m_iFd, F_SETFL, flags);
        return err == ECONNREFUSED ? ConnectResult::Refused : ConnectResult::Failed;
    }
    if (rc != 0)
    {
        // Counts whole slices, including those cut short by EINTR. A 250 ms time-out gives up
        // after the third empty poll.
        int waited = 0;
        for (;;)
        {
            pollfd p{m_iFd, POLLOUT, 0};
            int n = ::poll(&p, 1, kSocketSliceMs);
            if (n > 0)
                break;
            if (n < 0 && errno != EINTR)
                return ConnectResult::Failed;
            if (killed())
                return ConnectResult::Killed;
            waited += kSocketSliceMs;
            if (waited >= timeoutMs)
                return ConnectResult::Failed;
        }
        // Writability only means the attempt has finished. SO_ERROR tells whether it succeeded or
        // was refused.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(m_iFd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0)
        {
            ::fcntl(m_iFd, F_SETFL, flags);
            return err == ECONNREFUSED ? ConnectResult::Refused : ConnectResult::Failed;
        }
    }
    ::fcntl(m_iFd, F_SETFL, flags);
    return ConnectResult::Ok;
}

bool CSocket::SendAll(const char* data, std::size_t size)
{
    if (m_iFd < 0)
        return false;
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        ssize_t n = ::send(m_iFd, data, size, MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

long CSocket::Receive(char* buffer, std::size_t size, int timeoutMs, const std::function<bool()>& killed)
{
    if (m_iFd < 0)
        return -1;
    // Elapsed time is taken from the steady clock and checked only after a recv times out, so the
    // limit can be overrun by up to one slice.
    auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        ssize_t n = ::recv(m_iFd, buffer, size, 0);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        if (killed())
            return -3;
        auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        if (waited >= timeoutMs)
            return -2;
    }
}

} // namespace platform
