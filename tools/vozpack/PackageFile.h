#pragma once
// A package file opened for reading: mapped into memory and read through the
// reader's memory source (one pass over the page cache, no read calls), or
// through the file source when it cannot be mapped. A setup program made by
// vozpack embed is read as the package appended to it.

#include "package/ReadVoz.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vozpack {

// A package stays below 2 GiB; a setup program that carries one, below 4 GiB.
constexpr uint64_t kMaxPackageInput = uint64_t(4) << 30;

class PackageFile
{
public:
    PackageFile() = default;
    ~PackageFile();
    PackageFile(const PackageFile&) = delete;
    PackageFile& operator=(const PackageFile&) = delete;

    // Opens path and runs ReadFile; answers its result. Only a regular file of
    // at most kMaxPackageInput bytes is read; anything else answers
    // kVozCannotOpen with the reason in Error().
    int open(const std::string& path);
    const std::string& Error() const { return m_sError; }
    package::CReadVOZ& reader() { return *m_reader; }

private:
    void* m_map = nullptr;
    size_t m_length = 0;
    std::unique_ptr<package::CReadVOZ> m_reader;
    std::string m_sError;
};

} // namespace vozpack
