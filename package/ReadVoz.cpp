/*
 * Reads a package through its ByteSource's table of operations and keeps its header, directory,
 * key table and string table deciphered in member vectors. ReadFile (after summing the bytes) or
 * ReadFileUnsummed opens the source and calls LoadTables, which reads and checks the tables.
 * Either one closes the source afterwards, except when ReadFile finds a checksum mismatch. Lookups
 * work only on the loaded tables and unscramble names and values whose first byte is high. Entry
 * data is read with SeekToEntry, which reopens the source when needed, followed by Read. EntryView
 * serves the same bytes directly when the source offers a memory view.
 */
#include "package/ReadVoz.h"

#include "package/BlockCipher.h"
#include "package/ByteSum.h"
#include "package/CipherConstants.h"
#include "package/FileSource.h"
#include "package/KeyDerivation.h"
#include "package/MemorySource.h"
#include "package/StringCipher.h"

#include <cstring>
#include <new>

namespace package {

// find resets m_valueRingStart once it passes kValueRingWrap, so a value never starts above 4,000.
// UnscrambleAt writes at most kUnscrambleMax bytes plus a NUL. 4,000 + 501 stays within the
// 25,140-byte ring, so no value write can leave m_valueRing.
static_assert(CReadVOZ::kValueRingWrap + kUnscrambleMax + 1 <= CReadVOZ::kValueRingSize,
              "a value that starts just before the wrap must still fit in the ring");

// The ring is sized once and never reallocated, so a pointer find returns stays valid until later
// values are written over it.
CReadVOZ::CReadVOZ(std::unique_ptr<ByteSource> source, std::string name)
    : m_source(std::move(source)), m_sFile(std::move(name)), m_valueRing(kValueRingSize, '\0')
{}

CReadVOZ::~CReadVOZ()
{
    // Hands any open handle back to the source before m_source is destroyed.
    Close();
}

std::unique_ptr<CReadVOZ> CReadVOZ::OverMemory(const void* start, size_t length)
{
    // The reader keeps only the pointer, so start must outlive the reader.
    return std::make_unique<CReadVOZ>(std::make_unique<MemorySource>(start, length), MemorySource::kName);
}

std::unique_ptr<CReadVOZ> CReadVOZ::OverFile(const std::string& path)
{
    // The path travels as m_sFile and is given to the source's open operation each time the source
    // is opened.
    return std::make_unique<CReadVOZ>(std::make_unique<FileSource>(), path);
}

void CReadVOZ::CloseSource()
{
    // Only an open handle goes to close; the flags are reset either way, so calling CloseSource
    // twice does nothing more.
    if (m_bOpen)
        m_source->ops().close(m_source.get(), m_hHandle);
    m_hHandle = nullptr;
    m_bOpen = false;
}

void CReadVOZ::Close()
{
    CloseSource();
}

void CReadVOZ::ReleaseTables()
{
    m_header = VozHeader{};
    m_stVOZFileDirectory = {};
    m_stVOZKeyTable = {};
    m_sStringTable = {};
    // With a size of 0, StringAt answers null for every offset until tables are loaded again.
    m_stringTableSize = 0;
    // FindNext begins one past the cursor, so after this reset it starts at record 1.
    m_iLookupCursor = 0;
}

int CReadVOZ::OpenSource()
{
    // Tables are dropped before the open is tried, so a failed open leaves no stale tables behind.
    ReleaseTables();
    CloseSource();
    m_hHandle = m_source->ops().open(m_source.get(), m_sFile.c_str(), "rb");
    if (!m_hHandle)
        return kVozCannotOpen;
    // Lets SeekToEntry reopen the source under the same name after ReadFile has closed it.
    m_bEverOpened = true;
    m_bOpen = true;
    return kVozOk;
}

int CReadVOZ::ReadFile()
{
    if (OpenSource() != kVozOk)
        return kVozCannotOpen;
    const ByteSourceOps& ops = m_source->ops();

    uint8_t stored[4] = {0, 0, 0, 0};
    // If fewer than 4 bytes arrive, storedBytes stays below 4 and the comparison below reports a
    // mismatch.
    size_t storedBytes = ops.read(stored, 1, sizeof stored, m_hHandle);

    std::vector<uint8_t> check;
    try
    {
        // If this buffer cannot be had, the source is closed before kVozOutOfMemory is reported.
        check.resize(kVozCheckChunk);
    }
    catch (const std::bad_alloc&)
    {
        CloseSource();
        return kVozOutOfMemory;
    }
    int64_t length = ops.size(m_hHandle);
    uint32_t sum = 0;
    size_t viewLength = 0;
    const uint8_t* view = m_source->view(&viewLength);
    // A view is used only when its length matches what size reports, so the direct sum covers
    // exactly the bytes a read would give.
    if (view && uint64_t(length) != viewLength)
        view = nullptr;
    // A package of 200 bytes or less keeps sum 0, so its stored value must equal kChecksumMask
    // alone.
    if (length > static_cast<int64_t>(kVozChecksumMinLength) && storedBytes == sizeof stored && view)
    {
        // The same sum, straight from memory.
        sum = ByteSum(view + sizeof stored, viewLength - sizeof stored);
    }
    else if (length > static_cast<int64_t>(kVozChecksumMinLength) && storedBytes == sizeof stored)
    {
        // Sum what the source said it holds, and stop early if it ends sooner.
        uint64_t remaining = static_cast<uint64_t>(length) - sizeof stored;
        // For a length of 204,804, 204,800 bytes remain, which is two full 102,400-byte reads. A
        // short read adds only the bytes it got and stops, so a truncated source sums differently.
        while (remaining > 0)
        {
            size_t want = remaining < kVozCheckChunk ? static_cast<size_t>(remaining) : kVozCheckChunk;
            size_t got = ops.read(check.data(), 1, want, m_hHandle);
            sum = ByteSum(check.data(), got, sum);
            remaining -= got;
            if (got < want)
                break;
        }
    }
    check = {};
    uint32_t storedSum;
    // Reads the four stored bytes as a native u32, which is little-endian by VozFormat's
    // static_assert.
    std::memcpy(&storedSum, stored, sizeof storedSum);
    if (storedBytes != sizeof stored || (sum ^ kChecksumMask) != storedSum)
        return kVozChecksumMismatch; // the source stays open

    // The source is closed whatever LoadTables answers; on failure the partly filled tables are
    // dropped, so no lookup sees half-loaded data.
    int result = LoadTables(length);
    CloseSource();
    if (result != kVozOk)
        ReleaseTables();
    return result;
}

int CReadVOZ::ReadFileUnsummed()
{
    if (OpenSource() != kVozOk)
        return kVozCannotOpen;
    const ByteSourceOps& ops = m_source->ops();
    // The length comes straight from the source; nothing is summed here.
    int result = LoadTables(ops.size(m_hHandle));
    CloseSource();
    if (result != kVozOk)
        ReleaseTables();
    return result;
}

int CReadVOZ::LoadTables(int64_t length)
{
    const ByteSourceOps& ops = m_source->ops();
    // Anything shorter than the 44-byte header cannot hold one.
    if (length < static_cast<int64_t>(kVozHeaderSize))
        return kVozMalformed;
    // The checksum pass moved the position, so the header is read again from byte 0, stored
    // checksum included.
    ops.seek(m_hHandle, 0, 0);
    uint8_t raw[kVozHeaderSize];
    if (ops.read(raw, 1, sizeof raw, m_hHandle) != sizeof raw)
        return kVozShortRead;
    // Only bytes 4..43 are deciphered; the plain checksum is copied into m_header.checksum with
    // the rest.
    BlockDecipher(raw + kVozHeaderCipherOffset, kVozHeaderSize - kVozHeaderCipherOffset,
                  DeriveKey(kHeaderSeed));
    std::memcpy(&m_header, raw, sizeof raw);

    // Every count and size is checked against the package's own length
    // before anything is reserved.
    const VozHeader& h = m_header;
    if (h.keyCount < 0 || h.directoryCount < 0 || h.stringTableSize < 0)
        return kVozMalformed;
    // Counts are widened to 64 bits before multiplying, so the products cannot wrap. For example,
    // 1,000 directory records take 12,000 bytes. All the tables must end within the package, and
    // dataBase must lie inside it.
    uint64_t directoryBytes = uint64_t(h.directoryCount) * sizeof(VozDirectoryRecord);
    uint64_t keyBytes = uint64_t(h.keyCount) * sizeof(VozKeyRecord);
    uint64_t stringBytes = uint64_t(h.stringTableSize);
    uint64_t tablesEnd = kVozHeaderSize + directoryBytes + keyBytes + stringBytes;
    if (tablesEnd > uint64_t(length) || h.dataBase > uint64_t(length))
        return kVozMalformed;

    try
    {
        m_stVOZFileDirectory.resize(size_t(h.directoryCount));
        m_stVOZKeyTable.resize(size_t(h.keyCount));
        // One extra NUL after the table ends, so a string that runs to the table's last byte still
        // terminates.
        m_sStringTable.assign(size_t(stringBytes) + 1, '\0');
    }
    catch (const std::bad_alloc&)
    {
        return kVozOutOfMemory;
    }
    m_stringTableSize = uint32_t(stringBytes);

    auto* directory = reinterpret_cast<uint8_t*>(m_stVOZFileDirectory.data());
    // The reads follow the header without seeking, so the tables are taken in file order:
    // directory, keys, strings. Each is read as raw bytes into its vector's storage.
    if (ops.read(directory, 1, directoryBytes, m_hHandle) != directoryBytes)
        return kVozShortRead;
    // Each table's key is derived from its own count or size as stored in the header.
    BlockDecipher(directory, directoryBytes, DeriveKey(uint32_t(h.directoryCount) + kDirectorySeedConstant));

    auto* keys = reinterpret_cast<uint8_t*>(m_stVOZKeyTable.data());
    if (ops.read(keys, 1, keyBytes, m_hHandle) != keyBytes)
        return kVozShortRead;
    BlockDecipher(keys, keyBytes, DeriveKey(uint32_t(h.keyCount) + kKeyTableSeedConstant));

    auto* strings = reinterpret_cast<uint8_t*>(m_sStringTable.data());
    if (ops.read(strings, 1, stringBytes, m_hHandle) != stringBytes)
        return kVozShortRead;
    BlockDecipher(strings, stringBytes, DeriveKey(uint32_t(h.stringTableSize) - kStringTableSeedConstant));

    // Checks run after deciphering. Every name must lie in the string table, and every entry must
    // end within the package. For example, dataBase 5,000, position 100 and size 50 need a length
    // of at least 5,150.
    for (const VozDirectoryRecord& r : m_stVOZFileDirectory)
    {
        if (r.nameOffset >= m_stringTableSize || r.size < 0 || r.position < 0)
            return kVozMalformed;
        if (uint64_t(h.dataBase) + uint64_t(r.position) + uint64_t(r.size) > uint64_t(length))
            return kVozMalformed;
    }
    // With both offsets checked, StringAt never answers null for a loaded record; find and
    // FindEntry rely on that and dereference the result unchecked.
    for (const VozKeyRecord& r : m_stVOZKeyTable)
    {
        if (r.nameOffset >= m_stringTableSize || r.valueOffset >= m_stringTableSize)
            return kVozMalformed;
    }
    return kVozOk;
}

const char* CReadVOZ::StringAt(uint32_t offset) const
{
    // Out-of-range offsets, and every offset while no tables are loaded, give null.
    if (offset >= m_stringTableSize)
        return nullptr;
    return m_sStringTable.data() + offset;
}

void CReadVOZ::UnscrambleAt(uint32_t offset, char* dest) const
{
    // The marker byte is not part of the text; the table's added NUL ends
    // the scan at the latest.
    const char* text = StringAt(offset) + 1;
    // The string's offset serves as its key, and count covers every character up to the NUL.
    size_t m = UnscrambleString(text, reinterpret_cast<uint8_t*>(dest), std::strlen(text) + 1, offset);
    // A sound string brings its own NUL; only a damaged one needs one added
    // (so that sound results never touch the byte after their NUL).
    if (m == 0 || dest[m - 1] != '\0')
        dest[m] = '\0';
}

std::string CReadVOZ::TextAt(uint32_t offset, unsigned scrambledFrom, bool* wasScrambled) const
{
    const char* s = StringAt(offset);
    // A missing string counts as not scrambled. With scrambledFrom 0, every present string is
    // unscrambled.
    bool scrambled = s && static_cast<uint8_t>(s[0]) >= scrambledFrom;
    if (wasScrambled)
        *wasScrambled = scrambled;
    if (!s)
        return {};
    if (!scrambled)
        return s;
    char scratch[kUnscrambleMax + 1];
    UnscrambleAt(offset, scratch);
    // The result is copied into a std::string, so unlike find's results it does not depend on the
    // ring.
    return scratch;
}

const char* CReadVOZ::find(const char* key, const char* subKey, size_t from, unsigned scrambledFrom)
{
    if (!key)
        return nullptr;
    char search[kMaxSearchText + 1];
    size_t keyLength = std::strlen(key);
    size_t subLength = subKey ? std::strlen(subKey) : 0;
    // For key "Setup" and subKey "Title" the search text is "Setup:Title", 11 characters. Anything
    // over 511 finds nothing, and the cursor stays as it was.
    size_t total = keyLength + (subKey ? 1 + subLength : 0);
    if (total > kMaxSearchText)
        return nullptr;
    std::memcpy(search, key, keyLength);
    if (subKey)
    {
        search[keyLength] = ':';
        std::memcpy(search + keyLength + 1, subKey, subLength);
    }
    search[total] = '\0';

    char scratch[kUnscrambleMax + 1];
    for (size_t i = from; i < m_stVOZKeyTable.size(); ++i)
    {
        const VozKeyRecord& r = m_stVOZKeyTable[i];
        const char* name = StringAt(r.nameOffset);
        // Names starting with byte 0x80 or above are unscrambled before they are compared.
        if (static_cast<uint8_t>(name[0]) >= 0x80)
        {
            UnscrambleAt(r.nameOffset, scratch);
            name = scratch;
        }
        if (std::strcmp(name, search) != 0)
            continue;
        // The cursor moves only on a match, which is where FindNext resumes.
        m_iLookupCursor = int32_t(i);
        const char* value = StringAt(r.valueOffset);
        // FindFirst passes 0x80 and FindNext passes 0x81, so a value starting with 0x80 is
        // unscrambled by FindFirst but returned as stored by FindNext.
        if (static_cast<uint8_t>(value[0]) < scrambledFrom)
            return value;
        char* result = m_valueRing.data() + m_valueRingStart;
        UnscrambleAt(r.valueOffset, result);
        // The next value starts one past this one's NUL. For example, a start of 3,990 and a
        // 20-character value give 4,011, which is past 4,000, so the start goes back to 0.
        m_valueRingStart += std::strlen(result) + 1;
        if (m_valueRingStart > kValueRingWrap)
            m_valueRingStart = 0;
        return result;
    }
    return nullptr;
}

const char* CReadVOZ::FindFirst(const char* key, const char* subKey)
{
    return find(key, subKey, 0, 0x80);
}

const char* CReadVOZ::FindNext(const char* key, const char* subKey)
{
    // Scans from the record after the last match.
    return find(key, subKey, size_t(m_iLookupCursor) + 1, 0x81);
}

int32_t CReadVOZ::FindEntry(const char* name, int32_t* size)
{
    char scratch[kUnscrambleMax + 1];
    if (name)
    {
        for (const VozDirectoryRecord& r : m_stVOZFileDirectory)
        {
            const char* entryName = StringAt(r.nameOffset);
            // Entry names are unscrambled only when their first byte is above 0x80. A null name
            // skips the scan and answers -1.
            if (static_cast<uint8_t>(entryName[0]) > 0x80)
            {
                UnscrambleAt(r.nameOffset, scratch);
                entryName = scratch;
            }
            if (std::strcmp(entryName, name) == 0)
            {
                if (size)
                    *size = r.size;
                // The first record with the name wins; a later duplicate is never found.
                return r.position;
            }
        }
    }
    if (size)
        *size = 0;
    return -1;
}

int32_t CReadVOZ::SizeOfPosition(int32_t position)
{
    for (const VozDirectoryRecord& r : m_stVOZFileDirectory)
    {
        // The first record at that position decides; the scan is linear.
        if (r.position == position)
            return r.size;
    }
    return -1;
}

int CReadVOZ::SeekToEntry(int32_t position)
{
    const ByteSourceOps& ops = m_source->ops();
    // After ReadFile closed the source, it is reopened under the same name; the package is not
    // checked again.
    if (!m_bOpen)
    {
        if (!m_bEverOpened)
            return kVozCannotOpen;
        m_hHandle = ops.open(m_source.get(), m_sFile.c_str(), "rb");
        if (!m_hHandle)
            return kVozCannotReopen;
        m_bOpen = true;
    }
    // The sum is taken in 64 bits. For example, dataBase 100 and position -200 give -100, which
    // moves the position to the end, so the next Read reports kVozShortRead.
    int64_t offset = int64_t(m_header.dataBase) + position;
    if (offset < 0)
        offset = ops.size(m_hHandle); // reads from here give nothing
    ops.seek(m_hHandle, offset, 0);
    return kVozOk;
}

const uint8_t* CReadVOZ::EntryView(int32_t position, int32_t size) const
{
    size_t length = 0;
    const uint8_t* view = m_source->view(&length);
    // The entry must end inside the view; the 64-bit sum cannot wrap.
    if (!view || position < 0 || size < 0 ||
        uint64_t(m_header.dataBase) + uint64_t(position) + uint64_t(size) > length)
        return nullptr;
    return view + m_header.dataBase + uint32_t(position);
}

int CReadVOZ::Read(void* buffer, size_t count)
{
    if (!m_bOpen)
        return kVozNotOpen;
    // A short read still leaves the bytes it got in buffer, but it answers kVozShortRead.
    size_t got = m_source->ops().read(buffer, 1, count, m_hHandle);
    return got == count ? kVozOk : kVozShortRead;
}

const char* VozResultText(int result)
{
    switch (result)
    {
    case kVozOk:
        return "success";
    case kVozOutOfMemory:
        return "out of memory";
    case kVozCannotOpen:
        return "cannot open";
    case kVozCannotReopen:
        return "cannot reopen";
    case kVozNotOpen:
        return "not open";
    case kVozShortRead:
        return "short read";
    case kVozChecksumMismatch:
        return "checksum mismatch";
    case kVozMalformed:
        return "malformed";
    }
    // Codes outside VozResult reach this fallback.
    return "unknown result";
}

} // namespace package
