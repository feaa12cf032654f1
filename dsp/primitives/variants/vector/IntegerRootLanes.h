// Integer lane helpers of the integer and complex-integer square roots; SSE2 operations only.
// Included inside a build's anonymous namespace after VariantLanes.h.

namespace squareRoots
{
// The low 32 bits of a a, lane by lane (SSE2 has no 32-bit multiply of four lanes).
__m128i squareLow32(__m128i a)
{
    const __m128i odd = _mm_srli_epi64(a, 32);
    const __m128i evenSquares = _mm_shuffle_epi32(_mm_mul_epu32(a, a), _MM_SHUFFLE(0, 0, 2, 0));
    const __m128i oddSquares = _mm_shuffle_epi32(_mm_mul_epu32(odd, odd), _MM_SHUFFLE(0, 0, 2, 0));
    return _mm_unpacklo_epi32(evenSquares, oddSquares);
}

// Signed 32-bit minimum with a constant.
__m128i atMostInt(__m128i v, std::int32_t cap)
{
    const __m128i limit = _mm_set1_epi32(cap);
    return select(_mm_cmpgt_epi32(v, limit), limit, v);
}
} // namespace squareRoots
