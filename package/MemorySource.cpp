/*
 * Serves a package that is already in memory through the same operation table. The source object
 * itself is the handle, so every open shares one read position, and open resets it to 0. Reads
 * copy from the buffer and stop at its length.
 */
#include "package/MemorySource.h"

#include <cstring>

namespace package {

const ByteSourceOps MemorySource::kOps = {&MemorySource::read, &MemorySource::open, &MemorySource::close,
                                          &MemorySource::seek, &MemorySource::size};

MemorySource::MemorySource(const void* start, size_t length)
    : ByteSource(kOps), m_pStart(static_cast<const uint8_t*>(start)), m_length(length)
{}

size_t MemorySource::read(void* buffer, size_t elementSize, size_t count, void* handle)
{
    auto* self = static_cast<MemorySource*>(handle);
    size_t want = elementSize * count;
    // A position past the end, which seek can set, leaves 0 bytes; for example, length 100,
    // position 90 and 16 wanted copies 10.
    size_t left = self->m_position < self->m_length ? self->m_length - self->m_position : 0;
    size_t n = want < left ? want : left;
    if (n > 0)
        std::memcpy(buffer, self->m_pStart + self->m_position, n);
    // Advances by the bytes actually copied, so a short read leaves the position at the length.
    self->m_position += n;
    return n;
}

void* MemorySource::open(ByteSource* source, const char*, const char*)
{
    auto* self = static_cast<MemorySource*>(source);
    self->m_position = 0;
    self->m_bOpen = true;
    return self; // a fixed, non-null handle
}

void MemorySource::close(ByteSource* source, void*)
{
    static_cast<MemorySource*>(source)->m_bOpen = false;
}

void MemorySource::seek(void* handle, int64_t offset, int)
{
    auto* self = static_cast<MemorySource*>(handle);
    // Past the end (or before the start) reads give nothing.
    self->m_position = offset < 0 ? self->m_length : static_cast<size_t>(offset);
}

int64_t MemorySource::size(void* handle)
{
    return static_cast<int64_t>(static_cast<MemorySource*>(handle)->m_length);
}

} // namespace package
