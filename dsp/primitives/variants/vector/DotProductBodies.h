// Dot products, for the build their list entries name. Included inside a build's anonymous namespace
// after VariantLanes.h. The 16-bit products are summed exactly in 64-bit lanes; the others add in
// the fixed order of their accumulators, one vector each: a real term goes to lane 0, a pair to
// lanes 0 and 1, a complex term to its (re, im) lanes.

// ---- loads that need no more than the element's own alignment ----

__m128i load128i(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

__m128i load64i(const void* p)
{
    return _mm_loadl_epi64(static_cast<const __m128i*>(p));
}

// A double in lane 0, +0 in lane 1; a double in both lanes.
__m128d oneDouble(const double* p)
{
    return _mm_loadl_pd(_mm_setzero_pd(), p);
}

__m128d bothLanes(const double* p)
{
    return _mm_movedup_pd(oneDouble(p));
}

// Two floats widened to doubles (exactly); one float in lane 0, +0 in lane 1; one in both lanes.
__m128d twoFloatsWidened(const float* p)
{
    return _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)));
}

__m128d oneFloatWidened(const float* p)
{
    return _mm_cvtps_pd(_mm_load_ss(p));
}

__m128d floatInBothLanes(const float* p)
{
    return _mm_movedup_pd(oneFloatWidened(p));
}

// Two 32-bit integers as doubles (exactly); one in lane 0; one in both lanes.
__m128d twoIntsWidened(const std::int32_t* p)
{
    return _mm_cvtepi32_pd(load64i(p));
}

__m128d oneIntWidened(const std::int32_t* p)
{
    return _mm_cvtepi32_pd(_mm_cvtsi32_si128(*p));
}

__m128d intInBothLanes(const std::int32_t* p)
{
    return _mm_movedup_pd(oneIntWidened(p));
}

// Two 16-bit integers as doubles (exactly); one in lane 0.
__m128d twoShortsWidened(const std::int16_t* p)
{
    std::int32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    const __m128i pair = _mm_cvtsi32_si128(bits);
    return _mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(pair, pair), 16));
}

// Element i read through memcpy: a 16-bit vector may lie at an odd address.
std::int64_t short64(const std::int16_t* p, std::int64_t i)
{
    std::int16_t x;
    std::memcpy(&x, p + i, sizeof x);
    return x;
}

__m128d oneShortWidened(const std::int16_t* p)
{
    return _mm_cvtsi32_sd(_mm_setzero_pd(), static_cast<std::int32_t>(short64(p, 0)));
}

double lane0(__m128d v)
{
    return _mm_cvtsd_f64(v);
}

double lane1(__m128d v)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

// S = (sum of the accumulators) lane by lane, then S0 + S1.
double lanesAdded(__m128d s)
{
    return lane0(s) + lane1(s);
}

// ---- exact 16-bit ----

// Pair sums of 16-bit products in 32-bit lanes, added into 64-bit lanes less 1 each: the one sum
// past the signed range, 2^31, becomes 2^31 - 1 and every other stays in range; `biased` counts
// the ones taken per 64-bit lane, for the correction at the end.
struct ExactSum64
{
    __m128i lanes = _mm_setzero_si128();
    std::int64_t biased = 0;

    void addPairSums(__m128i pairSums)
    {
        const __m128i lowered = _mm_sub_epi32(pairSums, _mm_set1_epi32(1));
        const __m128i sign = _mm_srai_epi32(lowered, 31);
        lanes =
            _mm_add_epi64(lanes, _mm_add_epi64(_mm_unpacklo_epi32(lowered, sign), _mm_unpackhi_epi32(lowered, sign)));
        biased += 2;
    }

    // Lane 0 and lane 1, each with its correction.
    std::int64_t lane(int which) const
    {
        const __m128i v = which == 0 ? lanes : _mm_unpackhi_epi64(lanes, lanes);
        return _mm_cvtsi128_si64(v) + biased;
    }
};

// Singles until a is 16-byte aligned (an odd a never is), blocks of 16 with aligned or unaligned
// loads of b, then singles.
void dotI16I16(const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result)
{
    ExactSum64 sum;
    std::int64_t singles = 0, i = 0;
    for (; i < count && addressValue(a + i) % 16 != 0; ++i)
        singles += short64(a, i) * short64(b, i);
    const auto blocks = [&](auto loadB)
    {
        for (; count - i >= 16; i += 16)
        {
            sum.addPairSums(_mm_madd_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(a + i)), loadB(b + i)));
            sum.addPairSums(
                _mm_madd_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(a + i + 8)), loadB(b + i + 8)));
        }
    };
    if (addressValue(b + i) % 16 == 0)
        blocks([](const std::int16_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); });
    else
        blocks([](const std::int16_t* p) { return load128i(p); });
    for (; i < count; ++i)
        singles += short64(a, i) * short64(b, i);
    *result = singles + sum.lane(0) + sum.lane(1);
}

