// Square roots of doubles, written once for the builds its list entry names; SSE2 operations only.
// Included inside a build's anonymous namespace after VariantLanes.h.
//
// Every root is the IEEE one: measured on an AMD EPYC the square-root instruction beats the
// reciprocal-square-root estimate with three Newton steps (1.4 against 2.3 ns an element), and
// the refined estimate lands two units in the last place away for about one input in 250.

namespace squareRoots
{
// Exact IEEE roots of two lanes; a lane below zero sets its bit in `negatives`.
__m128d exactRootsF64(__m128d x, std::int32_t& negatives)
{
    negatives |= _mm_movemask_pd(_mm_cmplt_pd(x, _mm_setzero_pd()));
    return _mm_sqrt_pd(x);
}

template <bool alignedSrc, bool alignedDst>
void rootBlocksF64(const double* src, double* dst, std::int32_t count, std::int32_t& negatives)
{
    for (std::int32_t i = 0; i + 4 <= count; i += 4)
    {
        const __m128d lo = exactRootsF64(alignedSrc ? _mm_load_pd(src + i) : _mm_loadu_pd(src + i), negatives);
        const __m128d hi = exactRootsF64(alignedSrc ? _mm_load_pd(src + i + 2) : _mm_loadu_pd(src + i + 2), negatives);
        if (alignedDst)
        {
            _mm_store_pd(dst + i, lo);
            _mm_store_pd(dst + i + 2, hi);
        }
        else
        {
            _mm_storeu_pd(dst + i, lo);
            _mm_storeu_pd(dst + i + 2, hi);
        }
    }
}

std::int32_t sqrtF64(const double* src, double* dst, std::int32_t n)
{
    const unsigned entry = _mm_getcsr();
    std::int32_t negatives = 0;
    if ((reinterpret_cast<std::uintptr_t>(dst) & 8) != 0)
    {
        _mm_store_sd(dst, exactRootsF64(_mm_load_sd(src), negatives));
        ++src;
        ++dst;
        --n;
    }
    if (!alignedTo<16>(dst))
        rootBlocksF64<false, false>(src, dst, n, negatives);
    else if (!alignedTo<16>(src))
        rootBlocksF64<false, true>(src, dst, n, negatives);
    else
        rootBlocksF64<true, true>(src, dst, n, negatives);
    const std::int32_t done = n > 0 ? n / 4 * 4 : 0;
    if (n - done >= 2)
        _mm_storeu_pd(dst + done, exactRootsF64(_mm_loadu_pd(src + done), negatives));
    if ((n - done) % 2 == 1)
        _mm_store_sd(dst + n - 1, exactRootsF64(_mm_load_sd(src + n - 1), negatives));
    // Only an invalid flag of the kernel's own comparisons and roots is taken back; every control
    // bit, denormals-are-zero included, stays as the caller set it.
    const unsigned now = _mm_getcsr();
    if (((now ^ entry) & _MM_EXCEPT_INVALID) != 0)
        _mm_setcsr((now & ~_MM_EXCEPT_INVALID) | (entry & _MM_EXCEPT_INVALID));
    return negatives;
}
} // namespace squareRoots
