// The ciphers against a step-by-step rendering of their rules, and their
// round trips.

#include "package/BlockCipher.h"
#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"
#include "package/StringAccessor.h"
#include "package/StringCipher.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace package;

// Takes n modulo 16 first, and returns w unchanged for 0 so the right shift is never by 16;
// rotl(0x8001, 1) gives 0x0003.
uint16_t rotl(uint16_t w, unsigned n)
{
    n &= 15;
    return n == 0 ? w : static_cast<uint16_t>((w << n) | (w >> (16 - n)));
}

// Exchanges the two bytes of a word, so 0x1234 becomes 0x3412.
uint16_t swap(uint16_t w)
{
    return static_cast<uint16_t>((w >> 8) | (w << 8));
}

// The block decipher written out rule by rule, slow and plain.
void ReferenceBlockDecipher(uint8_t* d, size_t length, uint32_t key)
{
    // The key as four bytes, low byte first, and as its low and high 16-bit halves; the tables
    // below are mixed with these by index modulo 4 or 2.
    uint8_t k[4] = {uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24)};
    uint16_t h[2] = {uint16_t(key), uint16_t(key >> 16)};
    uint8_t a[11], b[11], r[18];
    uint16_t w[9];
    for (int i = 0; i < 11; ++i)
    {
        a[i] = kBlockTableA[i] ^ k[i % 4];
        b[i] = kBlockTableB[i] ^ k[i % 4];
    }
    for (int i = 0; i < 18; ++i)
        r[i] = kBlockTableR[i] ^ k[i % 4];
    for (int i = 0; i < 9; ++i)
        w[i] = kBlockTableW[i] ^ h[i % 2];
    // Word step: the run is read as little-endian 16-bit words. An odd last byte gets no word
    // step, only the byte step below, and runs of 0 or 1 byte skip this step entirely.
    if (length >= 2)
    {
        size_t n = length / 2;
        for (size_t i = 0; i < n; ++i)
        {
            uint16_t x = uint16_t(d[2 * i] | (d[2 * i + 1] << 8));
            // Each word is first XORed with its distance from the end counted in words: with n = 4
            // the first word gets 4 and the last gets 1.
            x ^= uint16_t(n - i);
            x = swap(x);
            // The first rotation and the XOR word cycle every five words, the second rotation
            // every eleven.
            x = rotl(x, r[i % 5] & 15);
            x ^= w[i % 5];
            x = swap(x);
            x = rotl(x, b[i % 11] & 15);
            d[2 * i] = uint8_t(x);
            d[2 * i + 1] = uint8_t(x >> 8);
        }
    }
    // Byte step for every byte, an odd last one included: XOR with a[j % 11], then subtract the
    // noise byte modulo 256. Example: d = 0x10, a = 0x05, noise = 0x20 gives 0x15 - 0x20 = 0xF5.
    const uint8_t* noise = NoiseTable();
    for (size_t j = 0; j < length; ++j)
        d[j] = uint8_t((d[j] ^ a[j % 11]) - noise[j % 1024]);
}

// The string unscrambler written out rule by rule.
std::vector<uint8_t> ReferenceUnscramble(const std::string& t, size_t count, uint32_t key)
{
    // count includes the NUL, so it must be at least 1 and count - 1 characters are read. Each
    // character is its value minus '0', six bits when it lies between '0' and 'o'. Four zero bytes
    // of padding let the last group of four be read past the end.
    size_t chars = count - 1;
    std::vector<uint8_t> v(chars + 4, 0);
    for (size_t i = 0; i < chars; ++i)
        v[i] = uint8_t(uint8_t(t[i]) - 0x30);
    // Six bits per character, rounded down to whole bytes: 5 characters give 30 bits, so m = 3.
    size_t m = 6 * chars / 8;
    std::vector<uint8_t> out;
    // Four characters unpack into up to three bytes as aaaaaabb bbbbcccc ccdddddd, stopping as
    // soon as m bytes are out.
    for (size_t i = 0; out.size() < m; i += 4)
    {
        out.push_back(uint8_t((v[i] << 2) | (v[i + 1] >> 4)));
        if (out.size() < m)
            out.push_back(uint8_t((v[i + 1] << 4) | (v[i + 2] >> 2)));
        if (out.size() < m)
            out.push_back(uint8_t((v[i + 2] << 6) | v[i + 3]));
    }
    // The tables are mixed with the complement of the key's low byte, and the XOR word with the
    // key's low 16 bits; key 0 gives a mask of 0xFF.
    uint8_t mask = uint8_t(~key);
    // Same word step as the block decipher but without the distance XOR, over m / 2 whole words;
    // an odd last byte gets only the byte XOR below.
    if (m >= 2)
    {
        for (size_t i = 0; i < m / 2; ++i)
        {
            uint16_t x = uint16_t(out[2 * i] | (out[2 * i + 1] << 8));
            x = swap(x);
            x = rotl(x, (kStringTableR[i % 5] ^ mask) & 15);
            x ^= uint16_t(kStringTableW[i % 5] ^ uint16_t(key));
            x = swap(x);
            x = rotl(x, (kStringTableB[i % 11] ^ mask) & 15);
            out[2 * i] = uint8_t(x);
            out[2 * i + 1] = uint8_t(x >> 8);
        }
    }
    for (size_t j = 0; j < m; ++j)
        out[j] ^= kStringTableA[j % 11] ^ mask;
    return out;
}

