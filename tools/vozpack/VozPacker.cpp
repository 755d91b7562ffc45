/*
 * Builds a package file from a parsed manifest. PackManifestFile reads and parses the manifest,
 * then pack opens an AtomicFile and runs WritePackage, committing only if every step succeeds.
 * WritePackage lays out the key and directory records in memory, all pointing into one
 * StringTable. It then enciphers the header, directory, key table and string table with keys
 * derived from their counts and sizes, writes them, and streams each entry's file behind them. A
 * running ByteSum threaded through WriteAll accumulates the checksum, which is written into the
 * first four bytes last.
 */
#include "tools/vozpack/VozPacker.h"

#include "package/BlockCipher.h"
#include "package/ByteSum.h"
#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"
#include "package/StringCipher.h"
#include "package/VozFormat.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vozpack {

using namespace package;

namespace {

// Entry positions and sizes are signed 32-bit numbers: the whole package
// stays below 2 GiB.
constexpr uint64_t kMaxPackageSize = INT32_MAX;
// Entries are copied through a buffer of this size (a multiple of the
// entry block size, so that blocks never straddle two reads).
constexpr size_t kCopyChunk = 1 << 20;
// If the chunk were not a whole number of blocks, an entry block could be split across two
// EncipherEntry calls.
static_assert(kCopyChunk % kEntryBlockSize == 0);

// A manifest is a short text; anything larger is not one.
constexpr uint64_t kMaxManifestSize = 16 << 20;

// Collects NUL-terminated strings in the order they are added; records refer to them by byte
// offset.
class StringTable
{
public:
    // Adds text and answers its offset. Scrambled texts get the marker byte
    // and are scrambled with their own offset as key.
    uint32_t add(const ManifestText& t)
    {
        uint32_t offset = static_cast<uint32_t>(m_bytes.size());
        // Same rule as CheckText in the parser: a plain text starting with a byte of 0x80 or above
        // is scrambled, so it cannot be mistaken for a marked one.
        bool scramble = t.scrambled || (!t.text.empty() && static_cast<uint8_t>(t.text[0]) >= 0x80);
        if (scramble)
        {
            m_bytes.push_back(static_cast<char>(kVozScrambledMarker));
            // The key is the offset of the marker byte, not of the scrambled text that follows it.
            std::string s = ScrambleText(t.text, offset);
            m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        }
        else
        {
            m_bytes.insert(m_bytes.end(), t.text.begin(), t.text.end());
        }
        // A scrambled string also ends in a NUL, so it takes the marker, its text and one more
        // byte.
        m_bytes.push_back('\0');
        return offset;
    }
    std::vector<char>& bytes() { return m_bytes; }

private:
    std::vector<char> m_bytes;
};

// Writes a block and folds it into the running sum; an empty block changes neither.
bool WriteAll(platform::AtomicFile& out, const void* data, size_t length, uint32_t& sum, std::string& error)
{
    if (length > 0 && !out.Write(data, length))
    {
        error = out.Error();
        return false;
    }
    sum = ByteSum(static_cast<const uint8_t*>(data), length, sum);
    return true;
}

// Relative manifest paths are joined to the manifest's folder; absolute paths, and any path when
// the base is empty, are kept as they are.
std::string resolve(const std::string& baseDir, const std::string& path)
{
    if (path.empty() || path[0] == '/' || baseDir.empty())
        return path;
    return baseDir + "/" + path;
}

bool WritePackage(const Manifest& manifest, const std::string& baseDir, platform::AtomicFile& out,
                  std::string& error)
{
    StringTable strings;
    std::vector<VozKeyRecord> keys;
    for (const ManifestKey& k : manifest.keys)
    {
        VozKeyRecord r;
        r.nameOffset = strings.add(k.name);
        r.valueOffset = strings.add(k.value);
        keys.push_back(r);
    }

    std::vector<VozDirectoryRecord> directory;
    std::vector<std::string> paths;
    // Entry positions count from the start of the data area, e.g. files of 10 and 20 bytes get
    // positions 0 and 10, leaving position at 30.
    uint64_t position = 0;
    for (const ManifestEntry& e : manifest.entries)
    {
        std::string path = resolve(baseDir, e.path);
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
        {
            error = "line " + std::to_string(e.line) + ": cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode))
        {
            error = "line " + std::to_string(e.line) + ": " + path + " is not a regular file";
            return false;
        }
        VozDirectoryRecord r;
        r.nameOffset = strings.add(e.name);
        // A size above INT32_MAX is recorded as -1, so the check below reports it.
        r.size = static_cast<int32_t>(st.st_size > INT32_MAX ? -1 : st.st_size);
        r.position = static_cast<int32_t>(position > INT32_MAX ? -1 : position);
        position += static_cast<uint64_t>(st.st_size);
        if (r.size < 0 || r.position < 0 || position > kMaxPackageSize)
        {
            error = "the package would be larger than 2 GiB";
            return false;
        }
        directory.push_back(r);
        paths.push_back(path);
    }

    std::vector<char>& table = strings.bytes();
    // The data area starts right after the header, directory, key table and string table, the
    // order in which they are written.
    uint64_t dataBase = kVozHeaderSize + directory.size() * sizeof(VozDirectoryRecord) +
                        keys.size() * sizeof(VozKeyRecord) + table.size();
    uint64_t total = dataBase + position;
    if (total > kMaxPackageSize || keys.size() > INT32_MAX)
    {
        error = "the package would be larger than 2 GiB";
        return false;
    }

    // The directory is enciphered in place below, so the copy loop reads positions and sizes from
    // this plain copy.
    const std::vector<VozDirectoryRecord> plainDirectory = directory;
    VozHeader header{};
    header.dataBase = static_cast<uint32_t>(dataBase);
    header.keyCount = static_cast<int32_t>(keys.size());
    header.directoryCount = static_cast<int32_t>(directory.size());
    header.stringTableSize = static_cast<int32_t>(table.size());

    uint8_t headerBytes[kVozHeaderSize];
    std::memcpy(headerBytes, &header, sizeof header);
    // Only the header bytes from kVozHeaderCipherOffset onward are enciphered, with a key from a
    // fixed seed.
    BlockEncipher(headerBytes + kVozHeaderCipherOffset, kVozHeaderSize - kVozHeaderCipherOffset,
                  DeriveKey(kHeaderSeed));
    auto* dirBytes = reinterpret_cast<uint8_t*>(directory.data());
    size_t dirLength = directory.size() * sizeof(VozDirectoryRecord);
    // Each table's key depends on its own count or size, so a reader must decipher the header
    // first to obtain those numbers.
    BlockEncipher(dirBytes, dirLength, DeriveKey(uint32_t(header.directoryCount) + kDirectorySeedConstant));
    auto* keyBytes = reinterpret_cast<uint8_t*>(keys.data());
    size_t keyLength = keys.size() * sizeof(VozKeyRecord);
    BlockEncipher(keyBytes, keyLength, DeriveKey(uint32_t(header.keyCount) + kKeyTableSeedConstant));
    auto* stringBytes = reinterpret_cast<uint8_t*>(table.data());
    BlockEncipher(stringBytes, table.size(),
                  DeriveKey(uint32_t(header.stringTableSize) - kStringTableSeedConstant));

    uint32_t sum = 0;
    if (!WriteAll(out, headerBytes, sizeof headerBytes, sum, error) ||
        !WriteAll(out, dirBytes, dirLength, sum, error) || !WriteAll(out, keyBytes, keyLength, sum, error) ||
        !WriteAll(out, stringBytes, table.size(), sum, error))
        return false;
    // WriteAll already summed the first four header bytes, so they are taken out again; the
    // checksum itself later goes there.
    sum -= ByteSum(headerBytes, 4); // the checksum counts from byte 4

    std::vector<uint8_t> buffer(kCopyChunk);
    for (size_t i = 0; i < directory.size(); ++i)
    {
        const ManifestEntry& e = manifest.entries[i];
        uint64_t opened = 0;
        int in = platform::OpenInputFile(paths[i], kMaxPackageSize, opened, error);
        if (in < 0)
            return false;
        // Entries whose name starts with # are copied as they are; all others are enciphered.
        bool plain = !e.name.text.empty() && e.name.text[0] == '#';
        uint32_t entryPosition = static_cast<uint32_t>(plainDirectory[i].position);
        uint64_t entrySize = static_cast<uint64_t>(plainDirectory[i].size);
        uint64_t offset = 0;
        while (true)
        {
            // A read never asks for more than the recorded size, so a file that grew since stat is
            // caught by the extra-byte read below instead of being copied whole.
            size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), entrySize - offset));
            ssize_t n = want ? ::read(in, buffer.data(), want) : 0;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            size_t got = static_cast<size_t>(n);
            // The entry's position and the offset within it key the enciphering, so how the data
            // falls into chunks does not change the result.
            if (!plain)
                EncipherEntry(buffer.data(), got, entryPosition, offset);
            if (!WriteAll(out, buffer.data(), got, sum, error))
                return false;
            offset += got;
        }
        char extra;
        // The file counts as changed if it gave fewer bytes than stat reported, if its size at
        // open differs, or if one more byte can still be read.
        bool changed = offset != entrySize || opened != entrySize || ::read(in, &extra, 1) != 0;
        ::close(in);
        if (changed)
        {
            error = "cannot read " + paths[i] + " (it changed while being packed)";
            return false;
        }
    }

    // A package no longer than kVozChecksumMinLength stores the mask alone as its checksum.
    if (total <= kVozChecksumMinLength)
        sum = 0;
    uint32_t checksum = sum ^ kChecksumMask;
    // The header went out first, so the checksum is patched into byte 0 afterwards.
    if (!out.WriteAt(0, &checksum, 4))
    {
        error = out.Error();
        return false;
    }
    return true;
}

} // namespace

