#include "package/BlockCipher.h"

#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// A 32-byte path for processors that have AVX2, chosen when the program runs
// (the build itself targets plain x86-64).
#define QV_BLOCK_CIPHER_AVX2 1
#include <immintrin.h>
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
constexpr size_t kLanes = 8;      // words in one 16-byte vector
constexpr size_t kWideLanes = 16; // words in one 32-byte vector
constexpr size_t kPrefetchAhead = 8192;

// One key's schedule. One word of the decipher's word step is
//     swap, rotate left R, XOR W, swap, rotate left B
// after the countdown XOR. A swap is a rotation by 8, so the whole step is
//     rotl(w ^ countdown, R + B) ^ rotl(W, 8 + B)
// and a rotation of a 16-bit word by s is the low half OR the high half of
// the 32-bit product w * 2^s. Each period is followed by a copy of its start
// so that a run of 16 words (32 bytes) can begin at any phase; the wide path
// builds the arrays in whole vectors, so their sizes are rounded up to 32 bytes.
constexpr size_t kScheduleWords = (kWordPeriod + kWideLanes + kWideLanes - 1) / kWideLanes * kWideLanes;
constexpr size_t kScheduleBytes = (kBytePeriod + 2 * kWideLanes + 31) / 32 * 32;

struct Schedule;
bool BuildScheduleWide(Schedule& s, const BlockTables& t, bool decipher);

struct Schedule
{
    alignas(32) uint16_t multiplier[kScheduleWords]; // 2^s; 2^(16-s) to encipher
    alignas(32) uint16_t mask[kScheduleWords];
    alignas(32) uint8_t a[kScheduleBytes];

