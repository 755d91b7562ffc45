/*
 * Opens a path as input only after fstat on the open descriptor shows a regular file no larger
 * than a limit, then reads either all of it or only its tail. ReadInputFile and ReadInputFileTail
 * both get a descriptor and a size from OpenInputFile and close the descriptor themselves. When
 * either fails, the byte vector is empty and error holds a message that names the path.
 */
#include "platform/InputFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenInputFile(const std::string& path, std::uint64_t maxSize, std::uint64_t& size, std::string& error)
{
    // size is cleared first, so it reads 0 after any failed open.
    size = 0;
    // O_NONBLOCK keeps the open of a FIFO with no writer from hanging. It is cleared again once
    // the file is known to be regular, so the reads that follow block as usual.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st;
    // fstat checks the descriptor rather than the path, so every check applies to the very file
    // that was opened.
    if (::fstat(fd, &st) != 0)
    {
        error = "cannot read " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode))
    {
        error = path + " is not a regular file" +
                (S_ISDIR(st.st_mode)                          ? " (a folder)"
                 : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? " (a device)"
                                                              : "");
        ::close(fd);
        return -1;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxSize)
    {
        error = path + " is larger than " + std::to_string(maxSize) + " bytes (" +
                std::to_string(st.st_size) + " bytes)";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

bool ReadInputFile(const std::string& path, std::uint64_t maxSize, std::vector<std::uint8_t>& bytes,
                   std::string& error)
{
    std::uint64_t size = 0;
    int fd = OpenInputFile(path, maxSize, size, error);
    if (fd < 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size())
    {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            error = n < 0 ? "cannot read " + path + ": " + std::strerror(errno)
                          : "cannot read " + path + ": it became shorter while being read";
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    char extra;
    // A one-byte read past the size seen at open time detects a file that grew. If it returns any
    // byte, the read is refused.
    if (ok && ::read(fd, &extra, 1) > 0)
    {
        error = "cannot read " + path + ": it grew while being read";
        ok = false;
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

bool ReadInputFileTail(const std::string& path, std::uint64_t maxTail, std::vector<std::uint8_t>& bytes,
                       std::uint64_t& fileSize, std::string& error)
{
    bytes.clear();
    // UINT64_MAX removes the size limit: only the tail is read, so the whole file may be of any
    // size.
    int fd = OpenInputFile(path, UINT64_MAX, fileSize, error);
    if (fd < 0)
        return false;
    const std::uint64_t tail = fileSize < maxTail ? fileSize : maxTail;
    bytes.resize(static_cast<std::size_t>(tail));
    // For example, fileSize 10000 with maxTail 4096 gives tail 4096 and start 5904. With fileSize
    // 100, tail is 100 and start is 0.
    const std::uint64_t start = fileSize - tail;
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size())
    {
        // pread reads at absolute offsets, so the file position never moves. Unlike ReadInputFile,
        // growth during the read is not checked.
        ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            error = n < 0 ? "cannot read " + path + ": " + std::strerror(errno)
                          : "cannot read " + path + ": it became shorter while being read";
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

std::string OwnExecutableFile()
{
    return "/proc/self/exe";
}

} // namespace platform