// Repeatable bytes from a Mersenne Twister seeded with seed, keeping the low byte of each draw, so
// a failing case can be run again.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

// DeriveKey must equal three draws after seeding with the seed: the first shifted up 17, the
// second up 2, and the low two bits of the third.
TEST(KeyDerivation, FollowsTheRuntimeGenerator)
{
    for (uint32_t seed : {0u, 1u, 0x12345678u, 0xFFFFFFFFu})
    {
        platform::crt_srand(seed);
        uint32_t r1 = uint32_t(platform::crt_rand());
        uint32_t r2 = uint32_t(platform::crt_rand());
        uint32_t r3 = uint32_t(platform::crt_rand());
        EXPECT_EQ(DeriveKey(seed), (r1 << 17) | (r2 << 2) | (r3 & 3)) << seed;
    }
}

// The noise table must hold the low bytes of the first kNoiseTableSize draws after seeding with
// kNoiseSeed.
TEST(NoiseTable, HoldsTheLowBytesOfTheSeededDraws)
{
    MakeNoiseTable(kNoiseSeed);
    platform::crt_srand(kNoiseSeed);
    const uint8_t* noise = NoiseTable();
    for (size_t i = 0; i < kNoiseTableSize; ++i)
        ASSERT_EQ(noise[i], uint8_t(platform::crt_rand())) << i;
}

// The noise table is built first, since both the fast and the reference decipher read it.
TEST(BlockCipher, MatchesTheRulesAndRoundTrips)
{
    MakeNoiseTable(kNoiseSeed);
    // Lengths cover 0 and 1 (no word step), odd and even runs, and runs on either side of 1024,
    // where the noise index wraps.
    for (size_t length : {0,  1,   2,   3,    15,   16,   17,   31,   32,   33,   41,   48,
                          49, 110, 119, 1023, 1024, 1025, 2000, 2001, 4095, 4096, 4097, 9000})
    {
        for (uint32_t key : {0u, 0xDEADBEEFu, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x0F1E2D3Cu, 0x80C0E0F0u})
        {
            // The seed is the length plus the key, truncated to unsigned, so the bytes differ from
            // case to case.
            std::vector<uint8_t> original = RandomBytes(length, unsigned(length) + key);
            std::vector<uint8_t> fast = original, slow = original;
            BlockDecipher(fast.data(), length, key);
            ReferenceBlockDecipher(slow.data(), length, key);
            EXPECT_EQ(fast, slow) << "length " << length << " key " << key;
            // Enciphering the deciphered bytes must give back the original, so the two directions
            // are exact inverses at every length and key.
            BlockEncipher(fast.data(), length, key);
            EXPECT_EQ(fast, original) << "length " << length << " key " << key;
        }
    }
}

TEST(BlockCipher, OddLengthLeavesTheLastByteToTheByteStep)
{
    // Changing the last byte of an odd-length run changes only that byte.
    std::vector<uint8_t> a = RandomBytes(7, 3), b = a;
    // Byte 6 belongs to no word of a 7-byte run, so bytes 0 to 5 must stay equal, and byte 6 must
    // differ because the byte step is one-to-one.
    b[6] ^= 0x5A;
    BlockDecipher(a.data(), a.size(), 42);
    BlockDecipher(b.data(), b.size(), 42);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(a[i], b[i]);
    EXPECT_NE(a[6], b[6]);
}