    Schedule(uint32_t key, bool decipher)
    {
        BlockTables t(key);
        if (BuildScheduleWide(*this, t, decipher))
            return;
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
        for (size_t i = 0; i < kWideLanes; ++i)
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

// Where a run of words stands in the schedule's periods.
struct Phase
{
    size_t word = 0; // i mod 55
    size_t byte = 0; // 2i mod 11

    // By a constant count of words: two additions and compares, no division.
    void advance(size_t words)
    {
        word += words % kWordPeriod;
        if (word >= kWordPeriod)
            word -= kWordPeriod;
        byte += (2 * words) % kBytePeriod;
        if (byte >= kBytePeriod)
            byte -= kBytePeriod;
    }
};

#if defined(QV_BLOCK_CIPHER_AVX2)
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#define QV_AVX2 __attribute__((target("avx2")))

QV_AVX2 inline __m256i WideLoad(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

QV_AVX2 inline __m256i WideRotl(__m256i w, __m256i multiplier)
{
    return _mm256_or_si256(_mm256_mullo_epi16(w, multiplier), _mm256_mulhi_epu16(w, multiplier));
}

QV_AVX2 inline __m256i WideCountdown(size_t countdown)
{
    return _mm256_sub_epi16(_mm256_set1_epi16(static_cast<short>(countdown)),
                            _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// The word and byte steps for whole runs of 16 words of the n words at
// in: answers the words done. A run starts at an even multiple of 16 bytes,
// so its 32 noise bytes never wrap around the table.
// With kSum, *sum also gets every byte read (as stored), as ByteSum adds them.
template <bool kSum>
QV_AVX2 size_t DecipherWide(uint8_t* out, const uint8_t* in, size_t n, size_t readable, const Schedule& s,
                            Phase& phase, uint32_t* sum)
{
    const uint8_t* noise = NoiseTable();
    Phase p = phase; // in registers: out may alias phase
    __m256i total = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + kWideLanes <= n; i += kWideLanes)
    {
        if (2 * i + kPrefetchAhead < readable)
            __builtin_prefetch(in + 2 * i + kPrefetchAhead);
        __m256i w = WideLoad(in + 2 * i);
        if constexpr (kSum)
            total = _mm256_add_epi64(total, _mm256_sad_epu8(w, _mm256_setzero_si256()));
        w = _mm256_xor_si256(w, WideCountdown(n - i));
        w = WideRotl(w, WideLoad(s.multiplier + p.word));
        w = _mm256_xor_si256(w, WideLoad(s.mask + p.word));
        w = _mm256_sub_epi8(_mm256_xor_si256(w, WideLoad(s.a + p.byte)),
                            WideLoad(noise + (2 * i) % kNoiseTableSize));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), w);
        p.advance(kWideLanes);
    }
    if constexpr (kSum)
    {
        __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
        *sum += static_cast<uint32_t>(_mm_cvtsi128_si32(halves)) +
                static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    }
    phase = p;
    return i;
}

QV_AVX2 size_t EncipherWide(uint8_t* d, size_t n, const Schedule& s, Phase& phase)
{
    const uint8_t* noise = NoiseTable();
    Phase p = phase; // in registers: out may alias phase
    size_t i = 0;
    for (; i + kWideLanes <= n; i += kWideLanes)
    {
        __m256i w = WideLoad(d + 2 * i);
        w = _mm256_xor_si256(_mm256_add_epi8(w, WideLoad(noise + (2 * i) % kNoiseTableSize)),
                             WideLoad(s.a + p.byte));
        w = _mm256_xor_si256(w, WideLoad(s.mask + p.word));
        w = WideRotl(w, WideLoad(s.multiplier + p.word));
        w = _mm256_xor_si256(w, WideCountdown(n - i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * i), w);
        p.advance(kWideLanes);
    }
    phase = p;
    return i;
}

// For word i of a schedule run: the byte indices that pick r[i mod 5] and
// b[i mod 11] into the low byte of a 16-bit lane (0x80 clears the high byte),
// the two bytes of w[i mod 5], and for byte j, a[j mod 11].
struct WideScheduleIndex
{
    uint16_t r[kScheduleWords];
    uint16_t b[kScheduleWords];
    uint16_t w[kScheduleWords];
    uint8_t a[kScheduleBytes];

    constexpr WideScheduleIndex() : r(), b(), w(), a()
    {
        for (size_t i = 0; i < kScheduleWords; ++i)
        {
            r[i] = static_cast<uint16_t>(0x8000 | (i % 5));
            b[i] = static_cast<uint16_t>(0x8000 | (i % kBytePeriod));
            w[i] = static_cast<uint16_t>(2 * (i % 5) | (2 * (i % 5) + 1) << 8);
        }
        for (size_t j = 0; j < kScheduleBytes; ++j)
            a[j] = static_cast<uint8_t>(j % kBytePeriod);
    }
};
constexpr WideScheduleIndex kWideIndex;

// 2^s for s = 0 ... 15: its low byte and its high byte.
alignas(16) constexpr uint8_t kPow2Low[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0};
alignas(16) constexpr uint8_t kPow2High[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128};

// The 16 bytes at p in both halves of a 32-byte vector.
QV_AVX2 inline __m256i BothHalves(const void* p)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
}

// 2^s in each 16-bit lane, for s = 0 ... 15 in its low byte.
QV_AVX2 inline __m256i Pow2Lanes(__m256i shift, __m256i low, __m256i high)
{
    __m256i index = _mm256_or_si256(shift, _mm256_set1_epi16(static_cast<short>(0x8000)));
    return _mm256_or_si256(_mm256_shuffle_epi8(low, index),
                           _mm256_slli_epi16(_mm256_shuffle_epi8(high, index), 8));
}

// The same schedule as the plain loop, 16 words at a time: table lookups
// with byte shuffles, 2^s from two 16-entry tables, and the mask's rotation
// by multiplication as in the word step.
QV_AVX2 void BuildWide(Schedule& s, const BlockTables& t, bool decipher)
{
    uint8_t r[16] = {}, b[16] = {}, a[16] = {}, w[16] = {};
    std::memcpy(r, t.r, sizeof t.r);
    std::memcpy(b, t.b, sizeof t.b);
    std::memcpy(a, t.a, sizeof t.a);
    std::memcpy(w, t.w, sizeof t.w);
    const __m256i tr = BothHalves(r), tb = BothHalves(b), ta = BothHalves(a), tw = BothHalves(w);
    const __m256i low = BothHalves(kPow2Low), high = BothHalves(kPow2High);
    const __m256i fifteen = _mm256_set1_epi16(15);
    for (size_t i = 0; i < kScheduleWords; i += kWideLanes)
    {
        __m256i rb = _mm256_shuffle_epi8(tr, WideLoad(kWideIndex.r + i));
        __m256i bb = _mm256_shuffle_epi8(tb, WideLoad(kWideIndex.b + i));
        __m256i shift = _mm256_and_si256(_mm256_add_epi16(rb, bb), fifteen);
        if (!decipher)
            shift = _mm256_and_si256(_mm256_sub_epi16(_mm256_set1_epi16(16), shift), fifteen);
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.multiplier + i), Pow2Lanes(shift, low, high));
        __m256i word = _mm256_shuffle_epi8(tw, WideLoad(kWideIndex.w + i));
        __m256i rotation =
            Pow2Lanes(_mm256_and_si256(_mm256_add_epi16(bb, _mm256_set1_epi16(8)), fifteen), low, high);
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.mask + i), WideRotl(word, rotation));
    }
    for (size_t j = 0; j < kScheduleBytes; j += 32)
        _mm256_store_si256(reinterpret_cast<__m256i*>(s.a + j),
                           _mm256_shuffle_epi8(ta, WideLoad(kWideIndex.a + j)));
}
#endif

