#pragma once
// A package appended to an executable. The setup program is the stub
// program followed by the package and a 16-byte trailer:
//
//   [ stub program ][ package: length bytes ][ "QVVOZPKG" ][ u64 length ]
//
// The trailer's last eight bytes are the package's length, little-endian.
// At start the program maps its own executable and reads the package from
// memory.

#include <cstddef>
#include <cstdint>
#include <string>

namespace package {

struct EmbeddedTrailer
{
    char magic[8];          // kEmbeddedMagic, no NUL
    uint64_t packageLength; // bytes of the package right before the trailer
};
static_assert(sizeof(EmbeddedTrailer) == 16);
static_assert(offsetof(EmbeddedTrailer, packageLength) == 8);

inline constexpr char kEmbeddedMagic[8] = {'Q', 'V', 'V', 'O', 'Z', 'P', 'K', 'G'};

struct PackageSpan
{
    const uint8_t* start = nullptr;
    size_t length = 0;
};

// The package appended to image (an executable's bytes), or an empty span
// when image does not end with a trailer whose length fits inside it.
PackageSpan FindEmbeddedPackage(const uint8_t* image, size_t length);

// The trailer for a package of packageLength bytes.
EmbeddedTrailer MakeEmbeddedTrailer(uint64_t packageLength);

// The package appended to the running program's own executable, mapped
// read-only once for the life of the process; empty when it has none.
PackageSpan OwnEmbeddedPackage();

} // namespace package
