#pragma once
// The setup program's own texts are written readable in the source and
// stored scrambled in the program: ScrambledText scrambles a literal while the
// program is compiled (with kStringKey, the text's NUL included), so that the
// readable form never reaches the built program. Read a text with Text(),
// which unscrambles it into the accessor's ring just before use.
//
//   inline constexpr installer::ScrambledText kTitle{"QuietVistas Setup"};
//   std::puts(installer::Text(kTitle));

#include "package/CipherConstants.h"
#include "package/StringAccessor.h"
#include "package/StringCipher.h"

#include <cstddef>
#include <cstdint>

namespace installer {

template <size_t N>
struct ScrambledText
{
    static_assert(N >= 1 && N <= package::kUnscrambleMax - 1,
                  "a scrambled text unpacks to at most 499 bytes");

    char text[package::ScrambledLength(N) + 1] = {};

    consteval ScrambledText(const char (&plain)[N])
    {
        uint8_t work[N] = {};
        for (size_t j = 0; j < N; ++j)
            work[j] = static_cast<uint8_t>(plain[j]);
        // The base tables adjusted by the string key, as the unscrambler
        // adjusts them.
        const uint8_t byteMask = static_cast<uint8_t>(~package::kStringKey);
        const uint16_t wordMask = package::kStringKey;
        for (size_t j = 0; j < N; ++j)
            work[j] = static_cast<uint8_t>(work[j] ^ package::kStringTableA[j % 11] ^ byteMask);
        for (size_t i = 0; i < N / 2; ++i)
        {
            uint16_t w = static_cast<uint16_t>(work[2 * i] | (work[2 * i + 1] << 8));
            w = Rotr(w, (package::kStringTableB[i % 11] ^ byteMask) & 15u);
            w = Swap(w);
            w = static_cast<uint16_t>(w ^ package::kStringTableW[i % 5] ^ wordMask);
            w = Rotr(w, (package::kStringTableR[i % 5] ^ byteMask) & 15u);
            w = Swap(w);
            work[2 * i] = static_cast<uint8_t>(w);
            work[2 * i + 1] = static_cast<uint8_t>(w >> 8);
        }
        size_t out = 0;
        unsigned acc = 0;
        unsigned bits = 0;
        for (size_t j = 0; j < N; ++j)
        {
            acc = (acc << 8) | work[j];
            bits += 8;
            while (bits >= 6)
            {
                bits -= 6;
                text[out++] = static_cast<char>(0x30 + ((acc >> bits) & 63));
            }
            acc &= (1u << bits) - 1;
        }
        if (bits > 0)
            text[out++] = static_cast<char>(0x30 + ((acc << (6 - bits)) & 63));
        text[out] = '\0';
    }

    constexpr const char* scrambled() const { return text; }

private:
    static constexpr uint16_t Rotr(uint16_t w, unsigned n)
    {
        n &= 15;
        return n == 0 ? w : static_cast<uint16_t>((w >> n) | (w << (16 - n)));
    }
    static constexpr uint16_t Swap(uint16_t w) { return static_cast<uint16_t>((w << 8) | (w >> 8)); }
};

// The readable text, in the accessor's ring (valid until the ring comes round
// to it again: copy what is kept).
template <size_t N>
const char* Text(const ScrambledText<N>& text)
{
    return package::Unscrambled(text.scrambled());
}

} // namespace installer
