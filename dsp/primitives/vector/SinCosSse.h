// Sine and cosine of the SSE builds (SSE2 instructions, compiled by each build for itself): blocks
// of eight, on four-lane floats and two-lane doubles, where every |x| <= 10000; a block holding a
// larger, infinite or NaN argument goes element by element through sinCosElement. Included inside
// a build's anonymous namespace after SinCosElement.h and ScalarAccess.h.

constexpr bool sinCosChecksCountFirst = false;

struct TwoFloats
{
    __m128 sine, cosine; // in the low two lanes
};

// Sine and cosine of four lanes with |x| <= 10000: x = k pi/2 + r with |r| about pi/4, a
// polynomial for each of sin r and cos r, chosen and signed by k mod 4.
void sinCosFourLanes(__m128 x, __m128& sine, __m128& cosine)
{
    const __m128 round = _mm_set1_ps(12582912.0f); // 1.5 * 2^23: its low bits then hold k mod 2^23
    const __m128 t = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(0.636619747f)), round);
    const __m128 kf = _mm_sub_ps(t, round);
    const __m128i q = _mm_castps_si128(t);

    const auto reduced = [&](__m128d xd, __m128d kd)
    {
        const __m128d r = _mm_sub_pd(_mm_add_pd(xd, _mm_mul_pd(kd, _mm_set1_pd(-1.5707963267923333))),
                                     _mm_mul_pd(kd, _mm_set1_pd(2.5633441515945189e-12)));
        const __m128d z = _mm_mul_pd(r, r);
        __m128d s = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(-0.00019515283190447318), z), _mm_set1_pd(0.0083321607615217657));
        s = _mm_sub_pd(_mm_mul_pd(s, z), _mm_set1_pd(0.16666654612881793));
        s = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(s, z), _mm_set1_pd(1.0)), r);
        __m128d c = _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(2.4433157058349041e-05), z), _mm_set1_pd(0.0013887316254360454));
        c = _mm_add_pd(_mm_mul_pd(c, z), _mm_set1_pd(0.041666645682975567));
        c = _mm_sub_pd(_mm_mul_pd(c, z), _mm_set1_pd(0.5));
        c = _mm_add_pd(_mm_mul_pd(c, z), _mm_set1_pd(1.0));
        return TwoFloats{_mm_cvtpd_ps(s), _mm_cvtpd_ps(c)};
    };
    const TwoFloats low = reduced(_mm_cvtps_pd(x), _mm_cvtps_pd(kf));
    const TwoFloats high = reduced(_mm_cvtps_pd(_mm_movehl_ps(x, x)), _mm_cvtps_pd(_mm_movehl_ps(kf, kf)));
    const __m128 ps = _mm_movelh_ps(low.sine, high.sine);
    const __m128 pc = _mm_movelh_ps(low.cosine, high.cosine);

    // Odd k swaps the polynomials; the sine changes sign in quadrants 2 and 3, the cosine in 1 and 2.
    const __m128i one = _mm_set1_epi32(1);
    const __m128i odd = _mm_and_si128(q, one);
    const __m128 swap = _mm_castsi128_ps(_mm_cmpeq_epi32(odd, one));
    const __m128 sineSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_sub_epi32(q, odd), 30));
    const __m128 cosineSign = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(q, odd), 30));
    const __m128 signBit = _mm_set1_ps(-0.0f);
    sine = _mm_xor_ps(_mm_or_ps(_mm_and_ps(swap, pc), _mm_andnot_ps(swap, ps)), _mm_and_ps(sineSign, signBit));
    cosine = _mm_xor_ps(_mm_or_ps(_mm_and_ps(swap, ps), _mm_andnot_ps(swap, pc)), _mm_and_ps(cosineSign, signBit));
}

// Eight elements from in to the outputs (each eight floats, any alignment); returns 0 or 19.
int sinCosBlock(const float* in, float* sineOut, float* cosineOut)
{
    const __m128 low = _mm_loadu_ps(in), high = _mm_loadu_ps(in + 4);
    // As integers, |x| patterns above 10000.0's are the larger, infinite and NaN arguments.
    const __m128i absMask = _mm_set1_epi32(0x7FFFFFFF), limit = _mm_set1_epi32(0x461C4000);
    const __m128i largeLow = _mm_cmpgt_epi32(_mm_and_si128(_mm_castps_si128(low), absMask), limit);
    const __m128i largeHigh = _mm_cmpgt_epi32(_mm_and_si128(_mm_castps_si128(high), absMask), limit);
    if (_mm_movemask_epi8(_mm_or_si128(largeLow, largeHigh)) != 0)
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
    __m128 sLow, cLow, sHigh, cHigh;
    sinCosFourLanes(low, sLow, cLow);
    sinCosFourLanes(high, sHigh, cHigh);
    _mm_storeu_ps(sineOut, sLow);
    _mm_storeu_ps(sineOut + 4, sHigh);
    _mm_storeu_ps(cosineOut, cLow);
    _mm_storeu_ps(cosineOut + 4, cHigh);
    return 0;
}
