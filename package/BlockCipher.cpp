#include "package/BlockCipher.h"

#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the package's words are little-endian and are loaded as native words");

namespace package {

namespace {

// The word step repeats its table positions every 5 x 11 = 55 words and the
// byte step its XOR mask every 11 bytes and its noise every 1,024 bytes. The
// loops below walk whole periods with expanded patterns so that the compiler
// can vectorise them.
constexpr size_t kWordPeriod = 55 * 8;
constexpr size_t kNoisePeriod = kNoiseTableSize;

// The base tables adjusted by one key.
struct BlockTables
{
    uint8_t a[11];
    uint8_t b[11];
    uint8_t r[5];
    uint16_t w[5];

    explicit BlockTables(uint32_t key)
    {
        uint8_t k[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                        static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)};
        uint16_t h[2] = {static_cast<uint16_t>(key), static_cast<uint16_t>(key >> 16)};
        for (int i = 0; i < 11; ++i) {
            a[i] = kBlockTableA[i] ^ k[i % 4];
            b[i] = (kBlockTableB[i] ^ k[i % 4]) & 15;
        }
        for (int i = 0; i < 5; ++i) {
            r[i] = (kBlockTableR[i] ^ k[i % 4]) & 15;
            w[i] = kBlockTableW[i] ^ h[i % 2];
        }
    }
};

uint16_t rotl16(uint16_t w, unsigned n)
{
    n &= 15;
    return static_cast<uint16_t>((w << n) | (w >> ((16 - n) & 15)));
}

// One word of the decipher's word step is
//     swap, rotate left R, XOR W, swap, rotate left B
// after the countdown XOR. A swap is a rotation by 8, so the whole step is
//     rotl(w ^ countdown, R + B) ^ rotl(W, 8 + B)
// A rotation of a 16-bit word by s is the low half OR the high half of the
// 32-bit product w * 2^s.
struct WordPattern
{
    uint32_t multiplier[kWordPeriod];
    uint16_t mask[kWordPeriod];

    WordPattern(const BlockTables& t, size_t words, bool decipher)
    {
        size_t count = std::min(words, kWordPeriod);
        for (size_t i = 0; i < count; ++i) {
            unsigned shift = (t.r[i % 5] + t.b[i % 11]) & 15;
            if (!decipher)
                shift = (16 - shift) & 15;
            multiplier[i] = 1u << shift;
            mask[i] = rotl16(t.w[i % 5], 8 + t.b[i % 11]);
        }
    }
};

void decipher_words(uint8_t* data, size_t words, const WordPattern& p)
{
    for (size_t base = 0; base < words; base += kWordPeriod) {
        size_t count = std::min(kWordPeriod, words - base);
        uint8_t* chunk = data + 2 * base;
        uint16_t countdown = static_cast<uint16_t>(words - base);
        for (size_t k = 0; k < count; ++k) {
            uint16_t w;
            std::memcpy(&w, chunk + 2 * k, 2);
            w ^= static_cast<uint16_t>(countdown - k);
            uint32_t product = uint32_t(w) * p.multiplier[k];
            w = static_cast<uint16_t>(product | (product >> 16)) ^ p.mask[k];
            std::memcpy(chunk + 2 * k, &w, 2);
        }
    }
}

void encipher_words(uint8_t* data, size_t words, const WordPattern& p)
{
    for (size_t base = 0; base < words; base += kWordPeriod) {
        size_t count = std::min(kWordPeriod, words - base);
        uint8_t* chunk = data + 2 * base;
        uint16_t countdown = static_cast<uint16_t>(words - base);
        for (size_t k = 0; k < count; ++k) {
            uint16_t w;
            std::memcpy(&w, chunk + 2 * k, 2);
            w ^= p.mask[k];
            uint32_t product = uint32_t(w) * p.multiplier[k];
            w = static_cast<uint16_t>(product | (product >> 16));
            w ^= static_cast<uint16_t>(countdown - k);
            std::memcpy(chunk + 2 * k, &w, 2);
        }
    }
}

// The XOR mask repeated so that any of its 11 phases can start a run of
// kNoisePeriod bytes.
struct BytePattern
{
    uint8_t a[kNoisePeriod + 11];

    BytePattern(const BlockTables& t, size_t length)
    {
        size_t count = std::min(length, kNoisePeriod) + 11;
        for (size_t i = 0; i < count; ++i)
            a[i] = t.a[i % 11];
    }
};

void decipher_bytes(uint8_t* data, size_t length, const BytePattern& p)
{
    const uint8_t* noise = noise_table();
    for (size_t base = 0; base < length; base += kNoisePeriod) {
        size_t count = std::min(kNoisePeriod, length - base);
        const uint8_t* a = p.a + base % 11;
        uint8_t* chunk = data + base;
        for (size_t k = 0; k < count; ++k)
            chunk[k] = static_cast<uint8_t>((chunk[k] ^ a[k]) - noise[k]);
    }
}

void encipher_bytes(uint8_t* data, size_t length, const BytePattern& p)
{
    const uint8_t* noise = noise_table();
    for (size_t base = 0; base < length; base += kNoisePeriod) {
        size_t count = std::min(kNoisePeriod, length - base);
        const uint8_t* a = p.a + base % 11;
        uint8_t* chunk = data + base;
        for (size_t k = 0; k < count; ++k)
            chunk[k] = static_cast<uint8_t>((chunk[k] + noise[k]) ^ a[k]);
    }
}

} // namespace

void block_decipher(uint8_t* data, size_t length, uint32_t key)
{
    if (length == 0)
        return;
    BlockTables t(key);
    size_t words = length / 2;
    if (words > 0)
        decipher_words(data, words, WordPattern(t, words, true));
    decipher_bytes(data, length, BytePattern(t, length));
}

void block_encipher(uint8_t* data, size_t length, uint32_t key)
{
    if (length == 0)
        return;
    BlockTables t(key);
    encipher_bytes(data, length, BytePattern(t, length));
    size_t words = length / 2;
    if (words > 0)
        encipher_words(data, words, WordPattern(t, words, false));
}

uint32_t entry_block_key(uint32_t position, uint64_t block)
{
    uint32_t seed = position + static_cast<uint32_t>(block * kEntryBlockSize);
    return derive_key(seed ^ kBlockMask);
}

namespace {

template <void (*Cipher)(uint8_t*, size_t, uint32_t)>
void for_each_block(uint8_t* data, size_t length, uint32_t position, uint64_t offset)
{
    uint64_t block = offset / kEntryBlockSize;
    for (size_t done = 0; done < length; done += kEntryBlockSize, ++block) {
        size_t count = std::min(kEntryBlockSize, length - done);
        Cipher(data + done, count, entry_block_key(position, block));
    }
}

} // namespace

void decipher_entry(uint8_t* data, size_t length, uint32_t position, uint64_t offset)
{
    for_each_block<block_decipher>(data, length, position, offset);
}

void encipher_entry(uint8_t* data, size_t length, uint32_t position, uint64_t offset)
{
    for_each_block<block_encipher>(data, length, position, offset);
}

} // namespace package
