// The AVX build's own first passes: pass 2 widening pass 1's groups of four to groups of eight,
// and passes 1 and 2 in one sweep. Included by the unit body (RealFftUnit.h) right after
// RealFftPasses.h, inside the build's anonymous namespace; defines BuildSettings::widenPass.

// Pass 2 (radix 4, blocks of 4 to blocks of 16) turns pass 1's groups of four into groups of
// eight consecutive values. A run of pass 2 takes four blocks: those of butterflies j0 + u and
// j0 + u + n/8 of one step of pass 1 (exponents 0 and 2) and those of j1 + u and j1 + u + n/8 of
// the next step (exponents 1 and 3). Pass 1 computes them with the blocks of exponents 0 and 1 in
// one vector and those of 2 and 3 in another, so the butterfly's sums and differences need no
// regrouping; only its outputs are regrouped, 0, 1 and 2, 3 into the two new groups. Every run
// turns by the same twiddles.
struct WidenTwiddles
{
    __m256 c01, t01, c23, t23;
};

WidenTwiddles widenTwiddles(const float* twiddles)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 zero = _mm256_setzero_ps();
    // Twiddles of exponents q = 1, 2, 3 for k = 0 .. 3: cosines at 8 (q - 1), negated sines 4 later.
    return {_mm256_insertf128_ps(one, _mm_load_ps(twiddles), 1),
            _mm256_insertf128_ps(zero, _mm_load_ps(twiddles + 4), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(twiddles + 8)), _mm_load_ps(twiddles + 16), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(twiddles + 12)), _mm_load_ps(twiddles + 20), 1)};
}

// One run: its blocks [exponent 0 | exponent 1] and [exponent 2 | exponent 3] as pass 1 left them,
// its result stored at p.
template <int S>
void widenRun(float* p, Cx<Lanes> low, Cx<Lanes> high, const WidenTwiddles& w)
{
    const Cx<Lanes> g01 = twiddle<S>(low, w.c01, w.t01);
    const Cx<Lanes> g23 = twiddle<S>(high, w.c23, w.t23);
    const Cx<Lanes> s = add(g01, g23); // [b0 + b2 | b1 + b3]
    const Cx<Lanes> d = sub(g01, g23); // [b0 - b2 | b1 - b3]
    const Cx<Lanes> a = {_mm256_permute2f128_ps(s.re, d.re, 0x20), _mm256_permute2f128_ps(s.im, d.im, 0x20)};
    const Cx<Lanes> b = {_mm256_permute2f128_ps(s.re, d.re, 0x31), _mm256_permute2f128_ps(s.im, d.im, 0x31)};
    // The high half (b1 - b3) turned by S i.
    Cx<Lanes> turned;
    if constexpr (S < 0)
        turned = {_mm256_blend_ps(b.re, b.im, 0xF0), _mm256_blend_ps(b.im, Lanes::negate(b.re), 0xF0)};
    else
        turned = {_mm256_blend_ps(b.re, Lanes::negate(b.im), 0xF0), _mm256_blend_ps(b.im, b.re, 0xF0)};
    storeGroup(p, add(a, turned));
    storeGroup(p + 16, sub(a, turned));
}

// The blocks at positions 0, 2 (exponents 0, 1) and 1, 3 (exponents 2, 3) of each run of four
// blocks of 4, as the widening run takes them.
template <int S>
void BuildSettings::widenPass(float* area, std::size_t n, const float* twiddles)
{
    const WidenTwiddles w = widenTwiddles(twiddles);
    for (std::size_t run = 0; run < n; run += 16)
    {
        float* p = area + 2 * run;
        const Cx<Lanes> low = {
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(p)), _mm_load_ps(p + 16), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(p + 4)), _mm_load_ps(p + 20), 1)};
        const Cx<Lanes> high = {
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(p + 8)), _mm_load_ps(p + 24), 1),
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(p + 12)), _mm_load_ps(p + 28), 1)};
        widenRun<S>(p, low, high, w);
    }
}

