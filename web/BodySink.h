#pragma once
// Where the body of a reply goes. A download opens the sink once the header has
// been accepted, writes the body as it arrives and then commits it; on any
// failure it aborts, and nothing is left behind under the destination's name.

#include <cstddef>
#include <string>
#include <utility>

#include "platform/AtomicFile.h"

namespace web {

class BodySink
{
public:
    virtual ~BodySink() = default;
    virtual bool Open() = 0;
    virtual bool Write(const char* data, std::size_t size) = 0;
    virtual bool Commit() = 0;
    virtual void Abort() = 0;
};

// Streams the body into a temporary file beside the destination and renames it
// over the destination on commit (platform::AtomicFile), so that a failed or
// killed download never leaves a partial file under the destination's name.
class AtomicFileSink : public BodySink
{
public:
    explicit AtomicFileSink(std::string destination) : m_file(std::move(destination)) {}

    bool Open() override { return m_file.Open(); }
    bool Write(const char* data, std::size_t size) override { return m_file.Write(data, size); }
    bool Commit() override { return m_file.Commit(); }
    void Abort() override { m_file.Abort(); }

    const std::string& TempName() const { return m_file.TempName(); }

private:
    platform::AtomicFile m_file;
};

} // namespace web
