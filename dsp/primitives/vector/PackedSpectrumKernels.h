// The complex multiply behind the packed-spectrum product, with SSE3's duplicates and add-subtract.
// Included inside a build's anonymous namespace after ComplexSpectrumKernels.h.

// dst[k] = src[k] * dst[k] over count (re, im) pairs: re = sRe * dRe - sIm * dIm and
// im = sIm * dRe + sRe * dIm, each product rounded on its own, in the vector and the scalar parts.
void complexMulKernel(const float* src, float* dst, std::size_t count)
{
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4)
        for (std::size_t half = 0; half < 8; half += 4)
        {
            const __m128 s = _mm_loadu_ps(src + 2 * k + half);
            const __m128 d = _mm_loadu_ps(dst + 2 * k + half);
            const __m128 swapped = _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1));
            const __m128 realTerms = _mm_mul_ps(_mm_moveldup_ps(s), d);
            const __m128 imaginaryTerms = _mm_mul_ps(_mm_movehdup_ps(s), swapped);
            _mm_storeu_ps(dst + 2 * k + half, _mm_addsub_ps(realTerms, imaginaryTerms));
        }
    for (; k < count; ++k)
    {
        const float sRe = loadOne(src + 2 * k), sIm = loadOne(src + 2 * k + 1);
        const float dRe = loadOne(dst + 2 * k), dIm = loadOne(dst + 2 * k + 1);
        storeOne(dst + 2 * k, sRe * dRe - sIm * dIm);
        storeOne(dst + 2 * k + 1, sRe * dIm + sIm * dRe);
    }
}

// n floats of a packed spectrum: DC (and, for even n, Nyquist) as reals, the rest as pairs.
void mulPackedSpectrumKernel(const float* src, float* dst, std::size_t n)
{
    storeOne(dst, loadOne(dst) * loadOne(src));
    std::size_t firstPair = 1;
    if (n % 2 == 0)
    {
        storeOne(dst + 1, loadOne(dst + 1) * loadOne(src + 1));
        firstPair = 2;
    }
    complexMulKernel(src + firstPair, dst + firstPair, (n - firstPair) / 2);
}
