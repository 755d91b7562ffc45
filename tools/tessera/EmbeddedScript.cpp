/*
 * Packs a script and its include files behind a copy of the host executable, and finds them again
 * when that program starts. BuildEmbeddedScripts lays out a directory of 16-byte entries, then
 * each file's name and text, then a 32-byte trailer with the file count, payload length and a
 * CRC-32. ParseEmbeddedScripts reads that layout backwards from the end of a byte range and checks
 * every length against the bytes actually present. SetEmbeddingMark writes the finished program's
 * length into the mark inside a copy of the host's bytes. LoadOwnScripts reads the running
 * program's own mark to decide whether a trailer must exist before it reads the executable's tail.
 */
#include "tools/tessera/EmbeddedScript.h"

#include "platform/InputFile.h"
#include "script/compiler/SourceFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tessera {

// The structs are copied to and from the bytes with memcpy, so the file holds them in this host's
// byte order; the assert limits builds to hosts where that order is the documented little-endian
// one.
static_assert(std::endian::native == std::endian::little,
              "the embedded layout is written as the host holds it");

namespace {

// The mark every tessera host carries in its data; embed fills in the length
// in its copy. Volatile: read from memory as the file holds it, never folded.
volatile EmbeddingMark g_embeddingMark = {
    {'Q', 'V', 'T', 'e', 's', 's', 'e', 'r', 'a', 'E', 'm', 'b', 'e', 'd', '1', '\x7f'}, 0};

// Builds the lookup table for byte-at-a-time CRC-32: each entry is its own index run through eight
// shift-and-xor steps.
std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// Appends the raw bytes of any object; the structs passed here have the padding-free sizes the
// header asserts, so nothing undefined is written.
void Append(std::vector<uint8_t>& out, const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + length);
}

} // namespace

