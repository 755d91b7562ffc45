#pragma once
// Where the reply of a download comes from: a connection to a server, or, in the
// fuzz targets and unit tests, bytes held in memory.

#include <cstddef>

namespace web {

class ReplySource
{
public:
    static constexpr long kWaitEnded = -2;

    virtual ~ReplySource() = default;
    // > 0 bytes received; 0 the peer closed the connection; kWaitEnded nothing
    // arrived within a wait shortened by LimitNextWait; other values < 0 a failed
    // read (an error, or nothing arrived within the receive time-out).
    virtual long Receive(char* buffer, std::size_t size) = 0;
    // The next Receive waits at most ms (less than the receive time-out), so
    // that the caller can look at its own clocks in time.
    virtual void LimitNextWait(int ms) { (void)ms; }
    // True once a kill request was made for the thread that downloads.
    virtual bool KillRequested() const = 0;
};

} // namespace web
