#pragma once
// Where the body of a reply goes. A download opens the sink once the header has
// been accepted, writes the body as it arrives and then commits it; on any
// failure it aborts, and nothing is left behind under the destination's name.

#include <cstddef>
#include <string>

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
// over the destination on commit, so that a failed or killed download never
// leaves a partial file under the destination's name. The temporary file is made
// with the usual permissions (0666 less the umask), as a plain file would be.
class AtomicFileSink : public BodySink
{
public:
    explicit AtomicFileSink(std::string destination);
    ~AtomicFileSink() override;

    bool Open() override;
    bool Write(const char* data, std::size_t size) override;
    bool Commit() override;
    void Abort() override;

    const std::string& TempName() const { return m_sTemp; }

private:
    std::string m_sDestination;
    std::string m_sTemp;
    int m_iFd = -1;
};

} // namespace web
