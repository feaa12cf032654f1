// Natural logarithms of doubles, written once for the builds their list entries name; SSE2 operations
// only. Included inside a build's anonymous namespace after VariantLanes.h.
//
// Two elements per step: x = 2^E m with m in [1, 2), m times a tabulated c_j close to 1/m leaves
// r = m c_j - 1 below about 2^-7, and ln x = E ln2 - ln c_j + ln(1 + r) with a degree-7 polynomial
// for the last term. Negatives, zeros, infinities and NaNs are settled on the upper word before any
// arithmetic: such an element is evaluated as 1.0 and its result overwritten afterwards.

#include "dsp/primitives/variants/vector/LnStatus.h"

// c_j is 64 / (64 + j) on a grid of 2^-12, so that c_j has at most 12 significant bits and both
// m_hi c_j and m_lo c_j stay exact; hi and lo together carry -ln c_j. c is stored twice, which
// keeps every entry 32 bytes long and (hi, lo) one aligned load.
struct alignas(16) LnF64Reduction
{
    double c;
    double cAgain;
    double hi;
    double lo;
};

constexpr double lnF64LogParts[65][2] = {
    {0.0, 0.0},
    {0x1.fbea8b13c0017p-7, 0x1.ec927b17e4e08p-50},
    {0x1.f7a9b16780006p-6, 0x1.42ad9271be7ddp-45},
    {0x1.766d923c20003p-5, 0x1.ff0a82f1c24bfp-46},
    {0x1.f0c30c1113ffep-5, 0x1.1a88653ba4142p-44},
    {0x1.345179b63c000p-4, 0x1.d4203d36150e3p-44},
    {0x1.6ef528c055ffep-4, 0x1.4573a51306a3cp-45},
    {0x1.a956d3ecac002p-4, 0x1.e63794c02c4a9p-44},
    {0x1.e2507702ae01dp-4, 0x1.03b433fd6eedfp-44},
    {0x1.0d79e7cd48004p-3, 0x1.cb42284784a08p-44},
    {0x1.299d30c606008p-3, 0x1.d4d0079dc08c8p-44},
    {0x1.44f8b726f800dp-3, 0x1.df6a4432b9bb4p-44},
    {0x1.601b076e79ff7p-3, 0x1.152d7d4dfc8e3p-44},
    {0x1.7b00916515005p-3, 0x1.46280d3e606abp-46},
    {0x1.9509aa0043feep-3, 0x1.f1e675b4d35a1p-44},
    {0x1.af6895610d003p-3, 0x1.75bebba042b63p-44},
    {0x1.c8df7cb9a7ff8p-3, 0x1.eee42f58e1e69p-44},
    {0x1.e2a877a6b200dp-3, 0x1.823817787081ap-44},
    {0x1.fb7d86eee2ffcp-3, 0x1.71fcf1923fb42p-44},
    {0x1.0a504e97bb004p-2, 0x1.03094e6690c47p-44},
    {0x1.1661caecb9808p-2, 0x1.d1c000c076a83p-45},
    {0x1.22981fbef7808p-2, 0x1.7af7a7da9fc8fp-46},
    {0x1.2e9e2bce12001p-2, 0x1.4300c128d1dbbp-45},
    {0x1.3a71c56bb47f7p-2, 0x1.8c46fb5a88469p-47},
    {0x1.4610bc29c5803p-2, 0x1.85f4d833bcdc3p-44},
    {0x1.51d1d93104008p-2, 0x1.5b0faa20d9c8ep-44},
    {0x1.5d01dc49ff004p-2, 0x1.740ab8cfa5ecbp-45},
    {0x1.68518244cf804p-2, 0x1.8722ff88bf113p-45},
    {0x1.73c1800dc07f8p-2, 0x1.320dbf75476c3p-44},
    {0x1.7e9883fa49807p-2, 0x1.faff96743f2a3p-44},
    {0x1.898d38a893001p-2, 0x1.1f666071e2f58p-44},
    {0x1.94a0428036008p-2, 0x1.0e7bcb08c6b46p-44},
    {0x1.9f123f4bf6806p-2, 0x1.6892015f2401bp-44},
    {0x1.a99fcabdb7ffcp-2, 0x1.1e89c5f87a30ep-46},
    {0x1.b44977c148803p-2, 0x1.c6a343fb526ddp-44},
    {0x1.beacd9e271803p-2, 0x1.68a6edb879b52p-45},
    {0x1.c92b7d6bb07fbp-2, 0x1.0fe9fff876cb8p-46},
    {0x1.d360e90c38000p-2, 0x1.42cdb58440fd9p-44},
    {0x1.dd4aa04e1bffbp-2, 0x1.2d8512df01afcp-44},
    {0x1.e74d262788804p-2, 0x1.eb945ed9457bfp-48},
    {0x1.f100f6c2eb005p-2, 0x1.cce779d37f3dfp-45},
    {0x1.facc89c9a9805p-2, 0x1.63e0d100ec773p-46},
    {0x1.02582a5c9cffep-1, 0x1.22c6c4e98e18ep-45},
    {0x1.0720e5c40dc03p-1, 0x1.8e27400b03fc2p-44},
    {0x1.0bf52e7353805p-1, 0x1.9b5899cd387c4p-46},
    {0x1.109eb9e2e4bfcp-1, 0x1.2da67293e0bf4p-46},
    {0x1.15533d3b8d3fcp-1, 0x1.d981ca8b0d3e1p-44},
    {0x1.19db6ba0ba3fcp-1, 0x1.b675885a4a266p-45},
    {0x1.1e6df676ff804p-1, 0x1.a58ba81b983aap-46},
    {0x1.230b0d8bebbfep-1, 0x1.2fc066e48666cp-46},
    {0x1.2779e1ec93bfdp-1, 0x1.6523373359b78p-44},
    {0x1.2bf29f9841c03p-1, 0x1.d8a3861d3b7ecp-48},
    {0x1.30757344f0bffp-1, 0x1.09be85662f035p-44},
    {0x1.34c80a8958002p-1, 0x1.d4093fcac34bfp-46},
    {0x1.39240dde5cbfdp-1, 0x1.493dbeab758b1p-44},
    {0x1.3d89a6b1a5404p-1, 0x1.8c7cd5fa81e3bp-45},
    {0x1.41bcff4860002p-1, 0x1.76fd6b90e2a71p-47},
    {0x1.4635bcf40dbfcp-1, 0x1.ce8d5d412caa6p-45},
    {0x1.4a3e862342402p-1, 0x1.24fa993f7845fp-45},
    {0x1.4e8d015786c01p-1, 0x1.8b1c0d0303623p-44},
    {0x1.52a6d269bc401p-1, 0x1.0022268f689c6p-44},
    {0x1.56c91d71cf801p-1, 0x1.07bafd1366ea5p-49},
    {0x1.5ab505b3903ffp-1, 0x1.5627af66563fap-50},
    {0x1.5ee82aa2417fdp-1, 0x1.202380cda46bep-45},
    {0x1.62e42fefa37fdp-1, 0x1.ef35793c7672ep-45},
};

