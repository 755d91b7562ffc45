#pragma once
// A package file, read with the runtime library's file functions.

#include "package/ByteSource.h"

namespace package {

class FileSource : public ByteSource
{
public:
    FileSource();

private:
    static size_t read(void* buffer, size_t elementSize, size_t count, void* handle);
    static void* open(ByteSource* source, const char* name, const char* mode);
    static void close(ByteSource* source, void* handle);
    static void seek(void* handle, int64_t offset, int origin);
    static int64_t size(void* handle);
    static const ByteSourceOps kOps;
};

} // namespace package
