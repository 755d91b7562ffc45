#pragma once
// A package held in memory (the one embedded in the setup program). Reads
// copy what is asked, or only what is left before the end.

#include "package/ByteSource.h"

namespace package {

class MemorySource : public ByteSource
{
public:
    // The name the reader hands to open for a memory package.
    static constexpr const char* kName = "nothing";

    MemorySource(const void* start, size_t length);

    bool IsOpen() const { return m_bOpen; }
    const uint8_t* view(size_t* length) const override
    {
        *length = m_length;
        return m_pStart;
    }

private:
    static size_t read(void* buffer, size_t elementSize, size_t count, void* handle);
    static void* open(ByteSource* source, const char* name, const char* mode);
    static void close(ByteSource* source, void* handle);
    static void seek(void* handle, int64_t offset, int origin);
    static int64_t size(void* handle);
    static const ByteSourceOps kOps;

    const uint8_t* m_pStart;
    size_t m_length;
    size_t m_position = 0;
    bool m_bOpen = false;
};

} // namespace package