bool pack(const Manifest& manifest, const std::string& baseDir, const std::string& outPath,
          std::string& error, const platform::FileWriteOptions& options)
{
    platform::AtomicFile out(outPath, options);
    if (!out.Open())
    {
        error = out.Error();
        return false;
    }
    if (!WritePackage(manifest, baseDir, out, error))
        return false; // the temporary file goes with out
    // Until Commit succeeds, the output exists only as the temporary file.
    if (!out.Commit())
    {
        error = out.Error();
        return false;
    }
    return true;
}

bool PackManifestFile(const std::string& manifestPath, const std::string& outPath, std::string& error,
                      const platform::FileWriteOptions& options)
{
    std::vector<uint8_t> text;
    if (!platform::ReadInputFile(manifestPath, kMaxManifestSize, text, error))
        return false;
    Manifest manifest;
    if (!ParseManifest(std::string(text.begin(), text.end()), manifest, error))
    {
        // Parse errors already carry "line N:", so the message reads as path: line N: text.
        error.insert(0, manifestPath + ": ");
        return false;
    }
    // The base folder is the manifest's directory: m.txt gives ".", /m.txt gives "/", and
    // a/b/m.txt gives a/b.
    size_t slash = manifestPath.rfind('/');
    std::string baseDir =
        slash == std::string::npos ? std::string(".") : manifestPath.substr(0, slash == 0 ? 1 : slash);
    return pack(manifest, baseDir, outPath, error, options);
}

} // namespace vozpack
