/*
 * Implements the ReplySource over a platform socket. CreateAndResolve must come first, Connect
 * then opens the connection, and Send and Receive use it until Close. Every socket wait polls the
 * kill flags through m_killed.
 */
#include "web/WebConnection.h"

#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

namespace web {

bool CWebConnection::CreateAndResolve(const std::string& host, int port)
{
    if (!m_socket.Create())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // On any failure the socket just made is closed again, so none is left open.
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    {
        m_socket.Close();
        return false;
    }
    // Only the first IPv4 address is used; no service was asked for, so the port is set here in
    // network byte order.
    std::memcpy(&m_address, found->ai_addr, sizeof m_address);
    ::freeaddrinfo(found);
    m_address.sin_family = AF_INET;
    m_address.sin_port = htons(static_cast<uint16_t>(port));
    return true;
}

platform::CSocket::ConnectResult CWebConnection::Connect(int timeoutMs)
{
    platform::CSocket::ConnectResult result = m_socket.Connect(m_address, timeoutMs, m_killed);
    m_bConnected = result == platform::CSocket::ConnectResult::Ok;
    if (!m_bConnected)
        m_socket.Close();
    return result;
}

bool CWebConnection::Send(const std::string& data)
{
    return m_socket.SendAll(data.data(), data.size());
}

bool CWebConnection::Close()
{
    m_bConnected = false;
    if (!m_socket.IsOpen())
        return false;
    m_socket.Close();
    return true;
}

bool CWebConnection::KillRequested() const
{
    if (m_iKill.load(std::memory_order_relaxed))
        return true;
    for (const std::atomic<int>* flag : m_pWatched)
        if (flag && flag->load(std::memory_order_relaxed))
            return true;
    return false;
}

long CWebConnection::Receive(char* buffer, std::size_t size)
{
    // With a limit of 250 ms and a 10000 ms time-out the read waits 250 ms; a limit of 20000 falls
    // back to the time-out and does not count as shortened.
    bool shortened = m_iWaitLimitMs >= 0 && m_iWaitLimitMs < m_iReceiveTimeoutMs;
    int waitMs = shortened ? m_iWaitLimitMs : m_iReceiveTimeoutMs;
    m_iWaitLimitMs = -1;
    long n = m_socket.Receive(buffer, size, waitMs, m_killed);
    // A -2 becomes kWaitEnded only under a shortened wait; every other negative result becomes -1,
    // a failed read.
    if (n == -2 && shortened)
        return kWaitEnded;
    return n < 0 ? -1 : n;
}

} // namespace web
