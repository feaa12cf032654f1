// The few helpers that the variant bodies share, SSE2 operations only. Included first inside a
// build's anonymous namespace after <immintrin.h> and <cstring>.

__m128 select(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

// Inline, as the L23 build uses neither of these two.
inline __m128i select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

inline __m128d select(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, ifClear));
}

__m128 clearSign(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

std::uintptr_t addressValue(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

template <std::size_t alignment, class T>
bool alignedTo(const T* p)
{
    return addressValue(p) % alignment == 0;
}

// 16 bytes from any address.
__m128i loadBytes(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

template <class T>
void copyElements(T* to, const T* from, std::int32_t count)
{
    std::memcpy(to, from, sizeof(T) * static_cast<std::size_t>(count));
}
