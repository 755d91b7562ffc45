#pragma once
// A package file opened for reading: mapped into memory and read through the
// reader's memory source (one pass over the page cache, no read calls), or
// through the file source when it cannot be mapped. A setup program made by
// vozpack embed is read as the package appended to it.

#include "package/ReadVoz.h"

#include <memory>
#include <string>

namespace vozpack {

class PackageFile
{
public:
    PackageFile() = default;
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // Opens path and runs ReadFile; answers its result.
    int open(const std::string& path);
    package::CReadVOZ& reader() { return *m_reader; }

private:
    void* m_map = nullptr;
    size_t m_length = 0;
    std::unique_ptr<package::CReadVOZ> m_reader;
};

} // namespace vozpack
