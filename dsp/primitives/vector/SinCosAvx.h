// Sine and cosine of the AVX build: blocks of eight lanes where every |x| <= 10000 (a NaN counts
// as small and gives NaN); a block holding a larger or infinite argument goes element by element
// through sinCosElement. Included inside the AVX build's anonymous namespace after SinCosElement.h
// and ScalarAccess.h.

constexpr bool sinCosChecksCountFirst = true;

// sin v for |v| <= pi/2 in double: v (1 + w P(w)), w = v^2; the product form keeps the sign of -0.
__m256d sinePolynomial(__m256d v)
{
    const __m256d w = _mm256_mul_pd(v, v);
    __m256d p = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(2.605780638722852e-06), w), _mm256_set1_pd(-0.00019809602902257352));
    p = _mm256_add_pd(_mm256_mul_pd(p, w), _mm256_set1_pd(0.00833306624608569));
    p = _mm256_add_pd(_mm256_mul_pd(p, w), _mm256_set1_pd(-0.1666665955042783));
    return _mm256_mul_pd(v, _mm256_add_pd(_mm256_mul_pd(p, w), _mm256_set1_pd(1.0)));
}

// Four lanes of x = k pi + r (|r| <= about pi/2) in double: sin r, and cos r as the sine of
// r -/+ pi/2 with the sign that undoes the shift (taken from r's sign bit, so that -0 counts as
// negative on both sides).
void sinCosOfRemainder(__m128 x, __m128 kf, __m128& sine, __m128& cosine)
{
    const __m256d kd = _mm256_cvtps_pd(kf);
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(_mm256_cvtps_pd(x), _mm256_mul_pd(kd, _mm256_set1_pd(3.1415926535846666))),
                                    _mm256_mul_pd(kd, _mm256_set1_pd(5.126688303189038e-12)));
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d rSign = _mm256_and_pd(r, signBit);
    // pi/2 in two parts, each taking r's sign: c is r - pi/2 for r >= +0 and r + pi/2 below.
    const __m256d c = _mm256_sub_pd(_mm256_sub_pd(r, _mm256_or_pd(_mm256_set1_pd(1.5707963267948966), rSign)),
                                    _mm256_or_pd(_mm256_set1_pd(6.123233995736766e-17), rSign));
    sine = _mm256_cvtpd_ps(sinePolynomial(r));
    cosine = _mm256_cvtpd_ps(_mm256_xor_pd(sinePolynomial(c), _mm256_xor_pd(rSign, signBit)));
}

// Eight elements from in to the outputs (each eight floats, any alignment); returns 0 or 19.
int sinCosBlock(const float* in, float* sineOut, float* cosineOut)
{
    const __m256 x = _mm256_loadu_ps(in);
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
    if (_mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(10000.0f), _CMP_GT_OQ)) != 0)
    {
        int status = 0;
        for (int i = 0; i < 8; ++i)
        {
            float s, c;
            if (sinCosElement(loadOne(in + i), s, c) != 0)
                status = sinCosInfiniteArgument;
            storeOne(sineOut + i, s);
            storeOne(cosineOut + i, c);
        }
        return status;
    }
    const __m256 round = _mm256_set1_ps(12582912.0f); // 1.5 * 2^23: the sum's lowest bit is k's parity
    const __m256 t = _mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(0.318309873f)), round);
    const __m256 kf = _mm256_sub_ps(t, round);
    __m128 sLow, cLow, sHigh, cHigh;
    sinCosOfRemainder(_mm256_castps256_ps128(x), _mm256_castps256_ps128(kf), sLow, cLow);
    sinCosOfRemainder(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(kf, 1), sHigh, cHigh);

    // Odd k: sin(k pi + r) = -sin r, and the same for the cosine.
    const __m128i tLow = _mm_castps_si128(_mm256_castps256_ps128(t)), tHigh = _mm_castps_si128(_mm256_extractf128_ps(t, 1));
    const __m128 flipLow = _mm_castsi128_ps(_mm_slli_epi32(tLow, 31)), flipHigh = _mm_castsi128_ps(_mm_slli_epi32(tHigh, 31));
    _mm_storeu_ps(sineOut, _mm_xor_ps(sLow, flipLow));
    _mm_storeu_ps(sineOut + 4, _mm_xor_ps(sHigh, flipHigh));
    _mm_storeu_ps(cosineOut, _mm_xor_ps(cLow, flipLow));
    _mm_storeu_ps(cosineOut + 4, _mm_xor_ps(cHigh, flipHigh));
    return 0;
}
