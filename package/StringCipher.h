#pragma once
// Scrambled strings: a byte string enciphered with a 16-bit key and written
// as printable characters "0" .. "o", six bits each (four characters carry
// three bytes). The stored bytes include the text's terminating NUL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace package {

// The unscrambler works in a 500-byte area: no scrambled string unpacks to
// more. Longer texts give their first 500 bytes.
inline constexpr size_t kUnscrambleMax = 500;

// Unscrambles the first count - 1 characters of text (it stops early at a
// NUL) with key's low 16 bits. Writes the completed bytes, at most
// kUnscrambleMax, to dest and answers how many were written. dest must hold
// kUnscrambleMax bytes. count 0 or 1 writes nothing.
size_t UnscrambleString(const char* text, uint8_t* dest, size_t count, uint32_t key);

// The characters (without the NUL) that scrambling count bytes produces.
inline constexpr size_t ScrambledLength(size_t count)
{
    return (count * 8 + 5) / 6;
}

// Scrambles count bytes of source with key's low 16 bits into dest, which
// must hold ScrambledLength(count) + 1 characters; the text ends with a NUL.
void ScrambleString(const uint8_t* source, size_t count, char* dest, uint32_t key);

// Convenience forms for texts: ScrambleText stores the text with its NUL;
// UnscrambleText answers the bytes up to the first NUL.
std::string ScrambleText(std::string_view text, uint32_t key);
std::string UnscrambleText(std::string_view scrambled, uint32_t key);

} // namespace package
