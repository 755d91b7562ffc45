/*
 * Finds a package appended to an executable by reading the 16-byte trailer at the image's end, and
 * maps the running program's own file so the package can be read in place. FindEmbeddedPackage
 * checks the magic and that the stated length fits before the trailer. MapOwnExecutable keeps its
 * mapping only when a package was found, and OwnEmbeddedPackage caches that one result.
 */
#include "package/EmbeddedPackage.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace package {

PackageSpan FindEmbeddedPackage(const uint8_t* image, size_t length)
{
    EmbeddedTrailer trailer;
    if (!image || length < sizeof trailer)
        return {};
    // The trailer may sit at any byte offset, so it is copied out rather than read through a cast
    // pointer.
    std::memcpy(&trailer, image + length - sizeof trailer, sizeof trailer);
    if (std::memcmp(trailer.magic, kEmbeddedMagic, sizeof trailer.magic) != 0)
        return {};
    // Subtracting from length, never adding to packageLength, cannot overflow; for example, a
    // 100-byte image allows at most 84 package bytes.
    if (trailer.packageLength > length - sizeof trailer)
        return {};
    size_t packageLength = static_cast<size_t>(trailer.packageLength);
    return {image + length - sizeof trailer - packageLength, packageLength};
}

EmbeddedTrailer MakeEmbeddedTrailer(uint64_t packageLength)
{
    EmbeddedTrailer trailer;
    std::memcpy(trailer.magic, kEmbeddedMagic, sizeof trailer.magic);
    trailer.packageLength = packageLength;
    return trailer;
}

namespace {

PackageSpan MapOwnExecutable()
{
    int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    PackageSpan span;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
    {
        void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED)
        {
            span = FindEmbeddedPackage(static_cast<const uint8_t*>(map), size_t(st.st_size));
            if (!span.start)
                munmap(map, size_t(st.st_size));
            // Otherwise the mapping stays for the life of the process.
        }
    }
    ::close(fd);
    return span;
}

} // namespace

PackageSpan OwnEmbeddedPackage()
{
    // A function-local static, so the executable is mapped on the first call only; every later
    // call returns the same span, which is empty if no package was found.
    static const PackageSpan span = MapOwnExecutable();
    return span;
}

} // namespace package
