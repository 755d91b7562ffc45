#pragma once
// The setup program reads each of its own texts, stored scrambled with
// kStringKey, through this accessor just before use. Results live in a
// process-wide ring of 3,500 bytes and stay valid until the ring comes round
// to them again; callers copy what they keep.

#include <cstddef>

namespace package {

inline constexpr size_t kAccessorRingSize = 3500;
// After a result, the next one starts at 0 once the start has passed this.
// A start of at most 2,000 plus the longest result (500 bytes and a NUL)
// stays inside the ring.
inline constexpr size_t kAccessorRingWrap = 2000;

// Unscrambles text with kStringKey into the ring and answers the result.
const char* Unscrambled(const char* text);

// The ring's current start (for tests).
size_t AccessorRingStart();

} // namespace package
