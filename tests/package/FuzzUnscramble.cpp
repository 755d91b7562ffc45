// Fuzz target: the string unscrambler and the accessor on any text.

#include "package/StringAccessor.h"
#include "package/StringCipher.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint32_t key = uint32_t(data[0] | (data[1] << 8));
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    uint8_t out[package::kUnscrambleMax];
    // Every count up to past the text's end (the unscrambler stops at NUL).
    size_t m = package::UnscrambleString(text.c_str(), out, text.size() + 1, key);
    if (m > package::kUnscrambleMax)
        __builtin_trap();
    package::UnscrambleString(text.c_str(), out, text.size() + 50, key);
    package::UnscrambleString(text.c_str(), out, size % 7, key);
    package::Unscrambled(text.c_str());

    // What the scrambler writes, the unscrambler gives back.
    size_t count = text.size() < package::kUnscrambleMax ? text.size() : package::kUnscrambleMax;
    std::string scrambled(package::ScrambledLength(count) + 1, '\0');
    package::ScrambleString(reinterpret_cast<const uint8_t*>(text.data()), count, scrambled.data(), key);
    m = package::UnscrambleString(scrambled.c_str(), out, std::strlen(scrambled.c_str()) + 1, key);
    if (m != count || std::memcmp(out, text.data(), count) != 0)
        __builtin_trap();
    return 0;
}