bool BuildScheduleWide([[maybe_unused]] Schedule& s, [[maybe_unused]] const BlockTables& t,
                       [[maybe_unused]] bool decipher)
{
#if defined(QV_BLOCK_CIPHER_AVX2)
    if (HasAvx2())
    {
        BuildWide(s, t, decipher);
        return true;
    }
#endif
    return false;
}

// Both steps in one pass: word i's step, then the byte step of its two
// bytes, which touches no other word.
// readable: the bytes at in that may be read ahead (at least length). in is
// often a file mapping, whose pages lie anywhere in memory: the processor's
// own prefetch stops at each page end, so the bytes two pages on are asked
// for while these are deciphered.
template <bool kSum>
void DecipherRun(uint8_t* out, const uint8_t* in, size_t length, const Schedule& s, size_t readable,
                 uint32_t* sum)
{
    const uint8_t* noise = NoiseTable();
    size_t n = length / 2;
    size_t i = 0;
    Phase phase;
#if defined(QV_BLOCK_CIPHER_AVX2)
    if (n >= kWideLanes && HasAvx2())
        i = DecipherWide<kSum>(out, in, n, readable, s, phase, sum);
#endif
#if defined(__SSE2__)
    __m128i total = _mm_setzero_si128();
    for (; i + kLanes <= n; i += kLanes)
    {
        if (2 * i + kPrefetchAhead < readable)
            __builtin_prefetch(in + 2 * i + kPrefetchAhead);
        __m128i w = load(in + 2 * i);
        if constexpr (kSum)
            total = _mm_add_epi64(total, _mm_sad_epu8(w, _mm_setzero_si128()));
        w = _mm_xor_si128(w, CountdownLanes(n - i));
        w = RotlLanes(w, load(s.multiplier + phase.word));
        w = _mm_xor_si128(w, load(s.mask + phase.word));
        w = _mm_sub_epi8(_mm_xor_si128(w, load(s.a + phase.byte)), load(noise + (2 * i) % kNoiseTableSize));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), w);
        phase.advance(kLanes);
    }
    if constexpr (kSum)
        *sum += static_cast<uint32_t>(_mm_cvtsi128_si32(total)) +
                static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
