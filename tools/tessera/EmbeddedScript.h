#pragma once
// A script carried inside a copy of the tessera host: what `tessera embed`
// writes and what such a program finds in itself when it starts.
//
//   [ tessera host, its embedding mark filled in ]
//   [ directory: fileCount x EmbeddedScriptEntry ]
//   [ for each file: its name, then its text ]
//   [ EmbeddedScriptTrailer, 32 bytes ]
//
// The first file is the script, the others the files it includes, each under
// the name its include directive writes. The embedding mark is a 24-byte
// record in the host's data ("QVTesseraEmbed" and the whole program's length;
// 0 in a plain host): a program made by embed knows from its own memory that
// it must carry a trailer and how long it must be, so a truncated program is
// told from a plain host without reading a byte. All numbers little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessera {

struct EmbeddedScriptEntry
{
    uint32_t nameLength; // bytes of the name (no NUL), 1 .. kMaxEmbeddedNameLength
    uint32_t reserved;   // 0
    uint64_t textLength; // bytes of the text, at most the compiler's file limit
};
static_assert(sizeof(EmbeddedScriptEntry) == 16);
static_assert(offsetof(EmbeddedScriptEntry, textLength) == 8);

struct EmbeddedScriptTrailer
{
    char magic[8];          // kEmbeddedScriptMagic, no NUL
    uint32_t version;       // kEmbeddedScriptVersion
    uint32_t fileCount;     // 1 .. kMaxEmbeddedFiles; the script first
    uint64_t payloadLength; // bytes of directory, names and texts right before the trailer
    uint32_t checksum;      // CRC-32 (IEEE 802.3) of those bytes
    uint32_t reserved;      // 0
};
static_assert(sizeof(EmbeddedScriptTrailer) == 32);
static_assert(offsetof(EmbeddedScriptTrailer, payloadLength) == 16);
static_assert(offsetof(EmbeddedScriptTrailer, checksum) == 24);

struct EmbeddingMark
{
    char magic[16];         // kEmbeddingMarkMagic
    uint64_t programLength; // 0: a plain host; else the whole program's length in bytes
};
static_assert(sizeof(EmbeddingMark) == 24);

inline constexpr char kEmbeddedScriptMagic[8] = {'Q', 'V', 'T', 'E', 'S', 'S', 'C', 'R'};
inline constexpr uint32_t kEmbeddedScriptVersion = 1;
// A script with its includes: a few files; 4,096 is far beyond any real one
// and keeps a damaged count from asking for a huge directory.
inline constexpr uint32_t kMaxEmbeddedFiles = 4096;
// Names as include directives write them (the tokenizer keeps 199 characters).
inline constexpr uint32_t kMaxEmbeddedNameLength = 4096;
// Directory, names and texts together: 256 MiB (16 files of the largest script).
inline constexpr uint64_t kMaxEmbeddedPayload = 256ull * 1024 * 1024;
// The host program copied by embed: 1 GiB (a sanitizer build is some 100 MiB).
inline constexpr uint64_t kMaxHostProgram = 1024ull * 1024 * 1024;

struct EmbeddedFile
{
    std::string name;
    std::string text;
};

uint32_t Crc32(const uint8_t* data, size_t length);

// Directory, names, texts and trailer for these files (the script first).
std::vector<uint8_t> BuildEmbeddedScripts(const std::vector<EmbeddedFile>& files);

// Reads the files from `tail`, the last bytes of a program, which must end
// with the trailer and hold the whole payload. False with a message when the
// trailer or the payload is damaged.
bool ParseEmbeddedScripts(const uint8_t* tail, size_t length, std::vector<EmbeddedFile>& files,
                          std::string& error);

// This host's own mark: whether it is a program made by embed, and its length.
EmbeddingMark OwnEmbeddingMark();

// Fills in the mark in a copy of the host's bytes: false when the copy holds
// no mark or more than one.
bool SetEmbeddingMark(std::vector<uint8_t>& host, uint64_t programLength, std::string& error);

enum class OwnScripts
{
    None,    // a plain host
    Found,   // files holds the scripts
    Damaged, // error says what is wrong
};

// The scripts carried by the running program itself.
OwnScripts LoadOwnScripts(std::vector<EmbeddedFile>& files, std::string& error);

} // namespace tessera
