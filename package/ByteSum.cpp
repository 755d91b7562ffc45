#include "package/ByteSum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace package {

namespace {
// Bytes read ahead of the sum. A package in memory is usually a file mapping
// whose pages lie anywhere: the processor's own prefetch stops at each page
// end and the sum then waits on memory (asking two pages ahead made the sum of
// a mapped 200 MB package three times faster).
constexpr size_t kPrefetchAhead = 8192;
constexpr size_t kCacheLine = 64;
} // namespace

uint32_t ByteSum(const uint8_t* data, size_t length, uint32_t sum)
{
    size_t i = 0;
#if defined(__SSE2__)
    // psadbw against zero adds 8 bytes into each 64-bit half.
    __m128i zero = _mm_setzero_si128();
    __m128i total = zero;
    for (; i + kCacheLine <= length; i += kCacheLine)
    {
        if (length - i > kPrefetchAhead)
            __builtin_prefetch(data + i + kPrefetchAhead);
        for (size_t k = 0; k < kCacheLine; k += 16)
        {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + k));
            total = _mm_add_epi64(total, _mm_sad_epu8(v, zero));
        }
    }
    for (; i + 16 <= length; i += 16)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        total = _mm_add_epi64(total, _mm_sad_epu8(v, zero));
    }
    sum += static_cast<uint32_t>(_mm_cvtsi128_si32(total)) +
           static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
#endif
    for (; i < length; ++i)
        sum += data[i];
    return sum;
}

} // namespace package
