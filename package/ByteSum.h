#pragma once
// The package checksum's sum: every byte as an unsigned value, added into a
// 32-bit sum that wraps.

#include <cstddef>
#include <cstdint>

namespace package {

uint32_t ByteSum(const uint8_t* data, size_t length, uint32_t sum = 0);

} // namespace package
