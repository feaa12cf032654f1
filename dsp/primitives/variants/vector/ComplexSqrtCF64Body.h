// Principal square roots of complex doubles, written once for the builds their list entries name; SSE2
// operations only. Included inside a build's anonymous namespace after VariantLanes.h.

namespace squareRoots
{
struct ComplexHalvesF64
{
    __m128d real; // two elements' real parts
    __m128d imag;
};

// The half-angle roots of two elements before their quotient: A = sqrt(|R| + |R + iI|) with
// R, I the halved parts, and A' = A, or 1.0 where that sum is 0.
struct HalfAngleF64
{
    __m128d R, I, A, divisor;
};

HalfAngleF64 halfAngleF64(const ComplexHalvesF64& z)
{
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d R = _mm_mul_pd(z.real, half);
    const __m128d I = _mm_mul_pd(z.imag, half);
    const __m128d M = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(R, R), _mm_mul_pd(I, I)));
    const __m128d t = _mm_add_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), R), M);
    const __m128d A = _mm_sqrt_pd(t);
    const __m128d zero = _mm_cmpeq_pd(t, _mm_setzero_pd());
    return {R, I, A, _mm_or_pd(_mm_and_pd(zero, _mm_set1_pd(1.0)), _mm_andnot_pd(zero, A))};
}

// With B = |I| / A' as |I| times `reciprocal`: the roles of A and B by the sign of R (-0 and NaN
// count as non-negative), the imaginary sign from I < 0.
ComplexHalvesF64 principalRootF64(const HalfAngleF64& h, __m128d reciprocal)
{
    const __m128d B = _mm_mul_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), h.I), reciprocal);
    const __m128d nonNegative = _mm_cmpnlt_pd(h.R, _mm_setzero_pd());
    const __m128d real = _mm_or_pd(_mm_and_pd(nonNegative, h.A), _mm_andnot_pd(nonNegative, B));
    const __m128d magnitude = _mm_or_pd(_mm_and_pd(nonNegative, B), _mm_andnot_pd(nonNegative, h.A));
    const __m128d negative = _mm_cmplt_pd(h.I, _mm_setzero_pd());
    const __m128d sign = _mm_or_pd(_mm_and_pd(negative, _mm_set1_pd(-1.0)), _mm_andnot_pd(negative, _mm_set1_pd(1.0)));
    return {real, _mm_mul_pd(magnitude, sign)};
}

void storeComplexPairF64(double* dst, const ComplexHalvesF64& w)
{
    _mm_storeu_pd(dst, _mm_unpacklo_pd(w.real, w.imag));
    _mm_storeu_pd(dst + 2, _mm_unpackhi_pd(w.real, w.imag));
}

ComplexHalvesF64 complexPairF64(__m128d first, __m128d second)
{
    return {_mm_unpacklo_pd(first, second), _mm_unpackhi_pd(first, second)};
}

// Elements 0, 1 and 2, 3 of a block share one division: 1 / (A'(0, 1) A'(2, 3)) lane by lane.
template <bool alignedSrc>
void complexRootBlocksF64(const double* src, double* dst, std::int32_t blocks)
{
    const auto load = [](const double* p) { return alignedSrc ? _mm_load_pd(p) : _mm_loadu_pd(p); };
    for (std::int32_t b = 0; b < blocks; ++b, src += 8, dst += 8)
    {
        const HalfAngleF64 g1 = halfAngleF64(complexPairF64(load(src), load(src + 2)));
        const HalfAngleF64 g2 = halfAngleF64(complexPairF64(load(src + 4), load(src + 6)));
        const __m128d d = _mm_div_pd(_mm_set1_pd(1.0), _mm_mul_pd(g1.divisor, g2.divisor));
        storeComplexPairF64(dst, principalRootF64(g1, _mm_mul_pd(g2.divisor, d)));
        storeComplexPairF64(dst + 4, principalRootF64(g2, _mm_mul_pd(g1.divisor, d)));
    }
}

void complexSqrtCF64(const double* src, double* dst, std::int32_t n)
{
    const std::int32_t blocks = n / 4;
    if ((reinterpret_cast<std::uintptr_t>(src) & 15) == 0)
        complexRootBlocksF64<true>(src, dst, blocks);
    else
        complexRootBlocksF64<false>(src, dst, blocks);
    std::int32_t i = 4 * blocks;
    const auto direct = [](const HalfAngleF64& h)
    { return principalRootF64(h, _mm_div_pd(_mm_set1_pd(1.0), h.divisor)); };
    if (n - i >= 2)
    {
        storeComplexPairF64(dst + 2 * i, direct(halfAngleF64(complexPairF64(_mm_loadu_pd(src + 2 * i),
                                                                            _mm_loadu_pd(src + 2 * i + 2)))));
        i += 2;
    }
    if (i < n)
    {
        const ComplexHalvesF64 w = direct(halfAngleF64(complexPairF64(_mm_loadu_pd(src + 2 * i), _mm_setzero_pd())));
        _mm_storeu_pd(dst + 2 * i, _mm_unpacklo_pd(w.real, w.imag));
    }
}
} // namespace squareRoots
