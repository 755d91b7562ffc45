#pragma once
// A POSIX IPv4 stream socket with the few calls the downloader makes: connect
// with a time-out, send everything, and receive with a time-out that is waited
// out in short slices so that a kill request is noticed while a peer is silent.

#include <cstddef>
#include <functional>
#include <netinet/in.h>
#include <sys/types.h>

namespace platform {

// Length of one wait inside a receive or connect, between two looks at the
// kill flag.
constexpr int kSocketSliceMs = 100;

class CSocket
{
public:
    CSocket() = default;
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    bool Create();
    bool IsOpen() const { return m_iFd >= 0; }
    void Close();

    enum class ConnectResult
    {
        Ok,
        Refused,
        Failed,
        Killed
    };
    ConnectResult Connect(const sockaddr_in& address, int timeoutMs, const std::function<bool()>& killed);

    // Sends every byte; false on any failure.
    bool SendAll(const char* data, std::size_t size);

    // > 0 bytes received; 0 the peer closed; -1 failure; -2 nothing arrived within
    // timeoutMs; -3 the kill flag was set while waiting.
    long Receive(char* buffer, std::size_t size, int timeoutMs, const std::function<bool()>& killed);

private:
    int m_iFd = -1;
};

} // namespace platform
