#pragma once
// The process clock: milliseconds since the process started (the clock that
// Milliseconds() reports and the 50 ms redraw interval is measured on).

#include <cstdint>

namespace platform {

int64_t ProcessMillis();

} // namespace platform