TEST(BlockCipher, EntryDecipheredWholeOrStreamedAgrees)
{
    const uint32_t position = 123457;
    // Three whole blocks and 1000 bytes more, so the last block is a partial one.
    const size_t length = 3 * kEntryBlockSize + 1000;
    std::vector<uint8_t> plain = RandomBytes(length, 9);
    std::vector<uint8_t> stored = plain;
    EncipherEntry(stored.data(), length, position, 0);

    // Block by block, each with its own key and one call.
    std::vector<uint8_t> byBlock = stored;
    // Each block is keyed by DeriveKey of its absolute position XOR kBlockMask, and EntryBlockKey
    // must give that same key.
    for (size_t b = 0; b * kEntryBlockSize < length; ++b)
    {
        size_t n = std::min(kEntryBlockSize, length - b * kEntryBlockSize);
        uint32_t key = DeriveKey((position + uint32_t(b * kEntryBlockSize)) ^ kBlockMask);
        EXPECT_EQ(key, EntryBlockKey(position, b));
        BlockDecipher(byBlock.data() + b * kEntryBlockSize, n, key);
    }
    EXPECT_EQ(byBlock, plain);

    // Whole, and streamed in pieces of two blocks.
    std::vector<uint8_t> whole = stored;
    DecipherEntry(whole.data(), length, position, 0);
    EXPECT_EQ(whole, plain);
    std::vector<uint8_t> streamed = stored;
    // Each piece passes its offset within the entry as the last argument, so it picks the keys of
    // its own blocks.
    for (size_t at = 0; at < length; at += 2 * kEntryBlockSize)
        DecipherEntry(streamed.data() + at, std::min(2 * kEntryBlockSize, length - at), position, at);
    EXPECT_EQ(streamed, plain);

    // From the stored bytes into another buffer, with and without summing
    // them on the way (lengths that end in every kind of tail of a block; a
    // shorter run deciphers its last block as a shorter one).
    for (size_t n : {length, length - 1, size_t(kEntryBlockSize + 33), size_t(47), size_t(1), size_t(0)})
    {
        std::vector<uint8_t> out(n), summedOut(n);
        DecipherEntryInto(out.data(), stored.data(), n, position, 0);
        // The sum starts at 7 to show that it is added to and not reset; the total must be 7 plus
        // every stored, still enciphered, byte of the run.
        uint32_t sum = 7;
        DecipherEntryIntoSummed(summedOut.data(), stored.data(), n, position, 0, sum);
        // Only the full-length run must equal the plaintext; shorter runs are only checked for
        // summed and unsummed output agreeing.
        if (n == length)
        {
            EXPECT_EQ(out, plain);
        }
        EXPECT_EQ(summedOut, out) << n;
        uint32_t expected = 7;
        for (size_t i = 0; i < n; ++i)
            expected += stored[i];
        EXPECT_EQ(sum, expected) << n;
    }
}

TEST(StringCipher, RoundTripsWithItsNul)
{
    // Texts from empty to 499 characters, including bytes above 0x7F.
    const std::string texts[] = {"",
                                 "a",
                                 "ab",
                                 "abc",
                                 "Hello, World",
                                 "QuietVistas Setup",
                                 std::string(200, 'x'),
                                 std::string(499, 'q'),
                                 "\xC9t\xE9 \x80\xFF"};
    for (uint32_t key : {0u, uint32_t(kStringKey), 0x1234u, 0xFFFFu})
    {
        for (const std::string& text : texts)
        {
            std::string scrambled = ScrambleText(text, key);
            // The scrambled length depends only on the byte count including the NUL, and each
            // character is '0' plus a six-bit value, so at most 0x30 + 0x3F, which is 'o'.
            EXPECT_EQ(scrambled.size(), ScrambledLength(text.size() + 1));
            for (char c : scrambled)
            {
                ASSERT_GE(c, '0');
                ASSERT_LE(c, 'o');
            }
            uint8_t out[kUnscrambleMax];
            // The count passed is the scrambled length plus its NUL, and the result must be the
            // text with its NUL, one byte longer than the text.
            size_t m = UnscrambleString(scrambled.c_str(), out, scrambled.size() + 1, key);
            ASSERT_EQ(m, text.size() + 1) << text;
            EXPECT_EQ(std::memcmp(out, text.c_str(), m), 0) << text;
            EXPECT_EQ(UnscrambleText(scrambled, key), text);
        }
    }
}

