#include "package/BlockCipher.h"

#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little,
              "the package's words are little-endian and are loaded as native words");

namespace package {

namespace {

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
        for (int i = 0; i < 11; ++i)
        {
            a[i] = kBlockTableA[i] ^ k[i % 4];
            b[i] = (kBlockTableB[i] ^ k[i % 4]) & 15;
        }
        for (int i = 0; i < 5; ++i)
        {
            r[i] = (kBlockTableR[i] ^ k[i % 4]) & 15;
            w[i] = kBlockTableW[i] ^ h[i % 2];
        }
    }
};

uint16_t Rotl16(uint16_t w, unsigned n)
{
    n &= 15;
    return static_cast<uint16_t>((w << n) | (w >> ((16 - n) & 15)));
}

// The word step's table positions repeat every 5 x 11 = 55 words, the XOR
// mask every 11 bytes and the noise every 1,024 bytes.
constexpr size_t kWordPeriod = 55;
constexpr size_t kBytePeriod = 11;
constexpr size_t kLanes = 8; // words in one 16-byte vector

// One key's schedule. One word of the decipher's word step is
//     swap, rotate left R, XOR W, swap, rotate left B
// after the countdown XOR. A swap is a rotation by 8, so the whole step is
//     rotl(w ^ countdown, R + B) ^ rotl(W, 8 + B)
// and a rotation of a 16-bit word by s is the low half OR the high half of
// the 32-bit product w * 2^s. Each period is followed by a copy of its start
// so that a run of 8 words (16 bytes) can begin at any phase.
struct Schedule
{
    uint16_t multiplier[kWordPeriod + kLanes]; // 2^s; 2^(16-s) to encipher
    uint16_t mask[kWordPeriod + kLanes];
    uint8_t a[kBytePeriod + 2 * kLanes];

    Schedule(uint32_t key, bool decipher)
    {
        BlockTables t(key);
        for (size_t i = 0, i5 = 0, i11 = 0; i < kWordPeriod; ++i)
        {
            unsigned shift = (t.r[i5] + t.b[i11]) & 15;
            if (!decipher)
                shift = (16 - shift) & 15;
            multiplier[i] = static_cast<uint16_t>(1u << shift);
            mask[i] = Rotl16(t.w[i5], 8 + t.b[i11]);
            i5 = i5 == 4 ? 0 : i5 + 1;
            i11 = i11 == 10 ? 0 : i11 + 1;
        }
        for (size_t i = 0; i < kLanes; ++i)
        {
            multiplier[kWordPeriod + i] = multiplier[i];
            mask[kWordPeriod + i] = mask[i];
        }
        for (size_t i = 0; i < sizeof a; ++i)
            a[i] = t.a[i % kBytePeriod];
    }
};

#if defined(__SSE2__)
inline __m128i load(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Rotates each 16-bit lane left by s, given 2^s per lane.
inline __m128i RotlLanes(__m128i w, __m128i multiplier)
{
    return _mm_or_si128(_mm_mullo_epi16(w, multiplier), _mm_mulhi_epu16(w, multiplier));
}

// countdown, countdown - 1, ... countdown - 7.
inline __m128i CountdownLanes(size_t countdown)
{
    return _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(countdown)),
                         _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
}
#endif

// Both steps in one pass: word i's step, then the byte step of its two
// bytes, which touches no other word.
void DecipherRun(uint8_t* out, const uint8_t* in, size_t length, const Schedule& s)
{
    const uint8_t* noise = NoiseTable();
    size_t n = length / 2;
    size_t i = 0;
    size_t wordPhase = 0; // i mod 55
    size_t bytePhase = 0; // 2i mod 11
#if defined(__SSE2__)
    for (; i + kLanes <= n; i += kLanes)
    {
        __m128i w = load(in + 2 * i);
        w = _mm_xor_si128(w, CountdownLanes(n - i));
        w = RotlLanes(w, load(s.multiplier + wordPhase));
        w = _mm_xor_si128(w, load(s.mask + wordPhase));
        w = _mm_sub_epi8(_mm_xor_si128(w, load(s.a + bytePhase)), load(noise + (2 * i) % kNoiseTableSize));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), w);
        wordPhase += kLanes;
        if (wordPhase >= kWordPeriod)
            wordPhase -= kWordPeriod;
        bytePhase = (bytePhase + 2 * kLanes) % kBytePeriod;
    }
