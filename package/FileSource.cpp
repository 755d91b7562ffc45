/*
 * Adapts the runtime's FILE functions to the five-operation table, so the handle passed around is
 * a FILE pointer. open turns down directories, and size asks the descriptor rather than seeking.
 */
#include "package/FileSource.h"

#include <cstdio>
#include <sys/stat.h>

namespace package {

const ByteSourceOps FileSource::kOps = {&FileSource::read, &FileSource::open, &FileSource::close,
                                        &FileSource::seek, &FileSource::size};

FileSource::FileSource() : ByteSource(kOps) {}

size_t FileSource::read(void* buffer, size_t elementSize, size_t count, void* handle)
{
    return std::fread(buffer, elementSize, count, static_cast<FILE*>(handle));
}

void* FileSource::open(ByteSource*, const char* name, const char* mode)
{
    FILE* file = std::fopen(name, mode);
    if (!file)
        return nullptr;
    // A directory opens but cannot be read as a package.
    struct stat st;
    // fopen can succeed on a directory, and fstat on its descriptor catches that; the FILE is then
    // closed so that it does not leak.
    if (fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode))
    {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

void FileSource::close(ByteSource*, void* handle)
{
    std::fclose(static_cast<FILE*>(handle));
}

void FileSource::seek(void* handle, int64_t offset, int origin)
{
    fseeko(static_cast<FILE*>(handle), static_cast<off_t>(offset), origin);
}

int64_t FileSource::size(void* handle)
{
    struct stat st;
    // A failing fstat is reported as length 0.
    if (fstat(fileno(static_cast<FILE*>(handle)), &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

} // namespace package
