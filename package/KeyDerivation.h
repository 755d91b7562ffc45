#pragma once
// Keys of the block cipher, and the noise table it subtracts. Both come from
// the calling thread's runtime random generator (platform/Random.h), so a
// derivation reseeds that thread's generator.

#include <cstddef>
#include <cstdint>

namespace package {

inline constexpr size_t kNoiseTableSize = 1024;

// Seeds this thread's generator with seed and draws r1, r2, r3:
// key = (r1 & 0x7FFF) << 17 | (r2 & 0x7FFF) << 2 | (r3 & 3).
uint32_t DeriveKey(uint32_t seed);

// Fills the process-wide noise table with the low bytes of 1,024 draws after
// seeding with seed. The setup program's worker does this once with
// kNoiseSeed before it opens the package; until someone does, the first use
// of the table makes it with kNoiseSeed.
void MakeNoiseTable(uint32_t seed);

// The noise table (kNoiseTableSize bytes).
const uint8_t* NoiseTable();

} // namespace package
