// Interleaved complex floats to and from separate real and imaginary lanes, for the complex
// square roots; SSE2 operations only. Included inside a build's anonymous namespace after
// VariantLanes.h.

namespace squareRoots
{
struct ComplexF32Lanes
{
    __m128 real; // four elements' real parts
    __m128 imag;
};

// Four elements (eight floats) from `p`.
template <bool aligned>
ComplexF32Lanes loadComplexF32(const float* p)
{
    const __m128 first = aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
    const __m128 second = aligned ? _mm_load_ps(p + 4) : _mm_loadu_ps(p + 4);
    return {_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))};
}

template <bool aligned>
void storeComplexF32(float* p, const ComplexF32Lanes& z)
{
    const __m128 first = _mm_unpacklo_ps(z.real, z.imag);
    const __m128 second = _mm_unpackhi_ps(z.real, z.imag);
    if (aligned)
    {
        _mm_store_ps(p, first);
        _mm_store_ps(p + 4, second);
    }
    else
    {
        _mm_storeu_ps(p, first);
        _mm_storeu_ps(p + 4, second);
    }
}
} // namespace squareRoots
