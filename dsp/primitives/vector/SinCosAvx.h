// Sine and cosine of the AVX build, on blocks of eight lanes: where every |x| <= 10000 (a NaN counts
// as small and gives NaN) a reduction by multiples of pi in double and one polynomial; otherwise a
// reduction to a 256th of a turn exact for any magnitude, and single precision from a table.
// Included inside the AVX build's anonymous namespace after SinCosTables.h, SinCosElement.h and
// ScalarAccess.h.

constexpr bool sinCosChecksCountFirst = true;

// sin v for |v| <= pi/2 in double: v (1 + w P(w)), w = v^2; the product form keeps the sign of -0.
__m256d sinePolynomial(__m256d v)
{
    const __m256d w = _mm256_mul_pd(v, v);
    __m256d p =
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(2.605780638722852e-06), w), _mm256_set1_pd(-0.00019809602902257352));
    p = _mm256_add_pd(_mm256_mul_pd(p, w), _mm256_set1_pd(0.00833306624608569));
    p = _mm256_add_pd(_mm256_mul_pd(p, w), _mm256_set1_pd(-0.1666665955042783));
    return _mm256_mul_pd(v, _mm256_add_pd(_mm256_mul_pd(p, w), _mm256_set1_pd(1.0)));
}

// Four lanes of x = k pi + r (|r| <= about pi/2) in double: sin r, and cos r as the sine of
// r -/+ pi/2 with the sign that undoes the shift (taken from r's sign bit, so that -0 counts as
// negative on both sides).
void sinCosOfRemainder(__m128 x, __m128 kf, __m128& sine, __m128& cosine)
{
    const __m256d kd = _mm256_cvtps_pd(kf);
    const __m256d r =
        _mm256_sub_pd(_mm256_sub_pd(_mm256_cvtps_pd(x), _mm256_mul_pd(kd, _mm256_set1_pd(3.1415926535846666))),
                      _mm256_mul_pd(kd, _mm256_set1_pd(5.126688303189038e-12)));
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d rSign = _mm256_and_pd(r, signBit);
    // pi/2 in two parts, each taking r's sign: c is r - pi/2 for r >= +0 and r + pi/2 below.
    const __m256d c = _mm256_sub_pd(_mm256_sub_pd(r, _mm256_or_pd(_mm256_set1_pd(1.5707963267948966), rSign)),
                                    _mm256_or_pd(_mm256_set1_pd(6.123233995736766e-17), rSign));
    sine = _mm256_cvtpd_ps(sinePolynomial(r));
    cosine = _mm256_cvtpd_ps(_mm256_xor_pd(sinePolynomial(c), _mm256_xor_pd(rSign, signBit)));
}

__m256 floatBits(std::uint32_t pattern)
{
    return _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(pattern)));
}

// Four table rows into four registers of eight lanes: column k of the rows for lanes 0 .. 7.
void gatherRows(const std::uint32_t* index, int offset, __m256 columns[4])
{
    __m128 low[4], high[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        low[lane] = _mm_load_ps(sinCosTable256[(index[lane] + static_cast<std::uint32_t>(offset)) & 255]);
        high[lane] = _mm_load_ps(sinCosTable256[(index[lane + 4] + static_cast<std::uint32_t>(offset)) & 255]);
    }
    _MM_TRANSPOSE4_PS(low[0], low[1], low[2], low[3]);
    _MM_TRANSPOSE4_PS(high[0], high[1], high[2], high[3]);
    for (int k = 0; k < 4; ++k)
        columns[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(low[k]), high[k], 1);
}

