// The real-spectrum post-processing (forward) and pre-processing (inverse), written once for every
// build with 128-bit operations: one scalar formula per bin, so every build gives the same bits.
// Included after RealFftTables.h.
//
// Bins pair as (k, M - k) for k = 1 .. M/2; a step takes four bins from each end. Lanes hold the
// bins in the tables' order (k+1, k, k+3, k+2), which is the back bins' natural order
// (M-k-1, M-k, M-k-3, M-k-2) read a pair at a time. All values of a step are read before any is
// written, so both operations work in place; elements 0 and 1 are never touched. M >= 8.

struct SpectrumStep
{
    __m128 frontRe, frontIm; // bins k+1, k, k+3, k+2
    __m128 backRe, backIm; // bins M-k-1, M-k, M-k-3, M-k-2
};

SpectrumStep loadStep(const float* front, const float* back)
{
    const __m128 f0 = _mm_loadu_ps(front); // bins k, k+1
    const __m128 f1 = _mm_loadu_ps(front + 4); // bins k+2, k+3
    const __m128 b0 = _mm_loadu_ps(back); // bins M-k-3, M-k-2
    const __m128 b1 = _mm_loadu_ps(back + 4); // bins M-k-1, M-k
    return {_mm_shuffle_ps(f0, f1, _MM_SHUFFLE(0, 2, 0, 2)), _mm_shuffle_ps(f0, f1, _MM_SHUFFLE(1, 3, 1, 3)),
            _mm_shuffle_ps(b1, b0, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(b1, b0, _MM_SHUFFLE(3, 1, 3, 1))};
}

void storeStep(float* front, float* back, __m128 frontRe, __m128 frontIm, __m128 backRe, __m128 backIm)
{
    const __m128 f01 = _mm_unpacklo_ps(frontRe, frontIm); // bins k+1, k
    const __m128 f23 = _mm_unpackhi_ps(frontRe, frontIm); // bins k+3, k+2
    _mm_storeu_ps(front, _mm_shuffle_ps(f01, f01, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(front + 4, _mm_shuffle_ps(f23, f23, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(back + 4, _mm_unpacklo_ps(backRe, backIm)); // bins M-k-1, M-k
    _mm_storeu_ps(back, _mm_unpackhi_ps(backRe, backIm)); // bins M-k-3, M-k-2
}

// The two values of four table entries, as vectors of first and of second values.
void loadEntries(const float* table, __m128& first, __m128& second)
{
    const __m128 a = _mm_load_ps(table);
    const __m128 b = _mm_load_ps(table + 4);
    if constexpr (B::blockedSpectrumTables)
    {
        first = a;
        second = b;
    }
    else
    {
        first = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        second = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
}

// Z (the complex transform of the samples read as M pairs) to the packed spectrum, bins 1 .. M-1:
// with A = Z[k], Z = Z[M-k], D = (A.re - Z.re, A.im + Z.im) and P = D (t1 - i t0),
// X[k] = (Z.re + P.re, P.im - Z.im) and X[M-k] = (A.re - P.re, P.im - A.im).
void postForward(float* buffer, std::size_t m, const float* table)
{
    for (std::size_t k = 1; k <= m / 2; k += 4, table += 8)
    {
        float* front = buffer + 2 * k;
        float* back = buffer + 2 * (m - k - 3);
        const SpectrumStep x = loadStep(front, back);
        __m128 t0;
        __m128 t1;
        loadEntries(table, t0, t1);
        const __m128 dRe = _mm_sub_ps(x.frontRe, x.backRe);
        const __m128 dIm = _mm_add_ps(x.frontIm, x.backIm);
        const __m128 pRe = _mm_add_ps(_mm_mul_ps(t1, dRe), _mm_mul_ps(t0, dIm));
        const __m128 pIm = _mm_sub_ps(_mm_mul_ps(t1, dIm), _mm_mul_ps(t0, dRe));
        storeStep(front, back, _mm_add_ps(x.backRe, pRe), _mm_sub_ps(pIm, x.backIm), _mm_sub_ps(x.frontRe, pRe),
                  _mm_sub_ps(pIm, x.frontIm));
    }
}

// The packed spectrum's bins 1 .. M-1 to twice the Z of the forward direction: with A = X[k],
// Z = X[M-k], S = (A.re + Z.re, A.im - Z.im), D = (A.re - Z.re, A.im + Z.im) and
// Q = (w1 D.re - w0 D.im, w1 D.im + w0 D.re), Z'[k] = S + Q and Z'[M-k] = (S.re - Q.re, Q.im - S.im);
// one step of four bins with their turns (w0, w1).
void preInverseStep(const float* src, float* dst, std::size_t m, std::size_t k, __m128 w0, __m128 w1)
{
    const SpectrumStep x = loadStep(src + 2 * k, src + 2 * (m - k - 3));
    const __m128 sRe = _mm_add_ps(x.frontRe, x.backRe);
    const __m128 sIm = _mm_sub_ps(x.frontIm, x.backIm);
    const __m128 dRe = _mm_sub_ps(x.frontRe, x.backRe);
    const __m128 dIm = _mm_add_ps(x.frontIm, x.backIm);
    const __m128 qRe = _mm_sub_ps(_mm_mul_ps(w1, dRe), _mm_mul_ps(w0, dIm));
    const __m128 qIm = _mm_add_ps(_mm_mul_ps(w1, dIm), _mm_mul_ps(w0, dRe));
    storeStep(dst + 2 * k, dst + 2 * (m - k - 3), _mm_add_ps(sRe, qRe), _mm_add_ps(sIm, qIm), _mm_sub_ps(sRe, qRe),
              _mm_sub_ps(qIm, sIm));
}

void preInverse(const float* src, float* dst, std::size_t m, const float* table)
{
    for (std::size_t k = 1; k <= m / 2; k += 4, table += 8)
    {
        __m128 w0;
        __m128 w1;
        loadEntries(table, w0, w1);
        preInverseStep(src, dst, m, k, w0, w1);
    }
}

// Two-level tables: bin 1024 j + r turns by coarse entry j times fine entry r, both (cos, -sin).
template <typename Step>
void forEachTwoLevelStep(std::size_t m, const float* table, Step step)
{
    const float* coarse = table + 2 * fftFineEntries;
    for (std::size_t run = 0; run < m / (2 * fftFineEntries); ++run)
    {
        const __m128 cRe = _mm_set1_ps(coarse[2 * run]);
        const __m128 cIm = _mm_set1_ps(coarse[2 * run + 1]);
        const float* fine = table;
        for (std::size_t r = 1; r <= fftFineEntries; r += 4, fine += 8)
        {
            __m128 fRe;
            __m128 fIm;
            loadEntries(fine, fRe, fIm);
            step(fftFineEntries * run + r, _mm_sub_ps(_mm_mul_ps(cRe, fRe), _mm_mul_ps(cIm, fIm)),
                 _mm_add_ps(_mm_mul_ps(cRe, fIm), _mm_mul_ps(cIm, fRe)));
        }
    }
}

// As postForward with W = e^(-i theta) from the two-level table: with a = A/2 and y = Z/2,
// S = (a.re + y.re, a.im - y.im), D = (a.re - y.re, a.im + y.im), P = -i W D,
// X[k] = S + P and X[M-k] = (S.re - P.re, P.im - S.im).
void postForwardTwoLevel(float* buffer, std::size_t m, const float* table)
{
    const __m128 half = _mm_set1_ps(0.5f);
    forEachTwoLevelStep(m, table, [&](std::size_t k, __m128 wRe, __m128 wIm) {
        float* front = buffer + 2 * k;
        float* back = buffer + 2 * (m - k - 3);
        const SpectrumStep x = loadStep(front, back);
        const __m128 aRe = _mm_mul_ps(half, x.frontRe);
        const __m128 aIm = _mm_mul_ps(half, x.frontIm);
        const __m128 yRe = _mm_mul_ps(half, x.backRe);
        const __m128 yIm = _mm_mul_ps(half, x.backIm);
        const __m128 sRe = _mm_add_ps(aRe, yRe);
        const __m128 sIm = _mm_sub_ps(aIm, yIm);
        const __m128 dRe = _mm_sub_ps(aRe, yRe);
        const __m128 dIm = _mm_add_ps(aIm, yIm);
        const __m128 pRe = _mm_add_ps(_mm_mul_ps(wIm, dRe), _mm_mul_ps(wRe, dIm));
        const __m128 pIm = _mm_sub_ps(_mm_mul_ps(wIm, dIm), _mm_mul_ps(wRe, dRe));
        storeStep(front, back, _mm_add_ps(sRe, pRe), _mm_add_ps(sIm, pIm), _mm_sub_ps(sRe, pRe), _mm_sub_ps(pIm, sIm));
    });
}

// As preInverse with (w0, w1) = W from the two-level table.
void preInverseTwoLevel(const float* src, float* dst, std::size_t m, const float* table)
{
    forEachTwoLevelStep(m, table, [&](std::size_t k, __m128 w0, __m128 w1) { preInverseStep(src, dst, m, k, w0, w1); });
}
