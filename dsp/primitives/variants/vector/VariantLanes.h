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

// dst[k] = op(a[k .. k+3], b[k .. k+3]) over float arrays in groups of four. The last group's
// missing lanes hold `pad` in both inputs, and only its valid lanes are stored.
template <class Op>
void forGroupsOfFour(const float* a, const float* b, float* dst, std::int32_t n, float pad, Op op)
{
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, op(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    if (i >= n)
        return;
    alignas(16) float lastA[4] = {pad, pad, pad, pad};
    alignas(16) float lastB[4] = {pad, pad, pad, pad};
    alignas(16) float out[4];
    copyElements(lastA, a + i, n - i);
    copyElements(lastB, b + i, n - i);
    _mm_store_ps(out, op(_mm_load_ps(lastA), _mm_load_ps(lastB)));
    copyElements(dst + i, out, n - i);
}
