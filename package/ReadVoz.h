#pragma once
// CReadVOZ: reads a .voz package from a byte source. ReadFile verifies the
// checksum and deciphers the header, the file directory, the key table and
// the string table into memory once; lookups then answer by key, and data
// entries are read on demand (the caller deciphers them with
// DecipherEntry, unless their name begins with "#").

#include "package/ByteSource.h"
#include "package/VozFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace package {

class CReadVOZ
{
public:
    // Search texts (key, ":" and sub key) longer than this find nothing.
    static constexpr size_t kMaxSearchText = 511;
    // Unscrambled values go into a ring of this size; each result starts one
    // byte after the previous one ended, and back at 0 once the start passes
    // kValueRingWrap. A result is at most 500 bytes, so it always fits.
    static constexpr size_t kValueRingSize = 25140;
    static constexpr size_t kValueRingWrap = 4000;

    // A reader over source; name is handed to the source's open operation.
    CReadVOZ(std::unique_ptr<ByteSource> source, std::string name);
    ~CReadVOZ();
    CReadVOZ(const CReadVOZ&) = delete;
    CReadVOZ& operator=(const CReadVOZ&) = delete;

    // A reader over a package in memory (the memory stays the caller's).
    static std::unique_ptr<CReadVOZ> OverMemory(const void* start, size_t length);
    // A reader over a package file.
    static std::unique_ptr<CReadVOZ> OverFile(const std::string& path);

    // Opens, verifies and loads the package: kVozOk, kVozOutOfMemory,
    // kVozCannotOpen, kVozChecksumMismatch, kVozShortRead or kVozMalformed.
    int ReadFile();
    // Opens and loads the package as ReadFile does, but does not sum it: for
    // a caller that sums the bytes as it reads them anyway and compares the
    // sum with header().checksum (the stored one) before it trusts anything
    // it read. Answers kVozOk or one of ReadFile's failures; a failure here
    // does not tell whether the checksum holds (ReadFile decides which
    // failure is reported first).
    int ReadFileUnsummed();

    // The value of the first record whose name is key (or key:subKey), or
    // null. Sets the lookup cursor to that record.
    const char* FindFirst(const char* key, const char* subKey = nullptr);
    // The same, scanning from the record after the lookup cursor.
    const char* FindNext(const char* key, const char* subKey = nullptr);
    // The position of the entry named name, or -1; *size gets its size (0
    // when absent).
    int32_t FindEntry(const char* name, int32_t* size = nullptr);
    // The size of the entry at position, or -1.
    int32_t SizeOfPosition(int32_t position);
    // Positions the source at an entry, reopening it when it was closed:
    // kVozOk, kVozCannotOpen (never opened) or kVozCannotReopen.
    int SeekToEntry(int32_t position);
    // Reads count bytes: kVozOk, kVozNotOpen or kVozShortRead.
    int Read(void* buffer, size_t count);
    void Close();

    // The stored bytes of the entry at position (size bytes) when the
    // package lies in memory and they are inside it; otherwise null. Lets
    // callers decipher an entry straight into its destination.
    const uint8_t* EntryView(int32_t position, int32_t size) const;

    // The loaded tables, for tools that list a package.
    const VozHeader& header() const { return m_header; }
    const std::vector<VozDirectoryRecord>& directory() const { return m_stVOZFileDirectory; }
    const std::vector<VozKeyRecord>& KeyTable() const { return m_stVOZKeyTable; }
    // The text at offset of the string table, unscrambled (with its offset
    // as key) when its first byte is at least scrambledFrom. *wasScrambled
    // tells which. Empty when the offset is outside the table.
    std::string TextAt(uint32_t offset, unsigned scrambledFrom = 0x80, bool* wasScrambled = nullptr) const;

    int32_t LookupCursor() const { return m_iLookupCursor; }
    bool IsOpen() const { return m_bOpen; }

private:
    const char* find(const char* key, const char* subKey, size_t from, unsigned scrambledFrom);
    const char* StringAt(uint32_t offset) const;
    // Unscrambles the string at offset (marker skipped) into dest, which
    // holds kUnscrambleMax + 1 bytes, and ends it with a NUL.
    void UnscrambleAt(uint32_t offset, char* dest) const;
    int LoadTables(int64_t length);
    void ReleaseTables();
    void CloseSource();
    // Drops the tables and opens the package file; kVozOk or kVozCannotOpen.
    int OpenSource();

    std::unique_ptr<ByteSource> m_source;
    void* m_hHandle = nullptr;
    bool m_bEverOpened = false;
    bool m_bOpen = false;
    std::string m_sFile;

    VozHeader m_header{};
    std::vector<VozDirectoryRecord> m_stVOZFileDirectory;
    std::vector<VozKeyRecord> m_stVOZKeyTable;
    // The string table with one NUL added after its end, so that every
    // string in it ends inside the buffer.
    std::vector<char> m_sStringTable;
    uint32_t m_stringTableSize = 0;

    int32_t m_iLookupCursor = 0;
    std::vector<char> m_valueRing;
    size_t m_valueRingStart = 0;
};

} // namespace package
