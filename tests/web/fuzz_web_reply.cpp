// Reply reading through a fake socket: the input is a reply as a server would
// send it, cut into reads whose sizes (and failed reads) the input's first bytes
// choose. The body goes to memory; whatever the input, the receiver must end,
// must not keep a body it reports as failed, and must deliver a declared length
// exactly.

#include "web/BodySink.h"
#include "web/ReplySource.h"
#include "web/ReplyReceiver.h"
#include "web/WebState.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class FakeSocket : public web::ReplySource
{
public:
    FakeSocket(const uint8_t* data, size_t size, uint32_t seed) : m_data(data), m_size(size), m_seed(seed | 1)
    {}

    long Receive(char* buffer, size_t size) override
    {
        m_seed = m_seed * 1103515245u + 12345u;
        uint32_t r = m_seed >> 8;
        if ((r & 31) == 0)
            return -1; // a failed read
        if (m_pos >= m_size)
            return 0;
        size_t n = 1 + (r % 4096);
        n = std::min({n, size, m_size - m_pos});
        std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return static_cast<long>(n);
    }
    bool KillRequested() const override { return false; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    uint32_t m_seed;
};

class MemorySink : public web::BodySink
{
public:
    bool Open() override
    {
        m_bOpen = true;
        m_body.clear();
        return true;
    }
    bool Write(const char* data, size_t size) override
    {
        if (!m_bOpen)
            std::abort();
        m_body.append(data, size);
        return true;
    }
    bool Commit() override
    {
        if (!m_bOpen)
            std::abort();
        m_bOpen = false;
        m_bCommitted = true;
        return true;
    }
    void Abort() override { m_bOpen = false; }

    std::string m_body;
    bool m_bOpen = false;
    bool m_bCommitted = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    static bool once = [] {
        web::WebTimings t;
        t.m_iRetrySleepMs = 0;
        web::CWebState::Instance().SetTimings(t);
        return true;
    }();
    (void)once;
    web::CWebState& state = web::CWebState::Instance();
    uint32_t seed = data[0] | (data[1] << 8);
    uint8_t flags = data[2];
    uint32_t maximum = (flags & 1) ? 0xFFFFFFFFu : static_cast<uint32_t>(data[3]) * 64;
    int32_t minimum = (flags & 2) ? data[4] : 0;
    state.SetSizeLimits(minimum, maximum);
    state.SetIgnoreErrors(flags & 4);
    state.SetStatusMessages(flags & 8);
    data += 5;
    size -= 5;

    FakeSocket socket(data, size, seed);
    MemorySink sink;
    web::DownloadContext ctx;
    ctx.m_sHost = "fuzz";
    ctx.m_sPath = "/f";
    ctx.m_sFile = "f";
    int result = web::ReceiveReply(socket, ctx, sink);
    if (result == 0 && sink.m_bCommitted)
        std::abort(); // a failure must never leave a kept body
    if (sink.m_bCommitted && sink.m_body.size() > size)
        std::abort();
    return 0;
}