#endif
    for (; i < n; ++i)
    {
        uint16_t w;
        std::memcpy(&w, in + 2 * i, 2);
        w ^= static_cast<uint16_t>(n - i);
        uint32_t product = uint32_t(w) * s.multiplier[wordPhase];
        w = static_cast<uint16_t>(product | (product >> 16)) ^ s.mask[wordPhase];
        std::memcpy(out + 2 * i, &w, 2);
        for (size_t b = 0; b < 2; ++b)
        {
            size_t j = 2 * i + b;
            out[j] = static_cast<uint8_t>((out[j] ^ s.a[bytePhase + b]) - noise[j % kNoiseTableSize]);
        }
        wordPhase = wordPhase + 1 == kWordPeriod ? 0 : wordPhase + 1;
        bytePhase = (bytePhase + 2) % kBytePeriod;
    }
    if (length % 2 != 0)
    {
        size_t j = length - 1;
        out[j] = static_cast<uint8_t>((in[j] ^ s.a[j % kBytePeriod]) - noise[j % kNoiseTableSize]);
    }
}

// The inverse, step by step in reverse order.
void EncipherRun(uint8_t* d, size_t length, const Schedule& s)
{
    const uint8_t* noise = NoiseTable();
    size_t n = length / 2;
    size_t i = 0;
    size_t wordPhase = 0;
    size_t bytePhase = 0;
#if defined(__SSE2__)
    for (; i + kLanes <= n; i += kLanes)
    {
        __m128i w = load(d + 2 * i);
        w = _mm_xor_si128(_mm_add_epi8(w, load(noise + (2 * i) % kNoiseTableSize)), load(s.a + bytePhase));
        w = _mm_xor_si128(w, load(s.mask + wordPhase));
        w = RotlLanes(w, load(s.multiplier + wordPhase));
        w = _mm_xor_si128(w, CountdownLanes(n - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), w);
        wordPhase += kLanes;
        if (wordPhase >= kWordPeriod)
            wordPhase -= kWordPeriod;
        bytePhase = (bytePhase + 2 * kLanes) % kBytePeriod;
    }
#endif
    for (; i < n; ++i)
    {
        for (size_t b = 0; b < 2; ++b)
        {
            size_t j = 2 * i + b;
            d[j] = static_cast<uint8_t>((d[j] + noise[j % kNoiseTableSize]) ^ s.a[bytePhase + b]);
        }
        uint16_t w;
        std::memcpy(&w, d + 2 * i, 2);
        w ^= s.mask[wordPhase];
        uint32_t product = uint32_t(w) * s.multiplier[wordPhase];
        w = static_cast<uint16_t>(product | (product >> 16));
        w ^= static_cast<uint16_t>(n - i);
        std::memcpy(d + 2 * i, &w, 2);
        wordPhase = wordPhase + 1 == kWordPeriod ? 0 : wordPhase + 1;
        bytePhase = (bytePhase + 2) % kBytePeriod;
    }
    if (length % 2 != 0)
    {
        size_t j = length - 1;
        d[j] = static_cast<uint8_t>((d[j] + noise[j % kNoiseTableSize]) ^ s.a[j % kBytePeriod]);
    }
}

} // namespace

void BlockDecipher(uint8_t* data, size_t length, uint32_t key)
{
    if (length > 0)
        DecipherRun(data, data, length, Schedule(key, true));
}

void BlockDecipherInto(uint8_t* out, const uint8_t* in, size_t length, uint32_t key)
{
    if (length > 0)
        DecipherRun(out, in, length, Schedule(key, true));
}

void BlockEncipher(uint8_t* data, size_t length, uint32_t key)
{
    if (length > 0)
        EncipherRun(data, length, Schedule(key, false));
}

uint32_t EntryBlockKey(uint32_t position, uint64_t block)
{
    uint32_t seed = position + static_cast<uint32_t>(block * kEntryBlockSize);
    return DeriveKey(seed ^ kBlockMask);
}

namespace {

template <void (*Cipher)(uint8_t*, size_t, uint32_t)>
void ForEachBlock(uint8_t* data, size_t length, uint32_t position, uint64_t offset)
{
    uint64_t block = offset / kEntryBlockSize;
    for (size_t done = 0; done < length; done += kEntryBlockSize, ++block)
    {
        size_t count = std::min(kEntryBlockSize, length - done);
        Cipher(data + done, count, EntryBlockKey(position, block));
    }
}

} // namespace

void DecipherEntry(uint8_t* data, size_t length, uint32_t position, uint64_t offset)
{
    ForEachBlock<BlockDecipher>(data, length, position, offset);
}

void DecipherEntryInto(uint8_t* out, const uint8_t* in, size_t length, uint32_t position, uint64_t offset)
{
    uint64_t block = offset / kEntryBlockSize;
    for (size_t done = 0; done < length; done += kEntryBlockSize, ++block)
    {
        size_t count = std::min(kEntryBlockSize, length - done);
        BlockDecipherInto(out + done, in + done, count, EntryBlockKey(position, block));
    }
}

void EncipherEntry(uint8_t* data, size_t length, uint32_t position, uint64_t offset)
{
    ForEachBlock<BlockEncipher>(data, length, position, offset);
}

} // namespace package