// Blocks of 16 from the start, then one of 8 and one of 4 where that many remain, then up to three
// singles.
void dotI16I16NoHead(const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result)
{
    ExactSum64 sum;
    std::int64_t i = 0;
    if (addressValue(a) % 16 == 0 && addressValue(b) % 16 == 0)
        for (; count - i >= 16; i += 16)
        {
            const auto* pa = reinterpret_cast<const __m128i*>(a + i);
            const auto* pb = reinterpret_cast<const __m128i*>(b + i);
            sum.addPairSums(_mm_madd_epi16(_mm_load_si128(pa), _mm_load_si128(pb)));
            sum.addPairSums(_mm_madd_epi16(_mm_load_si128(pa + 1), _mm_load_si128(pb + 1)));
        }
    else
        for (; count - i >= 16; i += 16)
        {
            sum.addPairSums(_mm_madd_epi16(load128i(a + i), load128i(b + i)));
            sum.addPairSums(_mm_madd_epi16(load128i(a + i + 8), load128i(b + i + 8)));
        }
    if (count - i >= 8)
    {
        sum.addPairSums(_mm_madd_epi16(load128i(a + i), load128i(b + i)));
        i += 8;
    }
    if (count - i >= 4)
    {
        sum.addPairSums(_mm_madd_epi16(load64i(a + i), load64i(b + i)));
        i += 4;
    }
    std::int64_t singles = 0;
    for (; i < count; ++i)
        singles += short64(a, i) * short64(b, i);
    *result = singles + sum.lane(0) + sum.lane(1);
}

// Complex 16-bit values (re, im) of four elements reordered to (re0, re1, im0, im1, re2, re3, im2, im3).
__m128i partsByPairs16(__m128i v)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
}

// Real a by complex b, four elements a block: a as (a0, a1, a0, a1, a2, a3, a2, a3) against b's
// parts by pairs gives pair sums (re, im, re, im), which go to the 64-bit lanes (re, im).
void dotI16CI16(const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result)
{
    ExactSum64 sum;
    std::int64_t i = 0, re = 0, im = 0;
    for (; count - i >= 4; i += 4)
    {
        const __m128i x = load64i(a + i);
        sum.addPairSums(_mm_madd_epi16(_mm_unpacklo_epi32(x, x), partsByPairs16(load128i(b + 2 * i))));
    }
    for (; i < count; ++i)
    {
        re += short64(a, i) * short64(b, 2 * i);
        im += short64(a, i) * short64(b, 2 * i + 1);
    }
    result[0] = re + sum.lane(0);
    result[1] = im + sum.lane(1);
}

