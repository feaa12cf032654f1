// The element-wise product of two interleaved complex float vectors, for the builds its list
// entry names (the same 128-bit code in each). Included inside a build's anonymous namespace after
// FillExtremeLanes.h. Every product and every sum is rounded on its own, in the vector lanes and
// in the tail alike, so both give the same bits: re = ar br - ai bi, im = ai br + ar bi.

namespace fillExtreme
{
// Two products per register: b's real and imaginary parts duplicated, a's parts swapped, and
// addsubps subtracting in the real lanes and adding in the imaginary ones.
__m128 complexProductLanes(__m128 a, __m128 b)
{
    const __m128 swapped = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_addsub_ps(_mm_mul_ps(a, _mm_moveldup_ps(b)), _mm_mul_ps(swapped, _mm_movehdup_ps(b)));
}

// Four elements per step; dst may be a or b, as each step loads before it stores.
template <bool aligned>
std::uint32_t complexProductBlocks(const float* a, const float* b, float* dst, std::uint32_t count)
{
    const auto load = [](const float* p) { return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p); };
    std::uint32_t k = 0;
    for (; count - k >= 4; k += 4)
    {
        const std::size_t at = 2 * std::size_t{k};
        const __m128 low = complexProductLanes(load(a + at), load(b + at));
        const __m128 high = complexProductLanes(load(a + at + 4), load(b + at + 4));
        if constexpr (aligned)
        {
            _mm_store_ps(dst + at, low);
            _mm_store_ps(dst + at + 4, high);
        }
        else
        {
            _mm_storeu_ps(dst + at, low);
            _mm_storeu_ps(dst + at + 4, high);
        }
    }
    return k;
}

void complexProduct(const float* a, const float* b, float* dst, std::uint32_t count)
{
    const bool aligned = alignedTo<16>(a) && alignedTo<16>(b) && alignedTo<16>(dst);
    std::uint32_t k =
        aligned ? complexProductBlocks<true>(a, b, dst, count) : complexProductBlocks<false>(a, b, dst, count);
    for (; k < count; ++k)
    {
        const std::size_t at = 2 * std::size_t{k};
        const float ar = a[at], ai = a[at + 1], br = b[at], bi = b[at + 1];
        dst[at] = ar * br - ai * bi;
        dst[at + 1] = ai * br + ar * bi;
    }
}
} // namespace fillExtreme