// sin(a + r) from the row of a = {cos a - p, sin a, its rest, p} with cr = cos r - 1, sr = sin r - r:
// s (1 + cr) + C (r + sr), ordered so that the large terms add exactly (r p is exact) and their
// rounding errors e1, e2 are added back; r_lo enters through the derivative C - r s.
__m256 sineFromRow(const __m256 row[4], __m256 r, __m256 rLo, __m256 cr, __m256 sr)
{
    const __m256 c = row[0], sHi = row[1], sLo = row[2], p = row[3];
    const __m256 bigC = _mm256_add_ps(c, p);
    const __m256 rp = _mm256_mul_ps(r, p), cr0 = _mm256_mul_ps(c, r);
    const __m256 t = _mm256_add_ps(sHi, rp);
    const __m256 hi = _mm256_add_ps(cr0, t);
    const __m256 e1 = _mm256_add_ps(_mm256_sub_ps(sHi, t), rp);
    const __m256 e2 = _mm256_add_ps(_mm256_sub_ps(t, hi), cr0);
    const __m256 derivative = _mm256_add_ps(_mm256_mul_ps(rLo, _mm256_sub_ps(bigC, _mm256_mul_ps(r, sHi))), sLo);
    const __m256 small = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(cr, sHi), derivative), _mm256_mul_ps(sr, bigC));
    return _mm256_add_ps(hi, _mm256_add_ps(small, _mm256_add_ps(e2, e1)));
}

// Eight lanes of any magnitude in single precision: the exact fraction of a turn from the
// reciprocal-turn table, a table angle a = j/256 turn, the rest r (a float pair), and sin and cos
// of a + r. Infinite and NaN lanes go through sinCosElement. Returns 0 or 19.
int sinCosLargeBlock(__m256 x, float* sineOut, float* cosineOut)
{
    alignas(32) float lanes[8];
    alignas(32) std::int32_t f1[8], f2[8], f3[8];
    _mm256_store_ps(lanes, x);
    for (int lane = 0; lane < 8; ++lane)
    {
        std::uint32_t pattern;
        std::memcpy(&pattern, &lanes[lane], sizeof pattern);
        const std::uint32_t* turns = reciprocalTurnTable[(pattern >> 23) & 0xFF];
        const Unsigned128 reciprocal =
            (static_cast<Unsigned128>(turns[0]) << 64) | (static_cast<Unsigned128>(turns[1]) << 32) | turns[2];
        const std::uint64_t significand = (pattern & 0x7FFFFFu) | 0x800000u;
        // The fraction of a turn in 96 bits, cut into pieces that floats hold exactly.
        const Unsigned128 fraction = (significand * reciprocal) & ((static_cast<Unsigned128>(1) << 96) - 1);
        f1[lane] = static_cast<std::int32_t>(fraction >> 73);
        f2[lane] = static_cast<std::int32_t>((fraction >> 50) & 0x7FFFFF);
        f3[lane] = static_cast<std::int32_t>((fraction >> 32) & 0x3FFFF);
    }
    const __m256 sign = _mm256_and_ps(x, _mm256_set1_ps(-0.0f));
    const auto piece = [&](const std::int32_t* bits, float scale)
    {
        return _mm256_xor_ps(
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(bits))),
                          _mm256_set1_ps(scale)),
            sign);
    };
    const __m256 a = piece(f1, 0x1p-23f), xPart = piece(f2, 0x1p-46f), yPart = piece(f3, 0x1p-64f);

    const __m256 shifter = _mm256_set1_ps(49152.0f); // 1.5 * 2^15: spacing 1/256, the table's step
    const __m256 h = _mm256_add_ps(shifter, a);
    const __m256 r0 = _mm256_sub_ps(a, _mm256_sub_ps(h, shifter)); // exact
    const __m256 i = _mm256_add_ps(r0, xPart);
    const __m256 l = _mm256_add_ps(_mm256_add_ps(xPart, _mm256_sub_ps(r0, i)), yPart);

    // r = 2 pi (i + l): 2 pi in a 12-bit head and a tail, i in a 12-bit head j and the rest.
    const __m256 twoPiHi = floatBits(0x40C91000u), twoPiLo = floatBits(0xB795777Au), twoPi = floatBits(0x40C90FDBu);
    const __m256 head = _mm256_and_ps(i, floatBits(0xFFFFF000u));
    const __m256 rest = _mm256_sub_ps(i, head);
    const __m256 p1 = _mm256_mul_ps(twoPiHi, head); // exact
    const __m256 s = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(twoPiHi, rest), _mm256_mul_ps(twoPiLo, head)),
                                   _mm256_add_ps(_mm256_mul_ps(twoPi, l), _mm256_mul_ps(twoPiLo, rest)));
    const __m256 tiny = _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), x), floatBits(0x35800000u), _CMP_LE_OQ);
    const __m256 reduced = _mm256_add_ps(p1, s);
    const __m256 r = _mm256_blendv_ps(reduced, x, tiny); // up to 2^-20 the argument is its own rest
    const __m256 rLo = _mm256_andnot_ps(tiny, _mm256_add_ps(_mm256_sub_ps(p1, reduced), s));

    const __m256 z = _mm256_mul_ps(r, r);
    const __m256 cr = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(floatBits(0x3D2AAA7Cu), z), _mm256_set1_ps(-0.5f)), z);
    const __m256 sr = _mm256_mul_ps(
        _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(floatBits(0x3C08885Cu), z), floatBits(0xBE2AAAABu)), z), r);

    alignas(32) std::uint32_t index[8];
    _mm256_store_ps(reinterpret_cast<float*>(index), _mm256_andnot_ps(tiny, h)); // the low 8 bits of h are j
    __m256 sineRow[4], cosineRow[4];
    gatherRows(index, 0, sineRow);
    gatherRows(index, 64, cosineRow); // cos(a + r) = sin(a + 1/4 turn + r)
    const __m256 zero = _mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 sine = _mm256_blendv_ps(sineFromRow(sineRow, r, rLo, cr, sr), x, zero); // keeps -0
    const __m256 cosine = sineFromRow(cosineRow, r, rLo, cr, sr);
    _mm256_storeu_ps(sineOut, sine);
    _mm256_storeu_ps(cosineOut, cosine);

    int status = 0;
    for (int lane = 0; lane < 8; ++lane)
    {
        std::uint32_t pattern;
        std::memcpy(&pattern, &lanes[lane], sizeof pattern);
        if ((pattern & 0x7F800000u) == 0x7F800000u)
        {
            float sineOfLane, cosineOfLane;
            if (sinCosElement(lanes[lane], sineOfLane, cosineOfLane) != 0)
                status = sinCosInfiniteArgument;
            storeOne(sineOut + lane, sineOfLane);
            storeOne(cosineOut + lane, cosineOfLane);
        }
    }
    return status;
}

