#include "tools/vozpack/PackageFile.h"

#include "package/EmbeddedPackage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vozpack {

PackageFile::~PackageFile()
{
    m_reader.reset();
    if (m_map)
        munmap(m_map, m_length);
}

int PackageFile::open(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    {
        void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED)
        {
            m_map = map;
            m_length = size_t(st.st_size);
            madvise(m_map, m_length, MADV_SEQUENTIAL);
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (m_map)
    {
        // A setup program carries its package behind a trailer.
        auto* image = static_cast<const uint8_t*>(m_map);
        package::PackageSpan embedded = package::FindEmbeddedPackage(image, m_length);
        if (embedded.start)
            m_reader = package::CReadVOZ::OverMemory(embedded.start, embedded.length);
        else
            m_reader = package::CReadVOZ::OverMemory(m_map, m_length);
    }
    else
        m_reader = package::CReadVOZ::OverFile(path); // the reader reports why it fails
    return m_reader->ReadFile();
}

} // namespace vozpack
