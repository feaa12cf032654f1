// Sample standard deviations, sqrt(max(n Q - S S, 0) / (n (n - 1))), S = sum of x, Q = sum of x^2,
// for the builds their list entries name. Included inside a build's anonymous namespace after
// FillExtremeLanes.h and SumBodies.h (the scale factor's power of two). Doubles sum in a fixed order, which fixes the
// rounding of S and Q; 16-bit sums are exact integers.

namespace fillExtreme
{
double squareRoot(double x)
{
    const __m128d v = _mm_set_sd(x);
    return _mm_cvtsd_f64(_mm_sqrt_sd(v, v));
}

// NaN (from infinite sums) as well as a negative difference give 0.
double deviationOf(double s, double q, double n)
{
    double v = q * n - s * s;
    v = v > 0 ? v : 0;
    return squareRoot(v / (n * (n - 1)));
}

template <bool aligned>
__m128d loadDoubles(const double* p)
{
    return aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
}

struct DoubleSums
{
    __m128d sa = _mm_setzero_pd(), sb = _mm_setzero_pd(), qa = _mm_setzero_pd(), qb = _mm_setzero_pd();
};

// Blocks of four pairs p0 .. p3 (sums: A, B, A, B; squares: p0 p0 + p1 p1 to A, p2 p2 + p3 p3 to
// B), then two pairs, one pair and one element.
template <bool aligned>
void addDoubles(DoubleSums& sums, const double* p, std::int32_t n)
{
    for (; n >= 8; n -= 8, p += 8)
    {
        const __m128d p0 = loadDoubles<aligned>(p), p1 = loadDoubles<aligned>(p + 2);
        const __m128d p2 = loadDoubles<aligned>(p + 4), p3 = loadDoubles<aligned>(p + 6);
        sums.sa = _mm_add_pd(sums.sa, p0);
        sums.sb = _mm_add_pd(sums.sb, p1);
        sums.sa = _mm_add_pd(sums.sa, p2);
        sums.sb = _mm_add_pd(sums.sb, p3);
        sums.qa = _mm_add_pd(sums.qa, _mm_add_pd(_mm_mul_pd(p0, p0), _mm_mul_pd(p1, p1)));
        sums.qb = _mm_add_pd(sums.qb, _mm_add_pd(_mm_mul_pd(p2, p2), _mm_mul_pd(p3, p3)));
    }
    if (n >= 4)
    {
        const __m128d p0 = loadDoubles<aligned>(p), p1 = loadDoubles<aligned>(p + 2);
        sums.sa = _mm_add_pd(sums.sa, p0);
        sums.sb = _mm_add_pd(sums.sb, p1);
        sums.qa = _mm_add_pd(sums.qa, _mm_mul_pd(p0, p0));
        sums.qb = _mm_add_pd(sums.qb, _mm_mul_pd(p1, p1));
        p += 4;
        n -= 4;
    }
    if (n >= 2)
    {
        const __m128d p0 = loadDoubles<aligned>(p);
        sums.sa = _mm_add_pd(sums.sa, p0);
        sums.qa = _mm_add_pd(sums.qa, _mm_mul_pd(p0, p0));
        p += 2;
        n -= 2;
    }
    if (n >= 1)
    {
        const __m128d e = loadLowDouble(p);
        sums.sa = _mm_add_sd(sums.sa, e);
        sums.qa = _mm_add_sd(sums.qa, _mm_mul_sd(e, e));
    }
}

void standardDeviationF64(const double* src, std::int32_t n, double* out)
{
    DoubleSums sums;
    const double* p = src;
    std::int32_t left = n;
    if (left > 0 && (reinterpret_cast<std::uintptr_t>(src) & 8) != 0)
    {
        const __m128d e = loadLowDouble(p);
        sums.sa = _mm_add_sd(sums.sa, e);
        sums.qa = _mm_add_sd(sums.qa, _mm_mul_sd(e, e));
        ++p;
        --left;
    }
    if (alignedTo<16>(p))
        addDoubles<true>(sums, p, left);
    else
        addDoubles<false>(sums, p, left);
    const __m128d q2 = _mm_add_pd(sums.qa, sums.qb), s2 = _mm_add_pd(sums.sa, sums.sb);
    const double q = _mm_cvtsd_f64(q2) + _mm_cvtsd_f64(_mm_unpackhi_pd(q2, q2));
    const double s = _mm_cvtsd_f64(s2) + _mm_cvtsd_f64(_mm_unpackhi_pd(s2, s2));
    *out = deviationOf(s, q, static_cast<double>(n));
}

// Neighbours added by pmaddwd with ones into four 32-bit lanes; their squares added the same way
// (at most 2^31 each, so read as unsigned) and widened into two 64-bit lanes.
struct ShortSums
{
    __m128i pairSums = _mm_setzero_si128();
    __m128i squares = _mm_setzero_si128();

