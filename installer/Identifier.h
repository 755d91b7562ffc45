#pragma once
// The random installation identifier: sixteen values drawn from the runtime's
// generator, each 0 .. 254, formatted into two characters each, written one
// after another (32 characters and a NUL).

#include <array>
#include <cstddef>
#include <cstdint>

namespace installer {

inline constexpr size_t kIdentifierLength = 32;
using Identifier = std::array<char, kIdentifierLength + 1>;

// Seeds the calling thread's generator with seed (start-up uses the time in
// seconds) and draws the sixteen values.
Identifier MakeIdentifier(uint32_t seed);

} // namespace installer
