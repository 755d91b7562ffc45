#pragma once
// One script thread's connection: the stream socket, whether it is connected,
// the address of the host (IPv4, the first address the name resolves to) and
// the kill-request flag that other threads set to stop the download.

#include "web/ByteSource.h"
#include "web/Socket.h"

#include <atomic>
#include <netinet/in.h>
#include <string>

namespace web {

class CWebConnection : public ByteSource
{
public:
    CWebConnection() = default;

    bool IsConnected() const { return m_bConnected; }

    // Makes a socket and resolves host (IPv4). False when either fails.
    bool CreateAndResolve(const std::string& host, int port);
    CSocket::ConnectResult Connect(int timeoutMs);
    bool Send(const std::string& data);
    // Closes the socket; false when there was none.
    bool Close();

    long Receive(char* buffer, std::size_t size) override;
    bool KillRequested() const override { return m_pKill->load(std::memory_order_relaxed) != 0; }

    // The kill flag is the connection's own unless the owner hands another one
    // (a script thread's kill request) that outlives the connection.
    void UseKillFlag(std::atomic<int>* flag) { m_pKill = flag ? flag : &m_iKill; }
    void RequestKill() { m_pKill->store(1, std::memory_order_relaxed); }
    void ClearKill() { m_pKill->store(0, std::memory_order_relaxed); }

    void SetReceiveTimeout(int ms) { m_iReceiveTimeoutMs = ms; }

private:
    CSocket m_socket;
    bool m_bConnected = false;
    sockaddr_in m_address{};
    std::atomic<int> m_iKill{0};
    std::atomic<int>* m_pKill = &m_iKill;
    int m_iReceiveTimeoutMs = 10000;
};

} // namespace web