    void add(__m128i v)
    {
        pairSums = _mm_add_epi32(pairSums, _mm_madd_epi16(v, _mm_set1_epi16(1)));
        const __m128i pairSquares = _mm_madd_epi16(v, v);
        const __m128i zero = _mm_setzero_si128();
        squares = _mm_add_epi64(
            squares, _mm_add_epi64(_mm_unpacklo_epi32(pairSquares, zero), _mm_unpackhi_epi32(pairSquares, zero)));
    }

    // The lanes' total, after which they start again from 0.
    std::int64_t takeSum()
    {
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), pairSums);
        pairSums = _mm_setzero_si128();
        return std::int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    }

    std::int64_t squareTotal() const
    {
        alignas(16) std::int64_t lanes[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), squares);
        return lanes[0] + lanes[1];
    }
};

void standardDeviationI16(const std::int16_t* src, std::int32_t n, std::int32_t* out, std::int32_t sf)
{
    std::int64_t s = 0, q = 0;
    const std::int16_t* p = src;
    std::int32_t left = n;
    const auto addOne = [&]
    {
        const std::int32_t x = readOne(p++);
        s += x;
        q += x * x;
        --left;
    };
    // Address bits 1 to 3 only: an odd address stops one byte past a 16-byte boundary.
    while (left > 0 && (reinterpret_cast<std::uintptr_t>(p) & 0xE) != 0)
        addOne();
    ShortSums sums;
    const auto load = [](const std::int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // Four lanes of 32 bits cannot overflow within 65536 elements; beyond, they are emptied every
    // 65536 elements.
    for (; left >= 65536; left -= 65536)
    {
        for (const std::int16_t* end = p + 65536; p != end; p += 16)
        {
            sums.add(load(p));
            sums.add(load(p + 8));
        }
        s += sums.takeSum();
    }
    for (; left >= 16; left -= 16, p += 16)
    {
        sums.add(load(p));
        sums.add(load(p + 8));
    }
    if (left >= 8)
    {
        sums.add(load(p));
        p += 8;
        left -= 8;
    }
    if (left >= 4)
    {
        sums.add(loadLow8(p));
        p += 4;
        left -= 4;
    }
    if (left >= 2)
    {
        sums.add(loadLow4(p));
        p += 2;
        left -= 2;
    }
    if (left >= 1)
        addOne();
    s += sums.takeSum();
    q += sums.squareTotal();
    // 2^-sf is +0 from sf = 1023 on and +inf from sf = -1024 down.
    const double scaled = deviationOf(static_cast<double>(s), static_cast<double>(q), static_cast<double>(n)) *
                          _mm_cvtsd_f64(scaleFactorPower(sf));
    // Also a NaN (0 times infinity) becomes the cap; the conversion rounds in the caller's mode.
    const double capped = scaled <= 2147483647.0 ? scaled : 2147483647.0;
    *out = _mm_cvtsd_si32(_mm_set_sd(capped));
}
} // namespace fillExtreme
