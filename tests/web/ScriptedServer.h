#pragma once
// A small HTTP server for the downloader's tests, on 127.0.0.1 at a port the
// system picks. Every connection it accepts reads the request (up to the blank
// line, with a time-out) and then plays the same script: send bytes, pause,
// close, hold the connection silently, or send without end until the server
// stops. Every wait is
// bounded, and the destructor stops the thread.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

struct ServerStep
{
    enum Kind
    {
        Send,
        Pause,
        Close,
        Hold,
        Stream
    } m_kind;
    std::string m_sData;
    int m_iMs = 0;

    static ServerStep Bytes(std::string data) { return {Send, std::move(data), 0}; }
    static ServerStep Wait(int ms) { return {Pause, {}, ms}; }
    static ServerStep Hangup() { return {Close, {}, 0}; }
    static ServerStep Silence() { return {Hold, {}, 0}; }
    // data, then a pause of ms, again and again until the peer or the server stops.
    static ServerStep Endless(std::string data, int ms) { return {Stream, std::move(data), ms}; }
};

class ScriptedServer
{
public:
    explicit ScriptedServer(std::vector<ServerStep> steps, bool readRequest = true);
    ~ScriptedServer();

    int Port() const { return m_iPort; }
    std::string Url(const std::string& path) const;
    std::string LastRequest();
    int Connections() const { return m_iConnections.load(); }

private:
    void Serve();
    void Play(int fd);

    std::vector<ServerStep> m_steps;
    bool m_bReadRequest;
    int m_iListen = -1;
    int m_iPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iConnections{0};
    std::mutex m_lock;
    std::string m_sLastRequest;
    std::thread m_thread;
};

// A reply with a status line, the given extra header lines and a body.
std::string Reply(int status, const std::string& body, bool withLength = true,
                  const std::string& extraHeaders = "");

// A port on 127.0.0.1 that was free a moment ago (nothing listens on it).
int FreePort();

} // namespace webtest