// Complex by complex, four elements a block: pair sums of ar br and ai bi go to one accumulator's
// lanes, of ar bi and ai br to another's. The real part Srr - Sii takes the same correction in both
// lanes, so it cancels.
void dotCI16CI16(const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result)
{
    ExactSum64 straight, crossed;
    std::int64_t i = 0, re = 0, im = 0;
    for (; count - i >= 4; i += 4)
    {
        const __m128i x = partsByPairs16(load128i(a + 2 * i));
        const __m128i y = partsByPairs16(load128i(b + 2 * i));
        straight.addPairSums(_mm_madd_epi16(x, y));
        crossed.addPairSums(_mm_madd_epi16(x, _mm_shuffle_epi32(y, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    for (; i < count; ++i)
    {
        const std::int64_t ar = short64(a, 2 * i), ai = short64(a, 2 * i + 1), br = short64(b, 2 * i),
                           bi = short64(b, 2 * i + 1);
        re += ar * br - ai * bi;
        im += ai * br + ar * bi;
    }
    result[0] = re + (straight.lane(0) - straight.lane(1));
    result[1] = im + (crossed.lane(0) + crossed.lane(1));
}

// ---- double accumulation of float products (exact) ----

// Blocks of six: elements 0, 1 to A, 2, 3 to B, 4, 5 to A; the rest one by one to lane 0 of B.
void dotF32F32toF64(const float* a, const float* b, std::int64_t count, double* result)
{
    __m128d A = _mm_setzero_pd(), B = A;
    const auto pair = [&](std::int64_t k) { return _mm_mul_pd(twoFloatsWidened(a + k), twoFloatsWidened(b + k)); };
    std::int64_t i = 0;
    for (; count - i >= 6; i += 6)
    {
        A = _mm_add_pd(A, pair(i));
        B = _mm_add_pd(B, pair(i + 2));
        A = _mm_add_pd(A, pair(i + 4));
    }
    for (; i < count; ++i)
        B = _mm_add_pd(B, _mm_mul_pd(oneFloatWidened(a + i), oneFloatWidened(b + i)));
    *result = lanesAdded(_mm_add_pd(A, B));
}

// Terms (a br, a bi). With bit 2 of a's address set, element 0 to A first; blocks of four, the
// first and third to A, the second and fourth to B; the rest to B; the result A + B.
void dotF32CF32toCF64(const float* a, const float* b, std::int64_t count, double* result)
{
    __m128d A = _mm_setzero_pd(), B = A;
    const auto term = [&](std::int64_t k) { return _mm_mul_pd(floatInBothLanes(a + k), twoFloatsWidened(b + 2 * k)); };
    std::int64_t i = 0;
    if ((addressValue(a) & 4u) != 0 && count >= 1)
        A = _mm_add_pd(A, term(i++));
    for (; count - i >= 4; i += 4)
    {
        A = _mm_add_pd(A, term(i));
        B = _mm_add_pd(B, term(i + 1));
        A = _mm_add_pd(A, term(i + 2));
        B = _mm_add_pd(B, term(i + 3));
    }
    for (; i < count; ++i)
        B = _mm_add_pd(B, term(i));
    _mm_storeu_pd(result, _mm_add_pd(A, B));
}

// Four running sums in element order, (Srr, Sri) and (Sir, Sii); the real part Srr - Sii, the
// imaginary part Sri + Sir. `element` gives (re, re) and (im, im) of a and (re, im) of b as doubles.
template <class Element>
void dotComplexRunning(std::int64_t count, double* result, Element element)
{
    __m128d fromReal = _mm_setzero_pd(), fromImaginary = fromReal;
    for (std::int64_t i = 0; i < count; ++i)
    {
        __m128d ar, ai, b;
        element(i, ar, ai, b);
        fromReal = _mm_add_pd(fromReal, _mm_mul_pd(ar, b));
        fromImaginary = _mm_add_pd(fromImaginary, _mm_mul_pd(ai, b));
    }
    result[0] = lane0(fromReal) - lane1(fromImaginary);
    result[1] = lane1(fromReal) + lane0(fromImaginary);
}

void dotComplexRunning(const float* a, const float* b, std::int64_t count, double* result)
{
    dotComplexRunning(count, result,
                      [&](std::int64_t i, __m128d& ar, __m128d& ai, __m128d& bi)
                      {
                          const __m128d x = twoFloatsWidened(a + 2 * i);
                          ar = _mm_unpacklo_pd(x, x);
                          ai = _mm_unpackhi_pd(x, x);
                          bi = twoFloatsWidened(b + 2 * i);
                      });
}

void dotComplexRunning(const double* a, const double* b, std::int64_t count, double* result)
{
    dotComplexRunning(count, result,
                      [&](std::int64_t i, __m128d& ar, __m128d& ai, __m128d& bi)
                      {
                          ar = bothLanes(a + 2 * i);
                          ai = bothLanes(a + 2 * i + 1);
                          bi = _mm_loadu_pd(b + 2 * i);
                      });
}

void dotComplexRunning(const std::int32_t* a, const std::int32_t* b, std::int64_t count, double* result)
{
    dotComplexRunning(count, result,
                      [&](std::int64_t i, __m128d& ar, __m128d& ai, __m128d& bi)
                      {
                          const __m128d x = twoIntsWidened(a + 2 * i);
                          ar = _mm_unpacklo_pd(x, x);
                          ai = _mm_unpackhi_pd(x, x);
                          bi = twoIntsWidened(b + 2 * i);
                      });
}

// ---- single-precision accumulation: an accumulator holds two complex slots (re0, im0, re1, im1) ----

// S = A + B, then slot 0 plus slot 1, real parts and imaginary parts apart.
void slotsAdded(__m128 s, float* result)
{
    const __m128 total = _mm_add_ps(s, _mm_movehl_ps(s, s));
    _mm_storel_pi(reinterpret_cast<__m64*>(result), total);
}

// Terms (a br, a bi) rounded to float. A pair of elements goes to slots 0 and 1 of one accumulator,
// the pairs of a block to A, B, A, B, A, B (twelve) or A, B, A (six); b at 16: twelves; b 8 past
// 16: element 0 to slot 0 of A, then twelves when a + 1 lies on a 4-byte boundary, else sixes; b
// elsewhere: sixes. Leftovers to slot 0 of A.
void dotF32CF32toCF32(const float* a, const float* b, std::int64_t count, float* result)
{
    __m128 A = _mm_setzero_ps(), B = A;
    const auto pair = [&](std::int64_t k)
    {
        const __m128 x = _mm_unpacklo_ps(_mm_load_ss(a + k), _mm_load_ss(a + k + 1)); // (a0, a1, 0, 0)
        return _mm_mul_ps(_mm_unpacklo_ps(x, x), _mm_loadu_ps(b + 2 * k));
    };
    const auto single = [&](std::int64_t k)
    {
        const __m128 x = _mm_load_ss(a + k);
        return _mm_mul_ps(_mm_unpacklo_ps(x, x),
                          _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(b + 2 * k)));
    };
    std::int64_t i = 0;
    bool twelve = addressValue(b) % 16 == 0;
    if (addressValue(b) % 16 == 8 && count >= 1)
    {
        A = _mm_add_ps(A, single(i++));
        twelve = addressValue(a + 1) % 4 == 0;
    }
    if (twelve)
        for (; count - i >= 12; i += 12)
        {
            A = _mm_add_ps(A, pair(i));
            B = _mm_add_ps(B, pair(i + 2));
            A = _mm_add_ps(A, pair(i + 4));
            B = _mm_add_ps(B, pair(i + 6));
            A = _mm_add_ps(A, pair(i + 8));
            B = _mm_add_ps(B, pair(i + 10));
        }
    else
        for (; count - i >= 6; i += 6)
        {
            A = _mm_add_ps(A, pair(i));
            B = _mm_add_ps(B, pair(i + 2));
            A = _mm_add_ps(A, pair(i + 4));
        }
    for (; i < count; ++i)
        A = _mm_add_ps(A, single(i));
    slotsAdded(_mm_add_ps(A, B), result);
}

// R and I of two complex slots; element i adds (ar br, ar bi) to R and (ai br, ai bi) to I in slot
// (i - h) mod 2, h = 1 when a head element is taken (neither vector 16-byte aligned, one of them 8
// past 16), the head itself in slot 0. When a is still off a 16-byte boundary after the head, the
// mixed products change places from then on: (ar br, ai br) to R and (ar bi, ai bi) to I. Per slot
// (R.re - I.im, R.im + I.re), then slot 0 plus slot 1.
void dotCF32CF32toCF32(const float* a, const float* b, std::int64_t count, float* result)
{
    __m128 R = _mm_setzero_ps(), I = R;
    const auto plain = [&](__m128 x, __m128 y)
    {
        R = _mm_add_ps(R, _mm_mul_ps(_mm_moveldup_ps(x), y));
        I = _mm_add_ps(I, _mm_mul_ps(_mm_movehdup_ps(x), y));
    };
    const auto exchanged = [&](__m128 x, __m128 y)
    {
        R = _mm_add_ps(R, _mm_mul_ps(x, _mm_moveldup_ps(y)));
        I = _mm_add_ps(I, _mm_mul_ps(x, _mm_movehdup_ps(y)));
    };
    // One element of a vector, +0 in slot 1.
    const auto single = [](const float* p)
    { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)); };
    const bool head = addressValue(a) % 16 != 0 && addressValue(b) % 16 != 0 &&
                      (addressValue(a) % 16 == 8 || addressValue(b) % 16 == 8);
    std::int64_t i = 0;
    if (head && count >= 1)
    {
        plain(single(a), single(b));
        i = 1;
    }
    const auto run = [&](auto add)
    {
        for (; count - i >= 2; i += 2)
            add(_mm_loadu_ps(a + 2 * i), _mm_loadu_ps(b + 2 * i));
        if (i < count)
            add(single(a + 2 * i), single(b + 2 * i));
    };
    if (head && addressValue(a + 2) % 16 != 0)
        run(exchanged);
    else
        run(plain);
    const __m128 imaginarySwapped = _mm_shuffle_ps(I, I, _MM_SHUFFLE(2, 3, 0, 1)); // (I.im, I.re) per slot
    const __m128 slots = _mm_addsub_ps(R, imaginarySwapped); // (R.re - I.im, R.im + I.re) per slot
    slotsAdded(slots, result);
}

// ---- doubles ----

// Blocks of eight pairs to A, B, C, D (or of six to A, B, C), then with eights the remaining pairs to
// A and a last single to lane 0 of A, with sixes every leftover to lane 0 of A.
template <bool alignedA, bool alignedB>
void pairsInBlocks(const double* a, const double* b, std::int64_t& i, std::int64_t count, std::int64_t block,
                   __m128d* acc)
{
    const auto pair = [&](std::int64_t k)
    {
        const __m128d x = alignedA ? _mm_load_pd(a + k) : _mm_loadu_pd(a + k);
        const __m128d y = alignedB ? _mm_load_pd(b + k) : _mm_loadu_pd(b + k);
        return _mm_mul_pd(x, y);
    };
    if (block == 8)
    {
        for (; count - i >= 8; i += 8)
        {
            acc[0] = _mm_add_pd(acc[0], pair(i));
            acc[1] = _mm_add_pd(acc[1], pair(i + 2));
            acc[2] = _mm_add_pd(acc[2], pair(i + 4));
            acc[3] = _mm_add_pd(acc[3], pair(i + 6));
        }
        for (; count - i >= 2; i += 2)
            acc[0] = _mm_add_pd(acc[0], pair(i));
    }
    else
        for (; count - i >= 6; i += 6)
        {
            acc[0] = _mm_add_pd(acc[0], pair(i));
            acc[1] = _mm_add_pd(acc[1], pair(i + 2));
            acc[2] = _mm_add_pd(acc[2], pair(i + 4));
        }
}

// Both at 16: blocks of eight; otherwise p is b, or a when only a is 8-byte aligned: p off an 8-byte
// boundary sends every element alone to lane 0 of A; p 8 past 16 takes element 0 first; then
// eights when the other vector is on a 16-byte boundary, else sixes.
void dotF64F64(const double* a, const double* b, std::int64_t count, double* result)
{
    __m128d acc[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    const auto single = [&](std::int64_t k)
    { acc[0] = _mm_add_pd(acc[0], _mm_mul_pd(oneDouble(a + k), oneDouble(b + k))); };
    std::int64_t i = 0;
    if (addressValue(a) % 16 == 0 && addressValue(b) % 16 == 0)
        pairsInBlocks<true, true>(a, b, i, count, 8, acc);
    else
    {
        const bool pickA = addressValue(b) % 8 != 0 && addressValue(a) % 8 == 0;
        const double* p = pickA ? a : b;
        const double* other = pickA ? b : a;
        if (addressValue(p) % 8 == 0)
        {
            if (addressValue(p) % 16 == 8 && count >= 1)
                single(i++);
            if (addressValue(other + i) % 16 == 0)
                pairsInBlocks<true, true>(a, b, i, count, 8, acc);
            else if (pickA)
                pairsInBlocks<true, false>(a, b, i, count, 6, acc);
            else
                pairsInBlocks<false, true>(a, b, i, count, 6, acc);
        }
    }
    for (; i < count; ++i)
        single(i);
    *result = lanesAdded(_mm_add_pd(_mm_add_pd(acc[0], acc[1]), _mm_add_pd(acc[2], acc[3])));
}

// Terms (a br, a bi): with b at a 16-byte boundary blocks of four to A, B, C, D; otherwise blocks
// of three to C, D, C; the rest to A; the result (A + B) + (C + D).
void dotF64CF64(const double* a, const double* b, std::int64_t count, double* result)
{
    __m128d acc[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
    const auto add = [&](int which, std::int64_t k)
    { acc[which] = _mm_add_pd(acc[which], _mm_mul_pd(bothLanes(a + k), _mm_loadu_pd(b + 2 * k))); };
    std::int64_t i = 0;
    if (addressValue(b) % 16 == 0)
        for (; count - i >= 4; i += 4)
        {
            add(0, i);
            add(1, i + 1);
            add(2, i + 2);
            add(3, i + 3);
        }
    else
        for (; count - i >= 3; i += 3)
        {
            add(2, i);
            add(3, i + 1);
            add(2, i + 2);
        }
    for (; i < count; ++i)
        add(0, i);
    _mm_storeu_pd(result, _mm_add_pd(_mm_add_pd(acc[0], acc[1]), _mm_add_pd(acc[2], acc[3])));
}

// ---- scaled 32-bit results ----

// sum factor: above 2^31 - 1 the cap, below -2^31 or NaN the lowest, otherwise to nearest even
// (the rounding mode is nearest for the call).
std::int32_t scaledSum(double sum, double factor)
{
    const double x = sum * factor;
    if (x > 2147483647.0)
        return 2147483647;
    if (!(x >= -2147483648.0))
        return INT32_MIN;
    return _mm_cvtsd_si32(_mm_set_sd(x));
}

// The caller's rounding control goes back on return; only a mode other than nearest is touched.
class NearestRounding
{
public:
    NearestRounding() : caller(_mm_getcsr())
    {
        if ((caller & _MM_ROUND_MASK) != _MM_ROUND_NEAREST)
            _mm_setcsr(caller & ~_MM_ROUND_MASK);
    }
    NearestRounding(const NearestRounding&) = delete;
    NearestRounding& operator=(const NearestRounding&) = delete;
    ~NearestRounding()
    {
        if ((caller & _MM_ROUND_MASK) != _MM_ROUND_NEAREST)
            _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | (caller & _MM_ROUND_MASK));
    }

private:
    unsigned caller;
};

// Blocks of six (pairs to A, B, A) while twelve or more remain, then one by one to lane 0 of A.
void dotI32I32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result,
                     const double* factor)
{
    const NearestRounding nearest;
    __m128d A = _mm_setzero_pd(), B = A;
    const auto pair = [&](std::int64_t k) { return _mm_mul_pd(twoIntsWidened(a + k), twoIntsWidened(b + k)); };
    std::int64_t i = 0;
    for (; count - i >= 12; i += 6)
    {
        A = _mm_add_pd(A, pair(i));
        B = _mm_add_pd(B, pair(i + 2));
        A = _mm_add_pd(A, pair(i + 4));
    }
    for (; i < count; ++i)
        A = _mm_add_pd(A, _mm_mul_pd(oneIntWidened(a + i), oneIntWidened(b + i)));
    *result = scaledSum(lanesAdded(_mm_add_pd(A, B)), *factor);
}

// Blocks of four (A, B, A, B) while eight or more remain, then the rest to A; the sum A + B.
void dotI32CI32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result,
                      const double* factor)
{
    const NearestRounding nearest;
    __m128d A = _mm_setzero_pd(), B = A;
    const auto term = [&](std::int64_t k) { return _mm_mul_pd(intInBothLanes(a + k), twoIntsWidened(b + 2 * k)); };
    std::int64_t i = 0;
    for (; count - i >= 8; i += 4)
    {
        A = _mm_add_pd(A, term(i));
        B = _mm_add_pd(B, term(i + 1));
        A = _mm_add_pd(A, term(i + 2));
        B = _mm_add_pd(B, term(i + 3));
    }
    for (; i < count; ++i)
        A = _mm_add_pd(A, term(i));
    const __m128d sum = _mm_add_pd(A, B);
    result[0] = scaledSum(lane0(sum), *factor);
    result[1] = scaledSum(lane1(sum), *factor);
}

