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
// significant bits, so their patterns end in two clear bits: adding one unit and clearing those bits takes a quotient from one unit below to
// two above such a value onto it exactly, and the conversion then rounds it as the exact one.
__m128 snappedToShortPattern(__m128 q, __m128i addend)
{
    return _mm_castsi128_ps(_mm_and_si128(_mm_add_epi32(_mm_castps_si128(q), addend), _mm_set1_epi32(~3)));
}