// Pass 1's butterflies for j .. j + 3 in the low halves and j + partner/2 .. in the high halves
// (partner in floats), left in groups of four as pass 1 stores them. Unlike the shared version,
// the butterflies run on the interleaved values as loaded: the turn by S i is a swap within each
// pair, and one transpose per group of outputs both splits the parts and gathers each butterfly's
// outputs, fewer shuffles in all.
template <int S, bool Windowed>
[[gnu::always_inline]] inline void pairedFirstPass(const float* src, const float* window, std::size_t n, std::size_t j,
                                                   std::ptrdiff_t partner, Cx<Lanes>* y)
{
    const std::size_t quarter = n / 4;
    __m256 a[4][2]; // per input p: values 0, 1 and 2, 3 (with their high-half partners), interleaved
    for (std::size_t p = 0; p < 4; ++p)
    {
        const std::size_t at = 2 * (j + p * quarter);
        Lanes::loadComplexFloats(src + at, partner, a[p][0], a[p][1]);
        if constexpr (Windowed)
        {
            __m256 window0;
            __m256 window1;
            Lanes::loadComplexFloats(window + at, partner, window0, window1);
            a[p][0] = Lanes::mul(a[p][0], window0);
            a[p][1] = Lanes::mul(a[p][1], window1);
        }
    }
    for (std::size_t h = 0; h < 2; ++h)
    {
        const __m256 t = Lanes::add(a[0][h], a[2][h]);
        const __m256 u = Lanes::sub(a[0][h], a[2][h]);
        const __m256 v = Lanes::add(a[1][h], a[3][h]);
        const __m256 d = Lanes::sub(a[1][h], a[3][h]);
        const __m256 out0 = Lanes::add(t, v);
        const __m256 out2 = Lanes::sub(t, v);
        const __m256 swapped = _mm256_permute_ps(d, _MM_SHUFFLE(2, 3, 0, 1)); // (d.im, d.re) per pair
        const __m256 plus = Lanes::add(u, swapped);                           // (u.re + d.im, u.im + d.re)
        const __m256 minus = Lanes::sub(u, swapped);                          // (u.re - d.im, u.im - d.re)
        const __m256 out1 = S < 0 ? _mm256_blend_ps(plus, minus, 0xAA) : _mm256_blend_ps(minus, plus, 0xAA);
        const __m256 out3 = S < 0 ? _mm256_blend_ps(minus, plus, 0xAA) : _mm256_blend_ps(plus, minus, 0xAA);
        const __m256 low01 = _mm256_unpacklo_ps(out0, out1); // first butterfly: re 0, re 1, im 0, im 1
        const __m256 low23 = _mm256_unpacklo_ps(out2, out3);
        const __m256 high01 = _mm256_unpackhi_ps(out0, out1); // second butterfly
        const __m256 high23 = _mm256_unpackhi_ps(out2, out3);
        y[2 * h] = {_mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(1, 0, 1, 0)),
                    _mm256_shuffle_ps(low01, low23, _MM_SHUFFLE(3, 2, 3, 2))};
        y[2 * h + 1] = {_mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(1, 0, 1, 0)),
                        _mm256_shuffle_ps(high01, high23, _MM_SHUFFLE(3, 2, 3, 2))};
    }
}

// Passes 1 and 2 in one sweep: two consecutive steps of pass 1 (entries 8t and 8t + 8 of the
// bit-reversal table, t even) make, for each output u, the four blocks of one run of pass 2,
// which is finished before it is stored. Saves pass 2 its trip through memory.
template <int S, bool Windowed>
[[gnu::always_inline]] inline void firstTwoPassesStep(const float* src, const float* window, float* area, std::size_t n,
                                                      const std::int32_t* bitReverse, const WidenTwiddles& w,
                                                      std::size_t t)
{
    const std::size_t j0 = 2 * static_cast<std::size_t>(bitReverse[8 * t]);
    const std::size_t j1 = 2 * static_cast<std::size_t>(bitReverse[8 * t + 8]);
    const auto nextStep = 2 * (static_cast<std::ptrdiff_t>(j1) - static_cast<std::ptrdiff_t>(j0));
    Cx<Lanes> low[4];
    Cx<Lanes> high[4];
    pairedFirstPass<S, Windowed>(src, window, n, j0, nextStep, low);
    pairedFirstPass<S, Windowed>(src, window, n, j0 + n / 8, nextStep, high);
    for (std::size_t u = 0; u < 4; ++u)
        widenRun<S>(area + firstPassPlace(bitReverse, j0, u), low[u], high[u], w);
}

// A step reads 32 bytes, half a cache line, at each of its places in the source (and window); the
// step n/64 later reads the other halves (its j0 is 4 more). Taking the two together reads every
// line once instead of twice half a sweep apart, when it may have left the L1 cache.
static_assert(BuildSettings::complexLimit + 1 >= 8, "n / 64 steps of pass 1 form pairs: n >= 128 complex values");
template <int S, bool Windowed>
void firstTwoPasses(const float* src, const float* window, float* area, std::size_t n, const std::int32_t* bitReverse,
                    const float* twiddles)
{
    const WidenTwiddles w = widenTwiddles(twiddles);
    for (std::size_t t = 0; t < n / 64; t += 2)
    {
        firstTwoPassesStep<S, Windowed>(src, window, area, n, bitReverse, w, t);
        firstTwoPassesStep<S, Windowed>(src, window, area, n, bitReverse, w, t + n / 64);
    }
}
