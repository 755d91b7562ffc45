#pragma once
// Where the reply of a download comes from: a connection to a server, or, in the
// fuzz targets and unit tests, bytes held in memory.

#include <cstddef>

namespace web {

class ReplySource
{
public:
    virtual ~ReplySource() = default;
    // > 0 bytes received; 0 the peer closed the connection; < 0 a failed read
    // (an error, or nothing arrived within the receive time-out).
    virtual long Receive(char* buffer, std::size_t size) = 0;
    // True once a kill request was made for the thread that downloads.
    virtual bool KillRequested() const = 0;
};

} // namespace web
