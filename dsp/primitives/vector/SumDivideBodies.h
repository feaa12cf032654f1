// The bodies of the services in SumDivideServices.h, written once for the SSE4.1 and SSE3 builds.
// Included inside a build's anonymous namespace after <immintrin.h>; SSE2 operations only.

float divideOneLane(float divisor, float dividend, std::int32_t& zeroDivisor)
{
    // A NaN divisor fails both tests below too, so it also sets zeroDivisor and returns the quiet
    // NaN.
    const bool zero = divisor == 0.0f;
    if (!zero && divisor == divisor)
        return dividend / divisor;
    zeroDivisor = 1;
    // Only the dividend's sign picks the infinity; a zero or NaN dividend over zero falls through
    // to the quiet NaN.
    if (zero && dividend > 0.0f)
        return __builtin_inff();
    if (zero && dividend < 0.0f)
        return -__builtin_inff();
    return _mm_cvtss_f32(_mm_castsi128_ps(_mm_cvtsi32_si128(0x7FC00000)));
}

__m128 divideGroup(__m128 divisors, __m128 dividends, __m128 ones, std::int32_t& zeroDivisor)
{
    // NaN divisors compare unequal to zero and stay on this path; one zero lane sends all four
    // lanes through divideOneLane.
    if (_mm_movemask_ps(_mm_cmpeq_ps(divisors, _mm_setzero_ps())) == 0)
    {
        const __m128 r = _mm_rcp_ps(divisors);
        const __m128 e = _mm_sub_ps(ones, _mm_mul_ps(divisors, r));
        const __m128 q0 = _mm_mul_ps(dividends, r);
        // With e = 1 - d r, the result is q0 (1 + e + e^2), which refines the estimate; ones must
        // hold 1.0 in every lane.
        return _mm_add_ps(q0, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(e, q0), q0), e));
    }
    alignas(16) float d[4];
    alignas(16) float x[4];
    _mm_store_ps(d, divisors);
    _mm_store_ps(x, dividends);
    for (int lane = 0; lane < 4; ++lane)
        x[lane] = divideOneLane(d[lane], x[lane], zeroDivisor);
    return _mm_load_ps(x);
}

template <bool aligned>
__m128 loadFour(const float* p)
{
    return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
}

template <bool aligned>
FloatPairSum sumEvenOdd(const float*& data, std::int64_t count)
{
    const float* p = data;
    __m128 acc = _mm_setzero_ps();
    // Every step consumes an even count, so lanes 0 and 2 keep even offsets from data and lanes 1
    // and 3 odd ones.
    if (count >= 16)
    {
        __m128 p0 = acc, p1 = acc, p2 = acc, p3 = acc;
        for (; count >= 16; count -= 16, p += 16)
        {
            p0 = _mm_add_ps(p0, loadFour<aligned>(p));
            p1 = _mm_add_ps(p1, loadFour<aligned>(p + 4));
            p2 = _mm_add_ps(p2, loadFour<aligned>(p + 8));
            p3 = _mm_add_ps(p3, loadFour<aligned>(p + 12));
        }
        acc = _mm_add_ps(_mm_add_ps(p0, p2), _mm_add_ps(p1, p3));
    }
    for (; count >= 4; count -= 4, p += 4)
        acc = _mm_add_ps(acc, loadFour<aligned>(p));
    if (count >= 2)
    {
        // +0 in lanes 2 and 3 changes nothing there, in any rounding mode.
        acc = _mm_add_ps(acc, _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)));
        count -= 2;
        p += 2;
    }
    // A final single element sits at an even offset and goes into lane 0. For count 7: x0 to x3
    // fill the four lanes, x4 and x5 go to lanes 0 and 1, and x6 goes to lane 0.
    if (count >= 1)
        acc = _mm_add_ss(acc, _mm_load_ss(p++));
    data = p;
    const __m128 folded = _mm_add_ps(acc, _mm_movehl_ps(acc, acc));
    // Lanes 0 and 2 give the even-offset sum, and lanes 1 and 3 the odd-offset sum.
    return {_mm_cvtss_f32(folded), _mm_cvtss_f32(_mm_shuffle_ps(folded, folded, _MM_SHUFFLE(1, 1, 1, 1)))};
}
