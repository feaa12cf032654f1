// Principal square roots of complex floats, the SSE4.1 build's method: blocks of four elements,
// each root from reciprocal-square-root estimates with one Newton step; SSE2 operations only.
// Included inside the build's anonymous namespace after VariantLanes.h and ComplexSqrtF32Lanes.h.

namespace squareRoots
{
// The roots of four elements given as real and imaginary parts. A zero sum of squares takes the
// estimate of 3.0 in place of its own (infinite) one and its root comes out as 0. An element so
// small that its halved sum of squares lies below the smallest normal float is rooted after
// scaling by 2^100, its results scaled back by 2^-50, since the estimate of a subnormal is useless.
ComplexF32Lanes complexRootsQuad(ComplexF32Lanes z)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 three = _mm_set1_ps(3.0f);
    __m128 R = _mm_mul_ps(z.real, half);
    __m128 I = _mm_mul_ps(z.imag, half);
    const __m128 tiny = _mm_cmplt_ps(_mm_add_ps(_mm_mul_ps(R, R), _mm_mul_ps(I, I)), _mm_set1_ps(1.17549435e-38f));
    const __m128 up = select(tiny, _mm_set1_ps(0x1p100f), _mm_set1_ps(1.0f));
    R = _mm_mul_ps(R, up);
    I = _mm_mul_ps(I, up);
    const __m128 q = _mm_add_ps(_mm_mul_ps(R, R), _mm_mul_ps(I, I));
    const __m128 zero = _mm_cmpeq_ps(q, _mm_setzero_ps());
    const __m128 qq = select(zero, three, q);
    const __m128 y = _mm_rsqrt_ps(qq);
    const __m128 a = _mm_mul_ps(qq, y);
    const __m128 b = _mm_mul_ps(y, a);
    const __m128 M = _mm_mul_ps(_mm_mul_ps(a, half), _mm_sub_ps(three, b));
    const __m128 t = _mm_add_ps(clearSign(R), M);
    const __m128 r = _mm_rsqrt_ps(t);
    const __m128 r1 =
        _mm_andnot_ps(zero, _mm_mul_ps(_mm_mul_ps(r, half), _mm_sub_ps(three, _mm_mul_ps(_mm_mul_ps(t, r), r))));
    const __m128 down = select(tiny, _mm_set1_ps(0x1p-50f), _mm_set1_ps(1.0f));
    const __m128 A = _mm_mul_ps(_mm_mul_ps(t, r1), down);
    const __m128 B = _mm_mul_ps(_mm_mul_ps(clearSign(I), r1), down);
    // -0 counts as non-negative, NaN as negative, for both parts.
    const __m128 realNonNegative = _mm_cmple_ps(_mm_setzero_ps(), R);
    const __m128 imagNegative = _mm_cmpnle_ps(_mm_setzero_ps(), I);
    const __m128 magnitude = select(realNonNegative, B, A);
    return {select(realNonNegative, A, B),
            _mm_mul_ps(magnitude, select(imagNegative, _mm_set1_ps(-1.0f), _mm_set1_ps(1.0f)))};
}

template <bool alignedSrc, bool alignedDst>
void complexRootBlocksQuad(const float* src, float* dst, std::int32_t blocks)
{
    for (std::int32_t b = 0; b < blocks; ++b, src += 8, dst += 8)
        storeComplexF32<alignedDst>(dst, complexRootsQuad(loadComplexF32<alignedSrc>(src)));
}

void complexSqrtCF32(const float* src, float* dst, std::int32_t n)
{
    // Elements outside the count sit in lanes holding 3.0, which never needs the zero path.
    const auto partial = [](const float* from, float* to, std::int32_t count)
    {
        alignas(16) float lanes[8] = {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f};
        copyElements(lanes, from, 2 * count);
        storeComplexF32<true>(lanes, complexRootsQuad(loadComplexF32<true>(lanes)));
        copyElements(to, lanes, 2 * count);
    };
    if ((reinterpret_cast<std::uintptr_t>(dst) & 8) != 0)
    {
        partial(src, dst, 1);
        src += 2;
        dst += 2;
        --n;
    }
    const std::int32_t blocks = n > 0 ? n / 4 : 0;
    const bool alignedSrc = (reinterpret_cast<std::uintptr_t>(src) & 15) == 0;
    if ((reinterpret_cast<std::uintptr_t>(dst) & 15) != 0)
        complexRootBlocksQuad<false, false>(src, dst, blocks);
    else if (!alignedSrc)
        complexRootBlocksQuad<false, true>(src, dst, blocks);
    else
        complexRootBlocksQuad<true, true>(src, dst, blocks);
    std::int32_t i = 4 * blocks;
    if (n - i >= 2)
    {
        partial(src + 2 * i, dst + 2 * i, 2);
        i += 2;
    }
    if (i < n)
        partial(src + 2 * i, dst + 2 * i, 1);
}
} // namespace squareRoots
