// The few helpers that the variant bodies share, SSE2 operations only. Included first inside a
// build's anonymous namespace after <immintrin.h> and <cstring>.

__m128 select(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}

__m128 clearSign(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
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
