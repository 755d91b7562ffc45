/*
 * Computes SHA-256 digests incrementally. Add buffers partial input and hands whole 64-byte blocks
 * to Blocks. Blocks runs them with the x86 SHA instructions when the processor reports them and
 * the process-wide switch allows, and with portable rounds otherwise. Finish pads, appends the bit
 * length, produces the big-endian digest and resets the object for a new hash. Sha256Hex does all
 * of this in one call.
 */
#include "installer/Sha256.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Defined only on x86 targets; elsewhere HasShaInstructions is false and only the portable rounds
// are built.
#define QV_SHA256_X86 1
#endif

namespace installer {

namespace {

// One constant per round, added to that round's schedule word. The SHA-instruction path loads them
// four at a time from kRound[4 * g].
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The state at construction and again after Finish.
constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must be 1 to 31, since n = 0 would shift by 32. Every caller passes a constant between 2 and
// 25.
inline uint32_t Rotr(uint32_t x, unsigned n)
{
    return (x >> n) | (x << (32 - n));
}

#ifdef QV_SHA256_X86
// Needs SSSE3 and SSE4.1 (leaf 1, ECX) for the shuffles and blends, and the SHA bit (leaf 7,
// subleaf 0, EBX bit 29).
bool ProcessorHasSha()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3))
        return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    return (b & (1u << 29)) != 0; // SHA extensions
}

// The rounds with the SHA extensions: the state kept as ABEF and CDGH, four
// rounds per two sha256rnds2, the schedule by sha256msg1/msg2.
__attribute__((target("sha,sse4.1,ssse3"))) void ShaBlocks(uint32_t state[8], const uint8_t* data,
                                                           size_t count)
{
    // Reverses the bytes within each 32-bit lane, turning the block's big-endian words into lane
    // values.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    tmp = _mm_shuffle_epi32(tmp, 0xB1);               // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B);         // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);      // CDGH
    // Each pass handles one block: 16 groups of four words, each fed to two sha256rnds2 of two
    // rounds, gives 64 rounds.
    for (; count > 0; --count, data += 64)
    {
        __m128i abef = state0;
        __m128i cdgh = state1;
        __m128i w[16];
        for (int g = 0; g < 16; ++g)
        {
            if (g < 4)
                w[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)),
                                        byteSwap);
            else
                w[g] = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w[g - 4], w[g - 3]),
                                                          _mm_alignr_epi8(w[g - 1], w[g - 2], 4)),
                                            w[g - 1]);
            __m128i message =
                _mm_add_epi32(w[g], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * g])));
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            // Moves the upper two words of message down for the second pair of rounds.
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
        }
        // Adds the block's starting state back, as the portable rounds do at their end.
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }
    // Puts the state back in A to H order in state[0..7], undoing the load's rearrangement.
    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}
#endif

// Process-wide and true by default, but honoured only when the processor has the instructions;
// atomic so that a switch made on one thread is seen by the others.
std::atomic<bool> g_useSha{true};

// The rounds of one block, in portable code.
void PortableBlock(uint32_t m_state[8], const uint8_t* p);

} // namespace

Sha256::Sha256()
{
    std::memcpy(m_state, kInitial, sizeof m_state);
}

bool Sha256::HasShaInstructions()
{
#ifdef QV_SHA256_X86
    // The processor is queried once, on the first call.
    static const bool has = ProcessorHasSha();
    return has;
#else
    return false;
#endif
}

void Sha256::UseShaInstructions(bool use)
{
    g_useSha = use;
}

// Processes count consecutive 64-byte blocks; a count of 0 leaves the state unchanged.
void Sha256::Blocks(const uint8_t* data, size_t count)
{
#ifdef QV_SHA256_X86
    if (g_useSha && HasShaInstructions())
    {
        ShaBlocks(m_state, data, count);
        return;
    }
#endif
    for (; count > 0; --count, data += 64)
        PortableBlock(m_state, data);
}

namespace {

void PortableBlock(uint32_t m_state[8], const uint8_t* p)
{
    uint32_t w[64];
    // The first 16 schedule words are read big-endian and then extended to 64.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
               uint32_t(p[4 * i + 3]);
    for (int i = 16; i < 64; ++i)
    {
        uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i)
    {
        uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        uint32_t choose = (e & f) ^ (~e & g);
        uint32_t t1 = h + s1 + choose + kRound[i] + w[i];
        uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adds the block's starting state back into the running state.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

} // namespace

// Example: with 10 bytes buffered, Add of 100 copies 54 to complete the buffer and hashes it. The
// remaining 46 bytes hold no whole block, so they are buffered.
void Sha256::Add(const void* data, size_t length)
{
    if (length == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    m_length += length;
    if (m_buffered > 0)
    {
        size_t take = 64 - m_buffered < length ? 64 - m_buffered : length;
        std::memcpy(m_buffer + m_buffered, p, take);
        m_buffered += take;
        p += take;
        length -= take;
        if (m_buffered < 64)
            return;
        Blocks(m_buffer, 1);
        m_buffered = 0;
    }
    Blocks(p, length / 64);
    p += length / 64 * 64;
    length %= 64;
    if (length > 0)
        std::memcpy(m_buffer, p, length);
    m_buffered = length;
}

std::array<uint8_t, 32> Sha256::Finish()
{
    // The bit count is taken before Add of the padding changes m_length.
    uint64_t bits = m_length * 8;
    uint8_t pad[72] = {0x80};
    // Padding ends the input on a block boundary. With 10 bytes buffered, 46 pad bytes plus 8
    // length bytes make 64; with 60 buffered, 60 plus 8 make 128. The largest case, 64 plus 8,
    // fits the 72-byte array.
    size_t padLength = (m_buffered < 56 ? 56 : 120) - m_buffered;
    for (int i = 0; i < 8; ++i)
        pad[padLength + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
    Add(pad, padLength + 8);
    std::array<uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[size_t(4 * i + j)] = uint8_t(m_state[i] >> (24 - 8 * j));
    *this = Sha256();
    return digest;
}

std::string Sha256::FinishHex()
{
    // Two lowercase digits per byte, so the result is 64 characters.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : Finish())
    {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string Sha256Hex(const void* data, size_t length)
{
    Sha256 hash;
    hash.Add(data, length);
    return hash.FinishHex();
}

} // namespace installer
