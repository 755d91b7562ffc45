#pragma once
// The layout of a .voz package. All numbers are little-endian; offsets count
// from the start of the package.
//
//   0                 u32 checksum (plain)
//   4                 40 more header bytes            header key
//   44                directory, 12 bytes a record     directory key
//   next              key table, 8 bytes a record      key-table key
//   next              string table                     string-table key
//   data base + pos   one data entry                   4,096-byte block keys
//
// The checksum is the sum of every byte after the first four (0 for a
// package of 200 bytes or less), XORed with kChecksumMask.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace package {

static_assert(std::endian::native == std::endian::little,
              "package records are read as native little-endian structures");

struct VozHeader
{
    uint32_t checksum;
    uint8_t reserved1[12];
    uint32_t dataBase;      // package offset from which entry positions count
    int32_t keyCount;       // key-table records
    int32_t directoryCount; // directory records
    uint8_t reserved2[4];
    int32_t stringTableSize; // bytes in the string table
    uint8_t reserved3[8];
};
static_assert(sizeof(VozHeader) == 44);
static_assert(offsetof(VozHeader, dataBase) == 16);
static_assert(offsetof(VozHeader, keyCount) == 20);
static_assert(offsetof(VozHeader, directoryCount) == 24);
static_assert(offsetof(VozHeader, stringTableSize) == 32);

struct VozDirectoryRecord
{
    uint32_t nameOffset; // entry name in the string table
    int32_t size;        // bytes of the entry
    int32_t position;    // first byte, from the data base; also the entry's identity
};
static_assert(sizeof(VozDirectoryRecord) == 12);

struct VozKeyRecord
{
    uint32_t nameOffset;  // key text in the string table
    uint32_t valueOffset; // value text in the string table
};
static_assert(sizeof(VozKeyRecord) == 8);

inline constexpr size_t kVozHeaderSize = sizeof(VozHeader);
// Bytes 4 .. 43 of the header are enciphered as one run.
inline constexpr size_t kVozHeaderCipherOffset = 4;

// A package of this many bytes or less is not summed: its checksum is the
// mask alone.
inline constexpr uint64_t kVozChecksumMinLength = 200;
// The checksum pass reads through one buffer of this size.
inline constexpr size_t kVozCheckChunk = 102400;

// A string whose first byte is this marker (or any byte above 0x80) is
// stored scrambled; the packer writes this one, which every lookup knows.
inline constexpr uint8_t kVozScrambledMarker = 0x81;

// The reader's result codes.
enum VozResult : int
{
    kVozOk = 0,
    kVozOutOfMemory = 1,
    kVozCannotOpen = 2,
    kVozCannotReopen = 3,
    kVozNotOpen = 4,
    kVozShortRead = 5,
    kVozChecksumMismatch = 6,
    // The checksum holds but the header or tables point outside the package
    // (negative or oversized counts, offsets outside the string table,
    // entries outside the data area).
    kVozMalformed = 7,
};

// "checksum mismatch" and the like, for messages.
const char* VozResultText(int result);

} // namespace package
