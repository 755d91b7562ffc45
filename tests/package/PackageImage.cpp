/*
 * Test helpers that add or remove the table encryption of a package image and rewrite its
 * checksum, plus whole-file read and write. The header past its first four checksum bytes is
 * block-enciphered with a fixed key. After the header lie the directory, the key table and the
 * string table, each enciphered with a key derived from its own count in the header.
 * EncipherTables needs the header still plain to find the runs, so it enciphers the tables before
 * the header, while DecipherTables deciphers the header first. The checksum covers the bytes as
 * stored, so it is written last.
 */
#include "tests/package/PackageImage.h"

#include "package/BlockCipher.h"
#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"
#include "package/VozFormat.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace package_test {

using namespace package;

namespace {

// A byte range of the image and the key that range is enciphered with.
struct Run
{
    uint64_t start;
    uint64_t length;
    uint32_t key;
};

// The three table runs of a plain header, clamped to the bytes present.
std::vector<Run> TableRuns(const VozHeader& h, size_t size)
{
    std::vector<Run> runs;
    uint64_t at = kVozHeaderSize;
    // Runs follow each other from the header's end. A zero or negative count gives an empty run,
    // and start and end are clamped to the image size, so a header whose counts are too large
    // still yields runs inside the buffer.
    auto add = [&](int64_t count, uint64_t recordSize, uint32_t key) {
        uint64_t length = count > 0 ? uint64_t(count) * recordSize : 0;
        uint64_t start = at < size ? at : size;
        uint64_t end = at + length < size ? at + length : size;
        runs.push_back({start, end - start, key});
        at += length;
    };
    add(h.directoryCount, sizeof(VozDirectoryRecord),
        DeriveKey(uint32_t(h.directoryCount) + kDirectorySeedConstant));
    add(h.keyCount, sizeof(VozKeyRecord), DeriveKey(uint32_t(h.keyCount) + kKeyTableSeedConstant));
    add(h.stringTableSize, 1, DeriveKey(uint32_t(h.stringTableSize) - kStringTableSeedConstant));
    return runs;
}

} // namespace

void FixChecksum(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 4)
        return;
    uint32_t sum = 0;
    // Sums the bytes after the four-byte checksum field; an image no longer than
    // kVozChecksumMinLength keeps a sum of 0, and either way the sum is stored XORed with
    // kChecksumMask.
    if (bytes.size() > kVozChecksumMinLength)
    {
        for (size_t i = 4; i < bytes.size(); ++i)
            sum += bytes[i];
    }
    uint32_t checksum = sum ^ kChecksumMask;
    std::memcpy(bytes.data(), &checksum, 4);
}

void DecipherTables(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kVozHeaderSize)
        return;
    BlockDecipher(bytes.data() + 4, kVozHeaderSize - 4, DeriveKey(kHeaderSeed));
    VozHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    for (const Run& r : TableRuns(h, bytes.size()))
        BlockDecipher(bytes.data() + r.start, r.length, r.key);
}

void EncipherTables(std::vector<uint8_t>& bytes)
{
    if (bytes.size() >= kVozHeaderSize)
    {
        VozHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        for (const Run& r : TableRuns(h, bytes.size()))
            BlockEncipher(bytes.data() + r.start, r.length, r.key);
        BlockEncipher(bytes.data() + 4, kVozHeaderSize - 4, DeriveKey(kHeaderSeed));
    }
    FixChecksum(bytes);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteWholeFile(const std::string& path, const std::string& text)
{
    WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace package_test
