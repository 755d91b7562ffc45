#include "installer/Identifier.h"

#include "installer/Texts.h"
#include "platform/Random.h"

#include <cstdio>

namespace installer {

Identifier MakeIdentifier(uint32_t seed)
{
    Identifier id{};
    platform::crt_srand(seed);
    for (size_t i = 0; i < kIdentifierLength / 2; ++i)
    {
        int value = platform::crt_rand() % 255;
        // Each value writes its two characters and a NUL that the next one
        // overwrites; the buffer's last byte takes the final NUL.
        std::snprintf(id.data() + 2 * i, 3, Text(kIdentifierFormat), value);
    }
    id[kIdentifierLength] = '\0';
    return id;
}

} // namespace installer
