#pragma once
// A file written whole or not at all. Open makes a temporary file beside the
// destination; Write streams into it; Commit renames it over the destination,
// so a failed or interrupted write never leaves a partial file under the
// destination's name. Abort (and the destructor) removes the temporary file.
// The temporary file is made with the usual permissions (0666 less the umask),
// as a plain file would be.

#include <cstddef>
#include <string>

namespace platform {

class AtomicFile
{
public:
    explicit AtomicFile(std::string destination);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open();
    bool Write(const char* data, std::size_t size);
    bool Commit();
    void Abort();

    const std::string& TempName() const { return m_sTemp; }

private:
    std::string m_sDestination;
    std::string m_sTemp;
    int m_iFd = -1;
};

} // namespace platform