// Eight elements from in to the outputs (each eight floats, any alignment); returns 0 or 19.
int sinCosBlock(const float* in, float* sineOut, float* cosineOut)
{
    const __m256 x = _mm256_loadu_ps(in);
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
    if (_mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(10000.0f), _CMP_GT_OQ)) != 0)
        return sinCosLargeBlock(x, sineOut, cosineOut);
    const __m256 round = _mm256_set1_ps(12582912.0f); // 1.5 * 2^23: the sum's lowest bit is k's parity
    const __m256 t = _mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(0.318309873f)), round);
    const __m256 kf = _mm256_sub_ps(t, round);
    __m128 sLow, cLow, sHigh, cHigh;
    sinCosOfRemainder(_mm256_castps256_ps128(x), _mm256_castps256_ps128(kf), sLow, cLow);
    sinCosOfRemainder(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(kf, 1), sHigh, cHigh);

    // Odd k: sin(k pi + r) = -sin r, and the same for the cosine.
    const __m128i tLow = _mm_castps_si128(_mm256_castps256_ps128(t)),
                  tHigh = _mm_castps_si128(_mm256_extractf128_ps(t, 1));
    const __m128 flipLow = _mm_castsi128_ps(_mm_slli_epi32(tLow, 31)),
                 flipHigh = _mm_castsi128_ps(_mm_slli_epi32(tHigh, 31));
    _mm_storeu_ps(sineOut, _mm_xor_ps(sLow, flipLow));
    _mm_storeu_ps(sineOut + 4, _mm_xor_ps(sHigh, flipHigh));
    _mm_storeu_ps(cosineOut, _mm_xor_ps(cLow, flipLow));
    _mm_storeu_ps(cosineOut + 4, _mm_xor_ps(cHigh, flipHigh));
    return 0;
}
