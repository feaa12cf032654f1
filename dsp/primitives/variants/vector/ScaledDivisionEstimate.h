// The reciprocal-estimate quotients of the 16-bit and 8-bit scaled divisions; SSE2 operations only.
// Included inside a build's anonymous namespace after ScaledDivisionLanes.h.

// y / d from the estimate r of 1/d with two refinement terms: e = 1 - d r, q1 = y r + e (y r),
// q = q1 + (e e) q1, which leaves an error of a few units in the last place.
__m128 refinedQuotient(__m128 y, __m128 d)
{
    const __m128 r = _mm_rcp_ps(d);
    const __m128 e = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(d, r));
    const __m128 q0 = _mm_mul_ps(y, r);
    const __m128 q1 = _mm_add_ps(q0, _mm_mul_ps(e, q0));
    return _mm_add_ps(q1, _mm_mul_ps(_mm_mul_ps(e, e), q1));
}

// Integer and half quotients of 16-bit and 8-bit operands (shifted by the scale) need at most 22
// significant bits, so their patterns end in two clear bits: adding one unit and clearing those bits takes a quotient
// from one unit below to two above such a value onto it exactly, and the conversion then rounds it as the exact one.
__m128 snappedToShortPattern(__m128 q, __m128i addend)
{
    return _mm_castsi128_ps(_mm_and_si128(_mm_add_epi32(_mm_castps_si128(q), addend), _mm_set1_epi32(~3)));
}

// To nearest, an estimate a few units off still converts an exact quotient to its integer; only
// the directed modes need exactNeighbourTaken.
bool callerRoundsDirected()
{
    return (_mm_getcsr() & _MM_ROUND_MASK) != _MM_ROUND_NEAREST;
}

// An exact quotient that the estimate misses by more than the pattern adjustment reaches (in a
// directed mode every rounding of the refinement leans the same way) converts to the integer below
// or above it. So a converted k of a nonzero divisor's lane moves to k - 1 or k + 1 when that one
// times d gives y exactly; at most one of the three can, so nothing else changes. y and d are
// exact floats, d with the scale in it; while (k +- 1) times the divisor stays below 2^24 the
// product is exact, and beyond that it rounds far past every y, so the comparisons hold in every
// mode.
__m128i exactNeighbourTaken(__m128i k, __m128 y, __m128 d, __m128i zeroDivisors)
{
    const __m128 kf = _mm_cvtepi32_ps(k);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128i below =
        _mm_andnot_si128(zeroDivisors, _mm_castps_si128(_mm_cmpeq_ps(_mm_mul_ps(_mm_sub_ps(kf, one), d), y)));
    const __m128i above =
        _mm_andnot_si128(zeroDivisors, _mm_castps_si128(_mm_cmpeq_ps(_mm_mul_ps(_mm_add_ps(kf, one), d), y)));
    return _mm_sub_epi32(_mm_add_epi32(k, below), above);
}
