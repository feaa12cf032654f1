// Integer square roots of 32- and 64-bit inputs with a scale factor, 16-bit results, written once
// for the builds their list entries name; SSE2 operations only. Included inside a build's anonymous
// namespace after IntegerSqrt16Bodies.h, whose rounding rule and sf <= 0 path they share.

namespace squareRoots
{
// x + (r & 1) > (2r + 1)^2 4^(sf - 1), lane by lane, in doubles: every term is an integer below
// 2^53, so the comparison is exact. x >= 0, r <= 32767, 1 <= sf <= 16.
__m128i beyondHalfWayWide(__m128i x, __m128i r, std::int32_t sf)
{
    const __m128d quarterScale = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<std::int64_t>(1021 + 2 * sf) << 52));
    const __m128i odd = _mm_and_si128(r, _mm_set1_epi32(1));
    const __m128i base = _mm_add_epi32(_mm_add_epi32(r, r), _mm_set1_epi32(1));
    const auto half = [&](__m128i xs, __m128i odds, __m128i bases)
    {
        const __m128d b = _mm_cvtepi32_pd(bases);
        const __m128d lhs = _mm_add_pd(_mm_cvtepi32_pd(xs), _mm_cvtepi32_pd(odds)); // x + 1 may pass 2^31 - 1
        return _mm_castpd_ps(_mm_cmpgt_pd(lhs, _mm_mul_pd(_mm_mul_pd(b, b), quarterScale)));
    };
    const auto upper = [](__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)); };
    const __m128 lo = half(x, odd, base);
    const __m128 hi = half(upper(x), upper(odd), upper(base));
    return _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
}

// floor(sqrt(x >> 2 sf)) from the refined estimate, at most 32767: floor(sqrt(x) 2^-sf) or one off.
__m128i shiftedRootCandidate(__m128i shifted)
{
    return atMostInt(_mm_cvttps_epi32(refinedRoot(estimateOperand(_mm_cvtepi32_ps(shifted)), _mm_set1_ps(-0.5f))),
                     32767);
}

// Four non-negative 32-bit inputs; results up to 32767, or 32768 where the pack saturates anyway.
__m128i scaledRoots32(__m128i x, const RootPlan& p)
{
    switch (p.scaling)
    {
    case RootScaling::vanish:
        return _mm_setzero_si128();
    case RootScaling::saturate:
        return _mm_and_si128(_mm_cmpgt_epi32(x, _mm_setzero_si128()), _mm_set1_epi32(p.cap));
    case RootScaling::down:
    {
        const __m128i r = shiftedRootCandidate(_mm_srl_epi32(x, _mm_cvtsi32_si128(2 * p.sf)));
        return _mm_sub_epi32(r, beyondHalfWayWide(x, r, p.sf));
    }
    case RootScaling::up:
        break;
    }
    return roundedRootsUp(x, p);
}

// Runs `block(src, dst, count)` on a head up to dst's 16-byte boundary, blocks of eight and a rest.
template <class T, class Block>
void inBlocksOfEight(const T* src, std::int16_t* dst, std::int32_t n, Block block)
{
    const std::uintptr_t misalignment = reinterpret_cast<std::uintptr_t>(dst) & 15;
    std::int32_t i =
        misalignment == 0 || misalignment % 2 != 0 ? 0 : static_cast<std::int32_t>((16 - misalignment) / 2);
    i = i < n ? i : n;
    if (i > 0)
        block(src, dst, i);
    for (; i + 8 <= n; i += 8)
        block(src + i, dst + i, 8);
    if (i < n)
        block(src + i, dst + i, n - i);
}

// The mask holds the sign bits of the ORed inputs.
std::int32_t sqrtI32toI16Scaled(const std::int32_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    const RootPlan p = rootPlan(sf, 32767, 0x7FFFFFFF, 16);
    __m128i negatives = _mm_setzero_si128();
    inBlocksOfEight(src, dst, n,
                    [&](const std::int32_t* from, std::int16_t* to, std::int32_t count)
                    {
                        __m128i lo, hi;
                        if (count == 8)
                        {
                            lo = loadBytes(from);
                            hi = loadBytes(from + 4);
                        }
                        else
                        {
                            alignas(16) std::int32_t lanes[8] = {};
                            copyElements(lanes, from, count);
                            lo = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
                            hi = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 4));
                        }
                        negatives = _mm_or_si128(negatives, _mm_or_si128(lo, hi));
                        lo = _mm_andnot_si128(_mm_srai_epi32(lo, 31), lo);
                        hi = _mm_andnot_si128(_mm_srai_epi32(hi, 31), hi);
                        const __m128i w = _mm_packs_epi32(scaledRoots32(lo, p), scaledRoots32(hi, p));
                        if (count == 8)
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), w);
                        else
                        {
                            alignas(16) std::int16_t out[8];
                            _mm_store_si128(reinterpret_cast<__m128i*>(out), w);
                            copyElements(to, out, count);
                        }
                    });
    return _mm_movemask_ps(_mm_castsi128_ps(negatives));
}

// 64-bit inputs: negatives count as 0. For sf <= 0 an input limited to 2^31 - 1 gives the same
// (saturated) result as itself. For sf >= 1 the candidate is the root of x >> 2 sf, and the test
// against (r + 1/2)^2 4^sf is made exactly in 64 bits on the unshifted input.
std::int32_t sqrtI64toI16Scaled(const std::int64_t* src, std::int16_t* dst, std::int32_t n, std::int32_t sf)
{
    const RootPlan p = rootPlan(sf, 32767, 0x7FFFFFFF, 32);
    bool negative = false;
    inBlocksOfEight(src, dst, n,
                    [&](const std::int64_t* from, std::int16_t* to, std::int32_t count)
                    {
                        alignas(16) std::int32_t lanes[8] = {};
                        std::uint64_t magnitude[8] = {};
                        for (std::int32_t k = 0; k < count; ++k)
                        {
                            negative = negative || from[k] < 0;
                            magnitude[k] = from[k] < 0 ? 0 : static_cast<std::uint64_t>(from[k]);
                            const std::uint64_t operand = p.scaling != RootScaling::down ? magnitude[k]
                                                          : sf < 32                      ? magnitude[k] >> (2 * sf)
                                                                                         : 0;
                            lanes[k] = static_cast<std::int32_t>(operand < 0x7FFFFFFFu ? operand : 0x7FFFFFFFu);
                        }
                        const __m128i lo = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
                        const __m128i hi = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 4));
                        alignas(16) std::int16_t out[8];
                        if (p.scaling == RootScaling::down)
                        {
                            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), shiftedRootCandidate(lo));
                            _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), shiftedRootCandidate(hi));
                            for (std::int32_t k = 0; k < count; ++k)
                            {
                                const auto r = static_cast<std::uint64_t>(lanes[k]);
                                const std::uint64_t base = (2 * r + 1) * (2 * r + 1);
                                const int shift = 2 * sf - 2;
                                // An edge beyond 64 bits lies above every input.
                                const bool up =
                                    base <= (~std::uint64_t{0} >> shift) && magnitude[k] + (r & 1) > base << shift;
                                const std::uint64_t rounded = up ? r + 1 : r;
                                out[k] = static_cast<std::int16_t>(rounded < 32767 ? rounded : 32767);
                            }
                        }
                        else
                            _mm_store_si128(reinterpret_cast<__m128i*>(out),
                                            _mm_packs_epi32(scaledRoots32(lo, p), scaledRoots32(hi, p)));
                        copyElements(to, out, count);
                    });
    return negative ? 1 : 0;
}
} // namespace squareRoots