TEST(StringCipher, MatchesTheRules)
{
    // Any characters, including ones outside "0".."o" whose values spill.
    std::mt19937 gen(5);
    for (int round = 0; round < 200; ++round)
    {
        // Up to 39 characters from 1 to 255, never a NUL, so the string's own length holds and
        // every count from 1 to n + 1 can be checked against the reference.
        size_t n = gen() % 40;
        std::string t;
        for (size_t i = 0; i < n; ++i)
            t += char(1 + gen() % 255);
        uint32_t key = gen() & 0xFFFF;
        for (size_t count = 1; count <= n + 1; ++count)
        {
            uint8_t out[kUnscrambleMax];
            size_t m = UnscrambleString(t.c_str(), out, count, key);
            std::vector<uint8_t> expected = ReferenceUnscramble(t, count, key);
            ASSERT_EQ(std::vector<uint8_t>(out, out + m), expected) << "count " << count;
        }
    }
}

TEST(StringCipher, EdgeCounts)
{
    uint8_t out[kUnscrambleMax];
    // Filled with 0xEE, so a count of 1 (only the NUL) or 0 can be shown to write nothing.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(UnscrambleString("abcd", out, 1, kStringKey), 0u);
    EXPECT_EQ(UnscrambleString("abcd", out, 0, kStringKey), 0u);
    EXPECT_EQ(out[0], 0xEE);
    // Two characters make one byte: no word, only the byte XOR.
    EXPECT_EQ(UnscrambleString("AB", out, 3, 0), 1u);
    // 'A' - 0x30 is 0x11 and 'B' - 0x30 is 0x12; twelve bits give one byte, (0x11 << 2) | (0x12 >>
    // 4) = 0x45, XORed with the first table entry and the mask 0xFF that key 0 gives.
    EXPECT_EQ(out[0], uint8_t(((0x11 << 2) | (0x12 >> 4)) ^ kStringTableA[0] ^ 0xFF));
    // A text that unpacks past the work area gives its first 500 bytes.
    std::string longText(1000, 'K');
    // 1000 characters would unpack to 6 * 1000 / 8 = 750 bytes, more than the cap.
    EXPECT_EQ(UnscrambleString(longText.c_str(), out, longText.size() + 1, 7), kUnscrambleMax);
}

TEST(StringAccessor, RingWrapsAfterItsStartPasses2000)
{
    const std::string text(99, 'r'); // 100 bytes with its NUL
    std::string scrambled = ScrambleText(text, kStringKey);
    // Bring the ring back to 0 first: results of 100 bytes advance it by 100.
    while (AccessorRingStart() != 0)
        Unscrambled(scrambled.c_str());
    // With the ring start at 0 this result sits at the ring's base, the pointer that the later
    // checks measure from.
    const char* first = Unscrambled(scrambled.c_str());
    EXPECT_EQ(std::string(first), text);
    std::vector<const char*> results = {first};
    // Twenty more results of 100 bytes each place their starts at 100, 200, up to 2000.
    for (int i = 1; i < 21; ++i)
        results.push_back(Unscrambled(scrambled.c_str()));
    // Starts 0, 100, ..., 2000; after the one at 2000 the start is 2100 > 2000.
    EXPECT_EQ(results[20], first + 2000);
    // After the write at 2000 the start passed 2000 and went back to 0, so the next result reuses
    // the first slot.
    EXPECT_EQ(AccessorRingStart(), 0u);
    EXPECT_EQ(Unscrambled(scrambled.c_str()), first);
    // The result at 1900 is still whole, since the write at 2000 covered only the bytes from 2000
    // on.
    EXPECT_EQ(std::string(results[19]), text);

    // Texts of the setup program round-trip through the accessor.
    EXPECT_STREQ(Unscrambled(ScrambleText("QuietVistas Setup", kStringKey).c_str()), "QuietVistas Setup");
}

} // namespace
