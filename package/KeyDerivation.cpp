/*
 * Derives block-cipher keys and the shared noise table from this thread's runtime generator, and
 * both reseed it.
 */
#include "package/KeyDerivation.h"

#include "package/CipherConstants.h"
#include "platform/Random.h"

#include <atomic>
#include <mutex>

namespace package {

namespace {
uint8_t g_noise[kNoiseTableSize];
std::atomic<bool> g_noiseMade{false};
std::once_flag g_defaultNoise;
} // namespace

uint32_t DeriveKey(uint32_t seed)
{
    platform::crt_srand(seed);
    uint32_t r1 = static_cast<uint32_t>(platform::crt_rand());
    uint32_t r2 = static_cast<uint32_t>(platform::crt_rand());
    uint32_t r3 = static_cast<uint32_t>(platform::crt_rand());
    // 15 bits of r1 fill bits 17–31, 15 bits of r2 fill bits 2–16 and 2 bits of r3 fill bits 0–1.
    return ((r1 & 0x7FFF) << 17) | ((r2 & 0x7FFF) << 2) | (r3 & 3);
}

void MakeNoiseTable(uint32_t seed)
{
    platform::crt_srand(seed);
    for (size_t i = 0; i < kNoiseTableSize; ++i)
        g_noise[i] = static_cast<uint8_t>(platform::crt_rand());
    g_noiseMade.store(true, std::memory_order_release);
}

const uint8_t* NoiseTable()
{
    if (!g_noiseMade.load(std::memory_order_acquire))
    {
        std::call_once(g_defaultNoise, [] {
            // Checked again so that a table MakeNoiseTable already made is not overwritten with
            // the default seed.
            if (!g_noiseMade.load(std::memory_order_acquire))
                MakeNoiseTable(kNoiseSeed);
        });
    }
    return g_noise;
}

} // namespace package
