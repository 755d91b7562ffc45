/*
 * Holds one descriptor for appending. Create opens or creates a regular file, empties it and makes
 * it blocking; Write loops until every byte is written; Close releases the descriptor.
 */
#include "platform/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool AppendFile::Create(const std::string& path)
{
    // Any earlier file is closed first, so a failed Create leaves the object closed.
    Close();
    if (path.empty())
        return false;
    // O_NONBLOCK keeps a FIFO at the path from holding the open; the file is checked
    // before it is emptied.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_APPEND, 0666);
    if (fd < 0)
        return false;
    struct stat info
    {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0)
    {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode comes back so writes wait instead of failing with EAGAIN; if F_GETFL fails the
    // descriptor stays non-blocking.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_iFd = fd;
    return true;
}

bool AppendFile::Write(const void* data, std::size_t size)
{
    if (m_iFd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = ::write(m_iFd, p, size);
        if (written < 0)
        {
            // A write interrupted by a signal is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        p += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void AppendFile::Close()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
    // -1 marks the object closed, so a second Close does nothing.
    m_iFd = -1;
}

} // namespace platform
