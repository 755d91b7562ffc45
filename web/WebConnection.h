#pragma once
// One script thread's connection: the stream socket, whether it is connected,
// the address of the host (IPv4, the first address the name resolves to) and
// the kill-request flag that other threads set to stop the download.

#include "web/ReplySource.h"
#include "platform/Socket.h"

#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <string>

namespace web {

class CWebConnection : public ReplySource
{
public:
    CWebConnection() = default;

    bool IsConnected() const { return m_bConnected; }

    // Makes a socket and resolves host (IPv4). False when either fails.
    bool CreateAndResolve(const std::string& host, int port);
    platform::CSocket::ConnectResult Connect(int timeoutMs);
    bool Send(const std::string& data);
    // Closes the socket; false when there was none.
    bool Close();

    long Receive(char* buffer, std::size_t size) override;
    void LimitNextWait(int ms) override { m_iWaitLimitMs = ms; }
    bool KillRequested() const override;

    // Sets the connection's own kill flag (from any thread).
    void RequestKill() { m_iKill.store(1, std::memory_order_relaxed); }
    void ClearKill() { m_iKill.store(0, std::memory_order_relaxed); }
    // Flags of the owner that also count as a kill request (a script thread's
    // kill request, the end of the run); they must outlive the connection.
    void WatchKillFlags(const std::atomic<int>* first, const std::atomic<int>* second = nullptr)
    {
        m_pWatched[0] = first;
        m_pWatched[1] = second;
    }

    void SetReceiveTimeout(int ms) { m_iReceiveTimeoutMs = ms; }

private:
    platform::CSocket m_socket;
    bool m_bConnected = false;
    sockaddr_in m_address{};
    std::atomic<int> m_iKill{0};
    const std::atomic<int>* m_pWatched[2] = {nullptr, nullptr};
    std::function<bool()> m_killed = [this] { return KillRequested(); };
    int m_iReceiveTimeoutMs = 10000;
    int m_iWaitLimitMs = -1; // for the next Receive only; -1 none
};

} // namespace web
