// Loads and stores of the low 2, 4, 8 or all 16 bytes of a register at any address, for the
// narrower heads and tails of the element-wise kernels; loaded registers hold zeros above.
// SSE2 operations only. Included inside a build's anonymous namespace after <immintrin.h>,
// <cstddef> and <cstdint>.

#pragma once

template <int bytes>
__m128i loadLow(const void* p)
{
    static_assert(bytes == 2 || bytes == 4 || bytes == 8 || bytes == 16);
    if constexpr (bytes == 16)
        return _mm_loadu_si128(static_cast<const __m128i*>(p));
    else if constexpr (bytes == 8)
        return _mm_loadl_epi64(static_cast<const __m128i*>(p));
    else if constexpr (bytes == 4)
        return _mm_loadu_si32(p);
    else
        return _mm_loadu_si16(p);
}

template <int bytes>
void storeLow(void* p, __m128i v)
{
    static_assert(bytes == 2 || bytes == 4 || bytes == 8 || bytes == 16);
    if constexpr (bytes == 16)
        _mm_storeu_si128(static_cast<__m128i*>(p), v);
    else if constexpr (bytes == 8)
        _mm_storel_epi64(static_cast<__m128i*>(p), v);
    else if constexpr (bytes == 4)
        _mm_storeu_si32(p, v);
    else
        _mm_storeu_si16(p, v);
}

// The low `bytes` bytes (2, 4, 8 or 16), for a tail whose width is known only at run time.
__m128i loadLowBytes(const void* p, std::size_t bytes)
{
    switch (bytes)
    {
    case 16:
        return loadLow<16>(p);
    case 8:
        return loadLow<8>(p);
    case 4:
        return loadLow<4>(p);
    default:
        return loadLow<2>(p);
    }
}

void storeLowBytes(void* p, __m128i v, std::size_t bytes)
{
    switch (bytes)
    {
    case 16:
        return storeLow<16>(p, v);
    case 8:
        return storeLow<8>(p, v);
    case 4:
        return storeLow<4>(p, v);
    default:
        return storeLow<2>(p, v);
    }
}
