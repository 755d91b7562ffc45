#pragma once
// printf-style pieces the string built-ins join, kept in one place so that
// every built-in formats numbers the same way.

#include <cstdint>
#include <string>

namespace vm {

std::string FormatInt(int32_t value); // "%d"
std::string FormatFloat(float value); // "%f"
// "%.0Nd" with N = width: at least `width` digits, leading zeros; a wider
// value is not cut. Widths below 0 count as 0, above 254 as 254.
std::string FormatLeadingZeros(int32_t width, int32_t value);
// True when the first token of `text` is an integer literal; its value in `value`.
bool ReadIntegerLiteral(const std::string& text, int32_t& value);

} // namespace vm
