#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace webtest {

namespace {

// How long the server waits for a request before it plays its script anyway.
constexpr int kRequestWaitMs = 2000;
// Longest request the server keeps.
constexpr size_t kRequestMax = 16384;

// Port 0 lets the kernel choose a port, and getsockname reads back the one it bound. On failure
// the socket is closed before the exception is thrown.
int ListenLoopback(int port, int* boundPort)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0)
    {
        ::close(fd);
        throw std::runtime_error("bind/listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *boundPort = ntohs(addr.sin_port);
    return fd;
}

} // namespace

// Binds, reads the chosen port and closes at once, so nothing listens there afterwards.
int FreePort()
{
    int port = 0;
    int fd = ListenLoopback(0, &port);
    ::close(fd);
    return port;
}

// Status 200 gets the reason "OK" and any other status "Error". Extra headers come before
// Content-Length. For example, Reply(200, "picture") gives "HTTP/1.0 200 OK\r\nServer:
// scripted\r\nContent-Length: 7\r\n\r\npicture".
std::string Reply(int status, const std::string& body, bool withLength, const std::string& extraHeaders)
{
    std::string r = "HTTP/1.0 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    r += "Server: scripted\r\n";
    r += extraHeaders;
    if (withLength)
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += "\r\n";
    return r + body;
}

ScriptedServer::ScriptedServer(std::vector<ServerStep> steps, bool readRequest)
    : m_steps(std::move(steps)), m_bReadRequest(readRequest)
{
    // The listening socket must exist before the thread starts, because Serve polls m_iListen
    // straight away.
    m_iListen = ListenLoopback(0, &m_iPort);
    m_thread = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer()
{
    // The thread is joined before the socket is closed, so Serve never polls a closed descriptor.
    m_bStop = true;
    m_thread.join();
    ::close(m_iListen);
}

std::string ScriptedServer::Url(const std::string& path) const
{
    return "HTTP://127.0.0.1:" + std::to_string(m_iPort) + path;
}

// Returns a copy taken under the lock, because Play writes the request from the server thread.
std::string ScriptedServer::LastRequest()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sLastRequest;
}

void ScriptedServer::Serve()
{
    while (!m_bStop)
    {
        pollfd p{m_iListen, POLLIN, 0};
        // The 20 ms timeout makes the loop recheck m_bStop while no client connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        int fd = ::accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Counted before Play, so Connections includes a connection still being played.
        ++m_iConnections;
        Play(fd);
        ::close(fd);
    }
}

void ScriptedServer::Play(int fd)
{
    if (m_bReadRequest)
    {
        std::string request;
        auto start = std::chrono::steady_clock::now();
        // Reading stops at the blank line, at 16384 bytes, after 2 s, when the peer closes or on
        // stop. Whatever was read is stored, and the steps play either way.
        while (!m_bStop && request.find("\r\n\r\n") == std::string::npos && request.size() < kRequestMax)
        {
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kRequestWaitMs))
                break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[2048];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request.append(buf, static_cast<size_t>(n));
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_sLastRequest = request;
    }
    for (const ServerStep& step : m_steps)
    {
        switch (step.m_kind)
        {
        case ServerStep::Send: {
            size_t sent = 0;
            while (sent < step.m_sData.size() && !m_bStop)
            {
                // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE in the
                // test process. On an error the remaining steps are dropped and Serve closes the
                // socket.
                ssize_t n = ::send(fd, step.m_sData.data() + sent, step.m_sData.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<size_t>(n);
            }
            break;
        }
        // Sleeps in 5 ms slices, so a pause is rounded up to a multiple of 5 ms and is cut short
        // by stop.
        case ServerStep::Pause:
            for (int waited = 0; waited < step.m_iMs && !m_bStop; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            break;
        // Returning lets Serve close the connection, and no later step runs.
        case ServerStep::Close:
            return;
        // Keeps the connection open and silent until the server stops.
        case ServerStep::Hold:
            while (!m_bStop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        // Sends the data, pauses m_iMs, and repeats until a send fails or the server stops.
        case ServerStep::Stream:
            while (!m_bStop)
            {
                if (::send(fd, step.m_sData.data(), step.m_sData.size(), MSG_NOSIGNAL) <= 0)
                    return;
                for (int waited = 0; waited < step.m_iMs && !m_bStop; waited += 5)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return;
        }
    }
}

} // namespace webtest