void dotCI32CI32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result,
                       const double* factor)
{
    const NearestRounding nearest;
    double sums[2];
    dotComplexRunning(a, b, count, sums);
    result[0] = scaledSum(sums[0], *factor);
    result[1] = scaledSum(sums[1], *factor);
}

// Singles to lane 0 of A until a is 16-byte aligned (an odd address never gets there), then blocks
// of eight whose pairs go to A, B, A, B, then the rest to lane 0 of A.
void dotI16I32Scaled(const std::int16_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result,
                     const double* factor)
{
    const NearestRounding nearest;
    __m128d A = _mm_setzero_pd(), B = A;
    const auto single = [&](std::int64_t k)
    { A = _mm_add_pd(A, _mm_mul_pd(oneShortWidened(a + k), oneIntWidened(b + k))); };
    const auto pair = [&](std::int64_t k) { return _mm_mul_pd(twoShortsWidened(a + k), twoIntsWidened(b + k)); };
    std::int64_t i = 0;
    for (; i < count && addressValue(a + i) % 16 != 0; ++i)
        single(i);
    for (; count - i >= 8; i += 8)
    {
        A = _mm_add_pd(A, pair(i));
        B = _mm_add_pd(B, pair(i + 2));
        A = _mm_add_pd(A, pair(i + 4));
        B = _mm_add_pd(B, pair(i + 6));
    }
    for (; i < count; ++i)
        single(i);
    *result = scaledSum(lanesAdded(_mm_add_pd(A, B)), *factor);
}
