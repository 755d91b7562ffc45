#pragma once
// The C runtime's pseudo-random generator, one state per thread, with its
// published linear congruential rule:
//
//   state = state * 214013 + 2531011;   result = (state >> 16) & 0x7FFF
//
// Package keys are derived from this exact sequence, so it must never change.
// Like the runtime's rand(), a thread that never seeds starts from state 1.

#include <cstdint>

namespace platform {

constexpr int kRandMax = 0x7FFF;

// srand(): sets this thread's state.
void crt_srand(uint32_t seed);
// rand(): the next value of this thread's sequence, 0 .. kRandMax.
int crt_rand();

} // namespace platform