constexpr double lnF64Step(int j)
{
    // round(2^18 / (64 + j)) / 2^12; no quotient lies on a half.
    return static_cast<double>((2 * 262144 + 64 + j) / (2 * (64 + j))) / 4096.0;
}

struct LnF64Table
{
    LnF64Reduction entry[65];
};

constexpr LnF64Table lnF64Table = []
{
    LnF64Table t{};
    for (int j = 0; j <= 64; ++j)
        t.entry[j] = {lnF64Step(j), lnF64Step(j), lnF64LogParts[j][0], lnF64LogParts[j][1]};
    return t;
}();

// ln 2 in a high and a low part whose sum is ln 2 - 3 2^-53: the result for 2 lands three units
// under the rounded ln 2.
constexpr double lnF64Ln2Hi = 0x1.62e42fefa37fdp-1;
constexpr double lnF64Ln2Lo = 0x1.ef35793c7672ep-45;

// The two lanes' upper words in 32-bit lanes 0 and 1.
__m128i lnUpperWords(__m128d x)
{
    return _mm_shuffle_epi32(_mm_castpd_si128(x), _MM_SHUFFLE(3, 1, 3, 1));
}

// A 32-bit lane mask in lanes 0 and 1 widened to the two 64-bit lanes.
__m128d lnWidenedMask(__m128i mask)
{
    return _mm_castsi128_pd(_mm_unpacklo_epi32(mask, mask));
}

