#pragma once
// Where a package's bytes come from. The reader reaches its source only
// through a table of five operations, in this order, shaped after the
// runtime library's file functions.

#include <cstddef>
#include <cstdint>

namespace package {

class ByteSource;

struct ByteSourceOps
{
    // 0: reads up to elementSize * count bytes; answers the bytes read.
    size_t (*read)(void* buffer, size_t elementSize, size_t count, void* handle);
    // 1: opens name with mode ("rb"); answers a handle or null.
    void* (*open)(ByteSource* source, const char* name, const char* mode);
    // 2: closes a handle from open.
    void (*close)(ByteSource* source, void* handle);
    // 3: moves to offset (origin is always 0: from the start).
    void (*seek)(void* handle, int64_t offset, int origin);
    // 4: the total length in bytes.
    int64_t (*size)(void* handle);
};

class ByteSource
{
public:
    explicit ByteSource(const ByteSourceOps& ops) : m_ops(ops) {}
    virtual ~ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    const ByteSourceOps& ops() const { return m_ops; }

    // A source that holds the whole package in memory shows it here, so that
    // the reader can sum it and hand out entries without copying; others
    // answer null.
    virtual const uint8_t* view(size_t* length) const
    {
        *length = 0;
        return nullptr;
    }

private:
    const ByteSourceOps& m_ops;
};

} // namespace package
