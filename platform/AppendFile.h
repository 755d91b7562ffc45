#pragma once
// A file written as it grows (a log): every write goes straight to the file, so what was
// written survives a crash of the writer. Opened with O_NOFOLLOW: a symbolic link planted
// at the path is refused, never followed; so is anything that is not a regular file.

#include <cstddef>
#include <string>

namespace platform {

class AppendFile
{
public:
    AppendFile() = default;
    ~AppendFile() { Close(); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Creates the file (mode 0666 less the umask) or empties an existing regular file.
    // Answers false, with nothing changed, for a link, a missing folder, a device or a
    // folder at the path.
    bool Create(const std::string& path);
    // Writes all of it at the end of the file (retrying short writes).
    bool Write(const void* data, std::size_t size);
    void Close();
    bool IsOpen() const { return m_iFd >= 0; }

private:
    int m_iFd = -1;
};

} // namespace platform
