// Principal square roots of complex floats, the SSE3 build's method: blocks of eight elements
// from reciprocal-square-root estimates with one Newton step, or from exact roots and divisions
// for the whole block when one of its halved sums of squares lies below the smallest normal
// float; SSE2 operations only. Included inside the build's anonymous namespace after
// VariantLanes.h and ComplexSqrtF32Lanes.h.

namespace squareRoots
{
struct HalvedF32
{
    __m128 R, I, q; // halved parts and q = I I + R R
};

HalvedF32 halvedF32(const ComplexF32Lanes& z)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 R = _mm_mul_ps(z.real, half);
    const __m128 I = _mm_mul_ps(z.imag, half);
    return {R, I, _mm_add_ps(_mm_mul_ps(I, I), _mm_mul_ps(R, R))};
}

ComplexF32Lanes estimatedRootsOctet(const HalvedF32& h)
{
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128 minusHalf = _mm_set1_ps(-0.5f);
    const __m128 y = _mm_rsqrt_ps(h.q);
    const __m128 a = _mm_mul_ps(h.q, y);
    const __m128 M = _mm_mul_ps(_mm_mul_ps(a, minusHalf), _mm_sub_ps(_mm_mul_ps(y, a), three));
    const __m128 t = _mm_add_ps(M, clearSign(h.R));
    const __m128 r = _mm_rsqrt_ps(t);
    const __m128 r1 = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_mul_ps(r, r), t), three), _mm_mul_ps(r, minusHalf));
    return {_mm_mul_ps(t, r1), _mm_mul_ps(r1, clearSign(h.I))};
}

ComplexF32Lanes exactRootsOctet(const HalvedF32& h)
{
    const __m128 t = _mm_add_ps(_mm_sqrt_ps(h.q), clearSign(h.R));
    const __m128 A = _mm_sqrt_ps(t);
    const __m128 divisor = select(_mm_cmpeq_ps(A, _mm_setzero_ps()), _mm_set1_ps(0.5f), A);
    return {A, _mm_div_ps(clearSign(h.I), divisor)};
}

// A and B (as real and imag) placed by the sign bits: R's swaps them, I's goes to the imaginary part.
ComplexF32Lanes signedByBits(const HalvedF32& h, const ComplexF32Lanes& ab)
{
    const __m128 realNegative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(h.R), 31));
    const __m128 imagSign = _mm_and_ps(h.I, _mm_set1_ps(-0.0f));
    return {select(realNegative, ab.imag, ab.real), _mm_xor_ps(select(realNegative, ab.real, ab.imag), imagSign)};
}

// Eight elements from `src` into `dst`; the route is the block's.
template <bool alignedSrc, bool alignedDst>
void complexRootsOctet(const float* src, float* dst)
{
    const HalvedF32 lo = halvedF32(loadComplexF32<alignedSrc>(src));
    const HalvedF32 hi = halvedF32(loadComplexF32<alignedSrc>(src + 8));
    const __m128 smallestNormal = _mm_set1_ps(1.17549435e-38f);
    if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(lo.q, smallestNormal), _mm_cmplt_ps(hi.q, smallestNormal))) != 0)
    {
        storeComplexF32<alignedDst>(dst, signedByBits(lo, exactRootsOctet(lo)));
        storeComplexF32<alignedDst>(dst + 8, signedByBits(hi, exactRootsOctet(hi)));
        return;
    }
    storeComplexF32<alignedDst>(dst, signedByBits(lo, estimatedRootsOctet(lo)));
    storeComplexF32<alignedDst>(dst + 8, signedByBits(hi, estimatedRootsOctet(hi)));
}

// One element with scalar exact operations: a zero or NaN q gives q in both parts; -0 counts as
// non-negative and NaN as negative, for both parts.
void complexRootPeeled(const float* src, float* dst)
{
    const float R = src[0] * 0.5f;
    const float I = src[1] * 0.5f;
    const float q = I * I + R * R;
    if (!(q > 0.0f))
    {
        dst[0] = q;
        dst[1] = q;
        return;
    }
    // Magnitudes by clearing the sign bit: a negation chosen by comparison would keep -0, and the
    // swapped real part of -4 - 0i would come out -0.
    const float t = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(q))) + _mm_cvtss_f32(clearSign(_mm_set_ss(R)));
    const float A = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(t)));
    const float B = _mm_cvtss_f32(clearSign(_mm_set_ss(I))) / A;
    const float real = R >= 0 ? A : B;
    const float magnitude = R >= 0 ? B : A;
    dst[0] = real;
    dst[1] = I >= 0 ? magnitude : -magnitude;
}

void complexSqrtCF32(const float* src, float* dst, std::int32_t n)
{
    if ((reinterpret_cast<std::uintptr_t>(dst) & 8) != 0)
    {
        complexRootPeeled(src, dst);
        src += 2;
        dst += 2;
        --n;
    }
    const bool alignedSrc = (reinterpret_cast<std::uintptr_t>(src) & 15) == 0;
    const bool alignedDst = (reinterpret_cast<std::uintptr_t>(dst) & 15) == 0;
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        if (!alignedDst)
            complexRootsOctet<false, false>(src + 2 * i, dst + 2 * i);
        else if (!alignedSrc)
            complexRootsOctet<false, true>(src + 2 * i, dst + 2 * i);
        else
            complexRootsOctet<true, true>(src + 2 * i, dst + 2 * i);
    }
    if (i >= n)
        return;
    // The missing lanes repeat the remainder's first element, so only its own elements choose the route.
    alignas(16) float lanes[16];
    for (std::int32_t k = 0; k < 8; ++k)
        copyElements(lanes + 2 * k, src + 2 * (k < n - i ? i + k : i), 2);
    complexRootsOctet<true, true>(lanes, lanes);
    copyElements(dst + 2 * i, lanes, 2 * (n - i));
}
} // namespace squareRoots
