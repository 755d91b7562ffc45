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
    // The same, but a mapped package is loaded without its checksum pass
    // (CReadVOZ::ReadFileUnsummed): the caller sums Bytes() as it reads them
    // and compares with the stored checksum. Summed() tells whether the
    // checksum was checked here after all (a package read through the file
    // source is).
    int OpenUnsummed(const std::string& path);
    bool Summed() const { return m_bSummed; }
    // The package's bytes when it is mapped (a setup program's: its package
    // only), else null.
    const uint8_t* Bytes(size_t& length) const
    {
        length = m_packageLength;
        return m_package;
    }
    const std::string& Error() const { return m_sError; }
    package::CReadVOZ& reader() { return *m_reader; }

private:
    int Open(const std::string& path, bool summed);

    void* m_map = nullptr;
    size_t m_length = 0;
    const uint8_t* m_package = nullptr;
    size_t m_packageLength = 0;
    bool m_bSummed = true;
    std::unique_ptr<package::CReadVOZ> m_reader;
    std::string m_sError;
};

} // namespace vozpack
