#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit {

// The shared blend table: 257 rows of 256 bytes; row i, column j holds (256 − i) × j ÷ 256,
// so row i scales a channel value j by (256 − i) / 256.
inline constexpr std::size_t kBlendTableRows = 257;
inline constexpr std::size_t kBlendTableColumns = 256;

// Builds the table once (nothing when the memory cannot be had); later calls keep it.
void BuildBlendTable();
// The table, or null before it is built.
const std::uint8_t* BlendTable();

} // namespace toolkit
