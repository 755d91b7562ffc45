#pragma once
// Where the body of a reply goes. A download opens the sink once the header has
// been accepted, writes the body as it arrives and then commits it; on any
// failure it aborts, and nothing is left behind under the destination's name.

#include <cstddef>
#include <string>
#include <utility>

#include "platform/AtomicFile.h"
#include "web/WebState.h"

#include <functional>

namespace web {

class BodySink
{
public:
    virtual ~BodySink() = default;
    virtual bool Open() = 0;
    virtual bool Write(const char* data, std::size_t size) = 0;
    virtual bool Commit() = 0;
    virtual void Abort() = 0;
    // Why the last Open, Write or Commit failed ("" when not known).
    virtual std::string Error() const { return ""; }
};

// Streams the body into a temporary file beside the destination and renames it
// over the destination on commit (platform::AtomicFile), so that a failed or
// killed download never leaves a partial file under the destination's name, and
// a link planted at the destination is refused. The commit is made under the
// downloader's cross-process lock (DownloadLock); killed gives its wait up.
class AtomicFileSink : public BodySink
{
public:
    explicit AtomicFileSink(std::string destination, int thread = 0, std::function<bool()> killed = {})
        : m_file(std::move(destination)), m_iThread(thread), m_killed(std::move(killed))
    {}

    bool Open() override { return m_file.Open(); }
    bool Write(const char* data, std::size_t size) override { return m_file.Write(data, size); }
    bool Commit() override
    {
        DownloadLock lock(m_iThread, m_killed);
        if (!lock.Held())
        {
            m_file.Abort();
            return false;
        }
        return m_file.Commit();
    }
    void Abort() override { m_file.Abort(); }
    std::string Error() const override { return m_file.Error(); }

    const std::string& TempName() const { return m_file.TempName(); }

private:
    platform::AtomicFile m_file;
    int m_iThread;
    std::function<bool()> m_killed;
};

} // namespace web