#endif
    for (; i < n; ++i)
    {
        uint16_t w;
        std::memcpy(&w, in + 2 * i, 2);
        if constexpr (kSum)
            *sum += uint32_t(in[2 * i]) + in[2 * i + 1];
        w ^= static_cast<uint16_t>(n - i);
        uint32_t product = uint32_t(w) * s.multiplier[phase.word];
        w = static_cast<uint16_t>(product | (product >> 16)) ^ s.mask[phase.word];
        std::memcpy(out + 2 * i, &w, 2);
        for (size_t b = 0; b < 2; ++b)
        {
            size_t j = 2 * i + b;
            out[j] = static_cast<uint8_t>((out[j] ^ s.a[phase.byte + b]) - noise[j % kNoiseTableSize]);
        }
        phase.advance(1);
    }
    if (length % 2 != 0)
    {
        size_t j = length - 1;
        if constexpr (kSum)
            *sum += in[j];
        out[j] = static_cast<uint8_t>((in[j] ^ s.a[j % kBytePeriod]) - noise[j % kNoiseTableSize]);
    }
}

void DecipherRun(uint8_t* out, const uint8_t* in, size_t length, const Schedule& s, size_t readable = 0)
{
    DecipherRun<false>(out, in, length, s, readable, nullptr);
}

// The inverse, step by step in reverse order.
void EncipherRun(uint8_t* d, size_t length, const Schedule& s)
{
    const uint8_t* noise = NoiseTable();
    size_t n = length / 2;
    size_t i = 0;
    Phase phase;
#if defined(QV_BLOCK_CIPHER_AVX2)
    if (n >= kWideLanes && HasAvx2())
        i = EncipherWide(d, n, s, phase);
#endif
#if defined(__SSE2__)
    for (; i + kLanes <= n; i += kLanes)
    {
        __m128i w = load(d + 2 * i);
        w = _mm_xor_si128(_mm_add_epi8(w, load(noise + (2 * i) % kNoiseTableSize)), load(s.a + phase.byte));
        w = _mm_xor_si128(w, load(s.mask + phase.word));
        w = RotlLanes(w, load(s.multiplier + phase.word));
        w = _mm_xor_si128(w, CountdownLanes(n - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), w);
        phase.advance(kLanes);
    }
#endif
    for (; i < n; ++i)
    {
        for (size_t b = 0; b < 2; ++b)
        {
            size_t j = 2 * i + b;
            d[j] = static_cast<uint8_t>((d[j] + noise[j % kNoiseTableSize]) ^ s.a[phase.byte + b]);
        }
        uint16_t w;
        std::memcpy(&w, d + 2 * i, 2);
        w ^= s.mask[phase.word];
        uint32_t product = uint32_t(w) * s.multiplier[phase.word];
        w = static_cast<uint16_t>(product | (product >> 16));
        w ^= static_cast<uint16_t>(n - i);
        std::memcpy(d + 2 * i, &w, 2);
        phase.advance(1);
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
        DecipherRun(out + done, in + done, count, Schedule(EntryBlockKey(position, block), true),
                    length - done);
    }
}

void DecipherEntryIntoSummed(uint8_t* out, const uint8_t* in, size_t length, uint32_t position,
                             uint64_t offset, uint32_t& sum)
{
    uint64_t block = offset / kEntryBlockSize;
    for (size_t done = 0; done < length; done += kEntryBlockSize, ++block)
    {
        size_t count = std::min(kEntryBlockSize, length - done);
        DecipherRun<true>(out + done, in + done, count, Schedule(EntryBlockKey(position, block), true),
                          length - done, &sum);
    }
}

void EncipherEntry(uint8_t* data, size_t length, uint32_t position, uint64_t offset)
{
    ForEachBlock<BlockEncipher>(data, length, position, offset);
}

} // namespace package