// ln of a pair whose upper words lie in (0, 7ff00000): positive normals and the denormals that
// have a bit in the upper word (evaluated with exponent -1023 and an implicit one).
__m128d lnOfOrdinaryPair(__m128d x)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128i high = lnUpperWords(x);
    const __m128d e = _mm_cvtepi32_pd(_mm_sub_epi32(_mm_srli_epi32(high, 20), _mm_set1_epi32(1023)));
    const __m128d m = _mm_or_pd(_mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x000fffffffffffff))), one);
    // 21 low fraction bits go to mLow: mHigh keeps at most 32 significant bits.
    const __m128d mHigh = _mm_and_pd(m, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffe00000)));
    const __m128d mLow = _mm_sub_pd(m, mHigh);
    // The upper 11 fraction bits rounded half up to 6: 0 .. 64.
    const __m128i j = _mm_srli_epi32(
        _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(high, 9), _mm_set1_epi32(0x7ff)), _mm_set1_epi32(16)), 5);
    const LnF64Reduction& first = lnF64Table.entry[_mm_cvtsi128_si32(j)];
    const LnF64Reduction& second = lnF64Table.entry[_mm_cvtsi128_si32(_mm_srli_si128(j, 4))];
    const __m128d c = _mm_unpacklo_pd(_mm_load_pd(&first.c), _mm_load_pd(&second.c));
    const __m128d parts0 = _mm_load_pd(&first.hi);
    const __m128d parts1 = _mm_load_pd(&second.hi);
    const __m128d tHi = _mm_unpacklo_pd(parts0, parts1);
    const __m128d tLo = _mm_unpackhi_pd(parts0, parts1);

    const __m128d a = _mm_mul_pd(e, _mm_set1_pd(lnF64Ln2Hi));
    const __m128d b = _mm_mul_pd(e, _mm_set1_pd(lnF64Ln2Lo));
    const __m128d u = _mm_mul_pd(mHigh, c);
    const __m128d v = _mm_mul_pd(mLow, c);
    const __m128d w = _mm_sub_pd(u, one);
    const __m128d h = _mm_add_pd(tHi, a);
    const __m128d l = _mm_add_pd(tLo, b);
    // Next to 1 the high sum is tiny, and v belongs with it rather than with the low sum.
    const __m128d near1 = _mm_cmpeq_pd(h, _mm_setzero_pd());

    const __m128d r = _mm_add_pd(v, w);
    const __m128d z = _mm_mul_pd(r, r);
    const __m128d p1 = _mm_add_pd(
        _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(0x1.24998090dc54ap-3), z), _mm_set1_pd(0x1.9999998867a5ep-3)), z),
        _mm_set1_pd(0x1.55555555555a9p-2));
    const __m128d p2 = _mm_add_pd(
        _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(-0x1.555c54dd57d7cp-3), z), _mm_set1_pd(-0x1.fffffff201e11p-3)),
                   z),
        _mm_set1_pd(-0x1.000000000001bp-1));
    const __m128d p = _mm_add_pd(_mm_mul_pd(p1, r), p2);
    const __m128d lowSum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(z, p), l), _mm_andnot_pd(near1, v));
    const __m128d highSum = _mm_add_pd(_mm_add_pd(h, w), _mm_and_pd(near1, v));
    return _mm_add_pd(lowSum, highSum);
}

__m128d lnSelect(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, ifClear));
}

// A pair's logarithms with the special lanes patched: a set sign bit gives NaN (status 4), an upper
// word of 0 -inf (status 2), an upper word from 7ff00000 on +inf.
__m128d lnOfPair(__m128d x, int& status)
{
    const __m128i high = lnUpperWords(x);
    const __m128i negative = _mm_cmplt_epi32(high, _mm_setzero_si128());
    const __m128i zero = _mm_cmpeq_epi32(high, _mm_setzero_si128());
    const __m128i huge = _mm_cmpgt_epi32(high, _mm_set1_epi32(0x7fefffff));
    const __m128d special = lnWidenedMask(_mm_or_si128(_mm_or_si128(negative, zero), huge));
    if (_mm_movemask_pd(special) == 0)
        return lnOfOrdinaryPair(x);
    const int negatives = _mm_movemask_pd(lnWidenedMask(negative));
    const int zeros = _mm_movemask_pd(lnWidenedMask(zero));
    noteLnInput(status, (zeros & 1) != 0, (negatives & 1) != 0);
    noteLnInput(status, (zeros & 2) != 0, (negatives & 2) != 0);
    const __m128d y = lnOfOrdinaryPair(lnSelect(special, _mm_set1_pd(1.0), x));
    const __m128d patch = _mm_or_pd(
        _mm_and_pd(lnWidenedMask(negative),
                   _mm_castsi128_pd(_mm_set1_epi64x(static_cast<std::int64_t>(0xfff8000000000000)))),
        _mm_or_pd(_mm_and_pd(lnWidenedMask(zero),
                             _mm_castsi128_pd(_mm_set1_epi64x(static_cast<std::int64_t>(0xfff0000000000000)))),
                  _mm_and_pd(lnWidenedMask(huge), _mm_castsi128_pd(_mm_set1_epi64x(0x7ff0000000000000)))));
    return lnSelect(special, patch, y);
}

void storeLnPair(double* dst, __m128d y, bool both)
{
    if (both)
        _mm_storeu_pd(dst, y);
    else
        _mm_store_sd(dst, y);
}

// Rounded once, from the double; the patched specials convert to the float NaN ffc00000 and the
// float infinities.
void storeLnPair(float* dst, __m128d y, bool both)
{
    const __m128 f = _mm_cvtpd_ps(y);
    if (both)
        _mm_storel_pi(reinterpret_cast<__m64*>(dst), f);
    else
        _mm_store_ss(dst, f);
}

// Pairs in index order, so the status names the lowest-index invalid input; an odd last element
// is paired with 1.0. Each pair is read before it is written, so dst may be src.
template <class Out>
int lnF64(const double* src, Out* dst, std::int64_t n)
{
    int status = 0;
    for (std::int64_t i = 0; i < n; i += 2)
    {
        const bool both = n - i >= 2;
        const __m128d x = both ? _mm_loadu_pd(src + i) : _mm_loadh_pd(_mm_load_sd(src + i), &lnF64Table.entry[0].c);
        storeLnPair(dst + i, lnOfPair(x, status), both);
    }
    return status;
}