// The table is built once, on the first call. The register starts as all ones and is inverted at
// the end, so an empty range gives 0.
uint32_t Crc32(const uint8_t* data, size_t length)
{
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the data in two passes: every directory entry first, so a reader finds entry i at offset
// 16 * i, then the names and texts in the same order. The trailer's reserved field stays 0 from
// value-initialisation.
std::vector<uint8_t> BuildEmbeddedScripts(const std::vector<EmbeddedFile>& files)
{
    std::vector<uint8_t> out;
    for (const EmbeddedFile& file : files)
    {
        EmbeddedScriptEntry entry{static_cast<uint32_t>(file.name.size()), 0, file.text.size()};
        Append(out, &entry, sizeof entry);
    }
    for (const EmbeddedFile& file : files)
    {
        Append(out, file.name.data(), file.name.size());
        Append(out, file.text.data(), file.text.size());
    }
    EmbeddedScriptTrailer trailer{};
    std::memcpy(trailer.magic, kEmbeddedScriptMagic, sizeof trailer.magic);
    trailer.version = kEmbeddedScriptVersion;
    trailer.fileCount = static_cast<uint32_t>(files.size());
    // This is measured before the trailer is appended, so it counts only the directory and bodies,
    // the same bytes the checksum covers.
    trailer.payloadLength = out.size();
    trailer.checksum = Crc32(out.data(), out.size());
    Append(out, &trailer, sizeof trailer);
    return out;
}

bool ParseEmbeddedScripts(const uint8_t* tail, size_t length, std::vector<EmbeddedFile>& files,
                          std::string& error)
{
    // The list is cleared up front so that every failure path returns it empty.
    files.clear();
    EmbeddedScriptTrailer trailer;
    if (length < sizeof trailer)
    {
        error = "the embedded script's trailer is missing";
        return false;
    }
    std::memcpy(&trailer, tail + length - sizeof trailer, sizeof trailer);
    if (std::memcmp(trailer.magic, kEmbeddedScriptMagic, sizeof trailer.magic) != 0)
    {
        error = "the embedded script's trailer is missing or damaged";
        return false;
    }
    if (trailer.version != kEmbeddedScriptVersion)
    {
        error = "the embedded script has layout version " + std::to_string(trailer.version) +
                ", this host reads " + std::to_string(kEmbeddedScriptVersion);
        return false;
    }
    // These are the bytes before the trailer, which the payload must fit into. The product is
    // taken in 64 bits, so a huge damaged count cannot wrap below the payload length.
    const uint64_t available = length - sizeof trailer;
    if (trailer.fileCount < 1 || trailer.fileCount > kMaxEmbeddedFiles ||
        trailer.payloadLength > kMaxEmbeddedPayload || trailer.payloadLength > available ||
        trailer.payloadLength < uint64_t(trailer.fileCount) * sizeof(EmbeddedScriptEntry))
    {
        error = "the embedded script's trailer is damaged (" + std::to_string(trailer.fileCount) +
                " files, " + std::to_string(trailer.payloadLength) + " bytes)";
        return false;
    }
    // The payload ends exactly where the trailer begins.
    const uint8_t* payload = tail + available - trailer.payloadLength;
    const size_t payloadLength = static_cast<size_t>(trailer.payloadLength);
    // The checksum is verified before any entry is trusted, so a directory with a flipped bit is
    // never followed.
    if (Crc32(payload, payloadLength) != trailer.checksum)
    {
        error = "the embedded script is damaged (checksum mismatch)";
        return false;
    }
    // at starts just past the directory and never exceeds payloadLength. Lengths are compared with
    // payloadLength - at instead of adding them to at, so a huge length cannot wrap. Example:
    // payload 40, one file: at = 16, name 4 <= 24, text 20 <= 20, and at ends at 40.
    size_t at = size_t(trailer.fileCount) * sizeof(EmbeddedScriptEntry);
    for (uint32_t i = 0; i < trailer.fileCount; ++i)
    {
        EmbeddedScriptEntry entry;
        std::memcpy(&entry, payload + size_t(i) * sizeof entry, sizeof entry);
        if (entry.nameLength < 1 || entry.nameLength > kMaxEmbeddedNameLength ||
            entry.textLength > script::kMaxSourceFileSize || entry.nameLength > payloadLength - at ||
            entry.textLength > payloadLength - at - entry.nameLength)
        {
            // Entries read before the bad one are dropped, so a failure leaves no partial list.
            files.clear();
            error = "the embedded script's directory is damaged (file " + std::to_string(i + 1) + ")";
            return false;
        }
        EmbeddedFile file;
        file.name.assign(reinterpret_cast<const char*>(payload + at), entry.nameLength);
        at += entry.nameLength;
        file.text.assign(reinterpret_cast<const char*>(payload + at), static_cast<size_t>(entry.textLength));
        at += static_cast<size_t>(entry.textLength);
        files.push_back(std::move(file));
    }
    // Bytes left over after the last text mean the sizes disagree with the payload length, and the
    // payload is rejected.
    if (at != payloadLength)
    {
        files.clear();
        error = "the embedded script's directory is damaged (sizes do not add up)";
        return false;
    }
    return true;
}

// Copies the mark field by field, because std::memcpy cannot read from a volatile source; each
// byte is read from memory as the executable holds it.
EmbeddingMark OwnEmbeddingMark()
{
    EmbeddingMark mark{};
    for (size_t i = 0; i < sizeof mark.magic; ++i)
        mark.magic[i] = g_embeddingMark.magic[i];
    mark.programLength = g_embeddingMark.programLength;
    return mark;
}

bool SetEmbeddingMark(std::vector<uint8_t>& host, uint64_t programLength, std::string& error)
{
    const EmbeddingMark own = OwnEmbeddingMark();
    size_t found = 0, where = 0;
    // The loop bound leaves room for the whole 24-byte mark, length included. The first-byte test
    // skips memcmp at most offsets.
    for (size_t at = 0; at + sizeof own <= host.size(); ++at)
    {
        if (host[at] == uint8_t(own.magic[0]) &&
            std::memcmp(host.data() + at, own.magic, sizeof own.magic) == 0)
        {
            ++found;
            where = at;
        }
    }
    // The mark must be found exactly once; with two copies there is no knowing which one the
    // program reads.
    if (found != 1)
    {
        error = found == 0 ? "the host program holds no embedding mark"
                           : "the host program holds the embedding mark more than once";
        return false;
    }
    // Only the length is written; the magic stays intact.
    std::memcpy(host.data() + where + offsetof(EmbeddingMark, programLength), &programLength,
                sizeof programLength);
    return true;
}

OwnScripts LoadOwnScripts(std::vector<EmbeddedFile>& files, std::string& error)
{
    const EmbeddingMark mark = OwnEmbeddingMark();
    // A zero length marks a plain host, and it returns without touching the file.
    if (mark.programLength == 0)
        return OwnScripts::None;
    const std::string self = platform::OwnExecutableFile();
    std::vector<uint8_t> tail;
    uint64_t size = 0;
    // Reads just the 32-byte trailer first, together with the file's current size.
    if (!platform::ReadInputFileTail(self, sizeof(EmbeddedScriptTrailer), tail, size, error))
        return OwnScripts::Damaged;
    if (size != mark.programLength)
    {
        error = "the program is " + std::to_string(size) + " bytes long but was made " +
                std::to_string(mark.programLength) + " bytes long: it is truncated or damaged";
        return OwnScripts::Damaged;
    }
    EmbeddedScriptTrailer trailer;
    if (tail.size() < sizeof trailer)
    {
        error = "the embedded script's trailer is missing";
        return OwnScripts::Damaged;
    }
    std::memcpy(&trailer, tail.data(), sizeof trailer);
    // The read is capped at the largest allowed payload, so a damaged length cannot request a huge
    // read; ParseEmbeddedScripts then rejects the over-limit length.
    const uint64_t want = sizeof trailer + std::min(trailer.payloadLength, kMaxEmbeddedPayload);
    // The larger tail is read only when the trailer looks genuine and fits in the file. Otherwise
    // the 32 bytes already read go to the parser, which reports the damage.
    if (std::memcmp(trailer.magic, kEmbeddedScriptMagic, sizeof trailer.magic) == 0 && want <= size &&
        !platform::ReadInputFileTail(self, want, tail, size, error))
        return OwnScripts::Damaged;
    // The size is checked again because the second read takes the size anew.
    if (size != mark.programLength)
    {
        error = "the program changed while it was read";
        return OwnScripts::Damaged;
    }
    return ParseEmbeddedScripts(tail.data(), tail.size(), files, error) ? OwnScripts::Found
                                                                        : OwnScripts::Damaged;
}

} // namespace tessera
