// Wait lists come from programs and scripts: any bytes must read without a fault, and
// every name read keeps the rules (not empty, below the length limit, no comma or
// control character, no leading blank, inside the list).
#include "toolkit/controls/Events.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string list(reinterpret_cast<const char*>(data), size);
    const char* begin = list.c_str();
    const char* end = begin + std::char_traits<char>::length(begin);
    const char* last = begin;
    toolkit::ForEachWaitName(begin, [&](std::string_view name) {
        if (name.empty() || name.size() >= toolkit::kMaxWaitNameLength)
            __builtin_trap();
        if (name.data() < last || name.data() + name.size() > end)
            __builtin_trap();
        last = name.data() + name.size();
        if (name.front() == ' ')
            __builtin_trap();
        for (char c : name)
        {
            if (c == ',' || static_cast<unsigned char>(c) < 0x20)
                __builtin_trap();
        }
        if (const auto kind = toolkit::EventKindOf(name); kind && (*kind < 0 || *kind > 9))
            __builtin_trap();
    });
    return 0;
}
