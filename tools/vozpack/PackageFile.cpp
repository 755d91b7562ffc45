#include "tools/vozpack/PackageFile.h"

#include "package/EmbeddedPackage.h"
#include "platform/InputFile.h"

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
    return Open(path, true);
}

int PackageFile::OpenUnsummed(const std::string& path)
{
    return Open(path, false);
}

int PackageFile::Open(const std::string& path, bool summed)
{
    m_sError.clear();
    uint64_t size = 0;
    int fd = -1;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
    {
        // Devices, pipes, folders and files too large to be a package are
        // refused here; a file that cannot be opened is left to the reader,
        // which reports it with its own result.
        fd = platform::OpenInputFile(path, kMaxPackageInput, size, m_sError);
        if (fd < 0 && (!S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxPackageInput))
            return package::kVozCannotOpen;
        m_sError.clear();
    }
    if (fd >= 0 && size > 0)
    {
        void* map = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED)
        {
            m_map = map;
            m_length = size_t(size);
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
        m_package = embedded.start ? embedded.start : image;
        m_packageLength = embedded.start ? embedded.length : m_length;
        m_reader = package::CReadVOZ::OverMemory(m_package, m_packageLength);
    }
    else
        m_reader = package::CReadVOZ::OverFile(path); // the reader reports why it fails
    m_bSummed = summed || !m_map;
    return m_bSummed ? m_reader->ReadFile() : m_reader->ReadFileUnsummed();
}

} // namespace vozpack
