// The fixed-size kernels of the small orders, written once for every build. Included inside a
// build's anonymous namespace after <immintrin.h>, FftSseLanes.h and the alias Lanes of the build's
// widest lanes. Every kernel is inlined into the named member that runs it (RealFftSmallMembers.h),
// so each member is one whole function of its own.
//
// Real kernels turn N = 1 .. 32 samples into the packed spectrum (forward) or back (inverse):
// scalar straight lines (the 16-point inverse's steps four to a 128-bit register), the same bits in
// every build. Complex kernels compute the unnormalised DFT of M = 1 .. 64 interleaved values in
// natural order: 4 values one to a 128-bit register, 8 two to one, 16 and more as many as the
// build's widest register holds, moved as whole registers when source and destination both sit on
// its boundary and in halves otherwise, with the same arithmetic either way. Each kernel reads its
// whole source before it writes, so source and destination may be one array; none needs any
// alignment. Scaled real kernels multiply their first-step values by the scale, scaled complex
// kernels their outputs or where wideScaleAt says; unscaled ones ignore it.

#include "dsp/primitives/fft/RealFftSmallConstants.h"

struct SmallCx
{
    float re;
    float im;
};

// z times e^(S 2 pi i j/64): the forward (S < 0) turns by cos - i sin, the inverse by cos + i sin.
template <int S>
[[gnu::always_inline]] inline SmallCx turnBy64(SmallCx z, int j)
{
    const float c = cosOf64(j);
    const float s = sinOf64(j);
    if constexpr (S < 0)
        return {z.re * c + z.im * s, z.im * c - z.re * s};
    else
        return {z.re * c - z.im * s, z.im * c + z.re * s};
}

template <bool Scaled>
[[gnu::always_inline]] inline float firstStep(float v, float scale)
{
    return Scaled ? v * scale : v;
}

// ---- Complex kernels ----

template <bool Scaled>
[[gnu::always_inline]] inline void smallComplex1(const float* src, float* dst, float scale)
{
    if constexpr (Scaled)
    {
        const float re = src[0] * scale;
        const float im = src[1] * scale;
        dst[0] = re;
        dst[1] = im;
    }
    else
        std::memcpy(dst, src, 2 * sizeof(float)); // bit for bit, signalling NaNs included
}

// Its own inverse: (z0 + z1, z0 - z1), the difference written first.
template <bool Scaled>
[[gnu::always_inline]] inline void smallComplex2(const float* src, float* dst, float scale)
{
    const float sumRe = src[0] + src[2];
    const float sumIm = src[1] + src[3];
    const float differenceRe = src[0] - src[2];
    const float differenceIm = src[1] - src[3];
    dst[2] = firstStep<Scaled>(differenceRe, scale);
    dst[3] = firstStep<Scaled>(differenceIm, scale);
    dst[0] = firstStep<Scaled>(sumRe, scale);
    dst[1] = firstStep<Scaled>(sumIm, scale);
}

// v turned by S i (forward -i, inverse +i): a swap of the parts and one sign, no multiply.
template <class Ln, int S>
[[gnu::always_inline]] inline typename Ln::Reg turnQuarter(typename Ln::Reg v)
{
    return S < 0 ? Ln::negateImag(Ln::swapParts(v)) : Ln::negateReal(Ln::swapParts(v));
}

// The four-point DFT of x[0 .. 3], lane by lane, in natural order, as two radix-2 steps: u, v = x0
// +- x2 and p, q = x1 +- x3, then u +- p and v -+ w with w = -i q (the inverse takes v - w first).
// With Middle the scale multiplies u, v, p and q between the steps.
template <class Ln, int S, bool Middle = false>
[[gnu::always_inline]] inline void smallButterfly4(typename Ln::Reg* x, typename Ln::Reg factor)
{
    using Reg = typename Ln::Reg;
    Reg u = Ln::add(x[0], x[2]);
    Reg v = Ln::sub(x[0], x[2]);
    Reg p = Ln::add(x[1], x[3]);
    Reg q = Ln::sub(x[1], x[3]);
    if constexpr (Middle)
    {
        u = Ln::mul(u, factor);
        v = Ln::mul(v, factor);
        p = Ln::mul(p, factor);
        q = Ln::mul(q, factor);
    }
    const Reg w = turnQuarter<Ln, -1>(q);
    x[0] = Ln::add(u, p);
    x[2] = Ln::sub(u, p);
    x[1] = S < 0 ? Ln::add(v, w) : Ln::sub(v, w);
    x[3] = S < 0 ? Ln::sub(v, w) : Ln::add(v, w);
}

// The eight-point DFT of x[0 .. 7], lane by lane, in natural order, as three radix-2 steps: sums and
// differences of x_m and x_(m+4); the differences e1 and e3 times sqrt(1/2) first and then turned
// by 1 + S i and -1 + S i with their own swapped copies, e2 by S i; then the four-point DFTs of the
// sums (even outputs) and of the turned differences (odd outputs).
template <class Ln, int S>
[[gnu::always_inline]] inline void smallButterfly8(typename Ln::Reg* x)
{
    using Reg = typename Ln::Reg;
    const Reg rootHalf = Ln::broadcast(cosine64[8]);
    Reg sums[4];
    Reg differences[4];
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m)
    {
        sums[m] = Ln::add(x[m], x[m + 4]);
        differences[m] = Ln::sub(x[m], x[m + 4]);
    }
    const Reg e1 = Ln::mul(differences[1], rootHalf);
    const Reg e3 = Ln::mul(differences[3], rootHalf);
    differences[1] = Ln::add(e1, turnQuarter<Ln, S>(e1));
    differences[2] = turnQuarter<Ln, S>(differences[2]);
    differences[3] = Ln::sub(turnQuarter<Ln, S>(e3), e3);
    smallButterfly4<Ln, S>(sums, Reg{});
    smallButterfly4<Ln, S>(differences, Reg{});
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
    {
        x[2 * k] = sums[k];
        x[2 * k + 1] = differences[k];
    }
}

// Four values, one to a register, each moved with one 64-bit load or store.
template <int S, bool Scaled>
[[gnu::always_inline]] inline void smallComplex4(const float* src, float* dst, float scale)
{
    using Ln = FftSseLanes;
    Ln::Reg x[4];
#pragma GCC unroll 4
    for (int n = 0; n < 4; ++n)
        x[n] = Ln::loadOneComplex(src + 2 * n);
    smallButterfly4<Ln, S>(x, Ln::Reg{});
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
        Ln::storeOneComplex(dst + 2 * k, Scaled ? Ln::mul(x[k], Ln::broadcast(scale)) : x[k]);
}

// Eight values as 4 x 2: two columns (z_2m and z_2m+1) side by side in four 128-bit registers, their
// four-point DFTs, column 1's outputs turned by e^(S i pi k1/4), and two-point DFTs across, each
// output stored on its own in natural order.
template <int S, bool Scaled>
[[gnu::always_inline]] inline void smallComplex8(const float* src, float* dst, float scale)
{
    using Ln = FftSseLanes;
    using Reg = Ln::Reg;
    Reg x[4];
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m)
        x[m] = Ln::loadUnaligned(src + 4 * m);
    smallButterfly4<Ln, S>(x, Reg{});
    // Column 1's outputs 1 and 3 in one register, turned by e^(S i pi/4) and e^(3 S i pi/4): a sum
    // and a difference with their swapped parts, then one multiply.
    const Reg odd = Ln::highHalves(x[1], x[3]);
    const Reg oddSwapped = Ln::swapParts(odd);
    const Reg mixed = S < 0 ? Ln::flipSigns(oddSwapped, Ln::setLanes(0.0f, -0.0f, -0.0f, 0.0f))
                            : Ln::flipSigns(oddSwapped, Ln::setLanes(-0.0f, 0.0f, 0.0f, -0.0f));
    const float w = cosine64[8];
    const Reg turned = Ln::mul(Ln::add(odd, mixed), Ln::setLanes(w, w, -w, -w));
    // Column 1's output 2 turned by S i.
    const Reg swapped2 = Ln::shuffle<_MM_SHUFFLE(2, 3, 1, 0)>(x[2], x[2]);
    const Reg x2 =
        Ln::flipSigns(swapped2, S < 0 ? Ln::setLanes(0.0f, 0.0f, 0.0f, -0.0f) : Ln::setLanes(0.0f, 0.0f, -0.0f, 0.0f));
    const Reg column0Low = Ln::lowHalves(x[0], x[1]); // outputs 0, 1 of column 0
    const Reg column1Low = Ln::lowHalves(Ln::highHalves(x[0], x[0]), turned);
    const Reg column0High = Ln::shuffle<_MM_SHUFFLE(1, 0, 1, 0)>(x2, x[3]); // outputs 2, 3
    const Reg column1High = Ln::shuffle<_MM_SHUFFLE(3, 2, 3, 2)>(x2, turned);
    Reg out[4] = {Ln::add(column0Low, column1Low), Ln::add(column0High, column1High), Ln::sub(column0Low, column1Low),
                  Ln::sub(column0High, column1High)};
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        Ln::storeHalves(dst + 4 * i, Scaled ? Ln::mul(out[i], Ln::broadcast(scale)) : out[i]);
}

// Where a scaled complex kernel of 16 values or more multiplies by its scale (the unscaled ones:
// nowhere). The eight-lane build scales the inputs of 32 and 64 values, the four-lane builds the
// middle of the 16-value kernel's second pass; every other kernel scales its outputs.
enum class ScaleAt
{
    nowhere,
    output,
    input,
    secondPassMiddle,
};

template <class Wide>
constexpr ScaleAt wideScaleAt(int values)
{
    if constexpr (Wide::lanes == 8)
        return values == 16 ? ScaleAt::output : ScaleAt::input;
    else
        return values == 16 ? ScaleAt::secondPassMiddle : ScaleAt::output;
}

// The twiddle pairs (C, S) of the kernel of M values, W to a register, in the order it reads them:
// for each register of columns g W .. g W + W - 1 and each first-pass output k1 = 1 .. R - 1, C
// holds cos a twice and S (sin a, -sin a) for every value, a = 2 pi r k1/M for column r; v C +
// swap(v) S turns v by e^(-i a), v C - swap(v) S by e^(+i a). Zero is stored as +0.
template <int M, int W>
struct SmallTwiddles
{
    static constexpr int radix = M == 64 ? 8 : 4;
    static constexpr int groups = M / radix / W;
    static constexpr std::size_t floats = static_cast<std::size_t>(groups * (radix - 1) * 4 * W);
    alignas(32) static constexpr std::array<float, floats> pairs = []
    {
        std::array<float, floats> t{};
        std::size_t at = 0;
        for (int g = 0; g < groups; ++g)
            for (int k1 = 1; k1 < radix; ++k1, at += 4 * W)
                for (int j = 0; j < W; ++j)
                {
                    const int a = (g * W + j) * k1 * (64 / M);
                    t[at + 2 * j] = cosOf64(a);
                    t[at + 2 * j + 1] = cosOf64(a);
                    t[at + 2 * W + 2 * j] = 0.0f + sinOf64(a);
                    t[at + 2 * W + 2 * j + 1] = 0.0f - sinOf64(a);
                }
        return t;
    }();
};

template <class Ln, int S>
[[gnu::always_inline]] inline typename Ln::Reg smallTurn(typename Ln::Reg v, const float* pair)
{
    constexpr std::size_t w = Ln::lanes;
    const auto product = Ln::mul(v, Ln::load(pair));
    const auto swappedProduct = Ln::mul(Ln::swapParts(v), Ln::load(pair + w));
    return S < 0 ? Ln::add(product, swappedProduct) : Ln::sub(product, swappedProduct);
}

template <class Ln, int P, int S, bool Middle>
[[gnu::always_inline]] inline void smallDftLanes(typename Ln::Reg* x, typename Ln::Reg factor)
{
    if constexpr (P == 4)
        smallButterfly4<Ln, S, Middle>(x, factor);
    else
        smallButterfly8<Ln, S>(x);
}

// M = 16, 32 or 64 values as R x (M/R), R = 8 for 64 values, else 4, W values to a register:
// column r (values r + m M/R) W columns to a register through an R-point DFT and the twiddles,
// W x W transposes into registers of outputs k1 .. k1 + W - 1 of one column, and an (M/R)-point DFT
// across the columns whose output k2 is Z_(k1 + R k2) .. Z_(k1 + W - 1 + R k2), stored as it stands.
template <class Wide, int M, int S, ScaleAt Scale, bool Aligned>
[[gnu::always_inline]] inline void wideDft(const float* src, float* dst, float scale)
{
    using Reg = typename Wide::Reg;
    constexpr int W = static_cast<int>(Wide::lanes) / 2;
    constexpr int R = M == 64 ? 8 : 4;
    constexpr int columns = M / R;
    constexpr int groups = columns / W;
    const Reg factor = Wide::broadcast(scale);
    const float* twiddles = SmallTwiddles<M, W>::pairs.data();
    Reg column[groups][R];
#pragma GCC unroll 8
    for (int g = 0; g < groups; ++g)
    {
#pragma GCC unroll 8
        for (int m = 0; m < R; ++m)
        {
            const float* p = src + 2 * (g * W + m * columns);
            column[g][m] = Aligned ? Wide::load(p) : Wide::loadHalves(p);
            if constexpr (Scale == ScaleAt::input)
                column[g][m] = Wide::mul(column[g][m], factor);
        }
        smallDftLanes<Wide, R, S, false>(column[g], factor);
#pragma GCC unroll 8
        for (int k1 = 1; k1 < R; ++k1)
            column[g][k1] = smallTurn<Wide, S>(column[g][k1], twiddles + 4 * W * (g * (R - 1) + k1 - 1));
    }
    Reg across[R / W][columns];
#pragma GCC unroll 8
    for (int kb = 0; kb < R / W; ++kb)
    {
#pragma GCC unroll 8
        for (int g = 0; g < groups; ++g)
        {
            Reg block[W];
#pragma GCC unroll 8
            for (int i = 0; i < W; ++i)
                block[i] = column[g][kb * W + i];
            Wide::transposeComplex(block);
#pragma GCC unroll 8
            for (int j = 0; j < W; ++j)
                across[kb][g * W + j] = block[j];
        }
        smallDftLanes<Wide, columns, S, Scale == ScaleAt::secondPassMiddle>(across[kb], factor);
    }
#pragma GCC unroll 8
    for (int kb = 0; kb < R / W; ++kb)
#pragma GCC unroll 8
        for (int k2 = 0; k2 < columns; ++k2)
        {
            const Reg out = Scale == ScaleAt::output ? Wide::mul(across[kb][k2], factor) : across[kb][k2];
            float* p = dst + 2 * (kb * W + R * k2);
            if constexpr (Aligned)
                Wide::store(p, out);
            else
                Wide::storeHalves(p, out);
        }
}

// The complex kernels of 16 values and more, in the build's widest lanes and scaled where
// wideScaleAt says.
template <int M, int S, bool Scaled>
[[gnu::always_inline]] inline void smallComplexWide(const float* src, float* dst, float scale)
{
    constexpr ScaleAt scaleAt = Scaled ? wideScaleAt<Lanes>(M) : ScaleAt::nowhere;
    const auto addresses = reinterpret_cast<std::uintptr_t>(src) | reinterpret_cast<std::uintptr_t>(dst);
    if (addresses % (sizeof(float) * Lanes::lanes) == 0)
        wideDft<Lanes, M, S, scaleAt, true>(src, dst, scale);
    else
        wideDft<Lanes, M, S, scaleAt, false>(src, dst, scale);
}

// ---- Real forward kernels ----

template <bool Scaled>
[[gnu::always_inline]] inline void smallRealForward1(const float* src, float* dst, float scale)
{
    if constexpr (Scaled)
        dst[0] = scale * src[0];
    else
        std::memcpy(dst, src, sizeof(float));
}
// The two-point kernel is its own inverse: (x0 + x1, x0 - x1).
template <bool Scaled>
[[gnu::always_inline]] inline void smallReal2(const float* src, float* dst, float scale)
{
    const float sum = firstStep<Scaled>(src[0] + src[1], scale);
    const float difference = firstStep<Scaled>(src[0] - src[1], scale);
    dst[1] = difference;
    dst[0] = sum;
}

template <bool Scaled>
[[gnu::always_inline]] inline void smallRealForward4(const float* x, float* dst, float scale)
{
    const float a = firstStep<Scaled>(x[0] + x[2], scale);
    const float b = firstStep<Scaled>(x[1] + x[3], scale);
    const float re1 = firstStep<Scaled>(x[0] - x[2], scale);
    const float im1 = firstStep<Scaled>(x[3] - x[1], scale);
    dst[0] = a + b;
    dst[1] = a - b;
    dst[2] = re1;
    dst[3] = im1;
}

template <bool Scaled>
[[gnu::always_inline]] inline void smallRealForward8(const float* x, float* dst, float scale)
{
    float a[4], d[4];
#pragma GCC unroll 64
    for (int n = 0; n < 4; ++n)
    {
        a[n] = firstStep<Scaled>(x[n] + x[n + 4], scale);
        d[n] = firstStep<Scaled>(x[n] - x[n + 4], scale);
    }
    const float w = cosine64[8];
    const float t = (d[1] - d[3]) * w;
    const float u = (d[1] + d[3]) * -w;
    const float a02 = a[0] + a[2];
    const float a13 = a[1] + a[3];
    dst[0] = a02 + a13;
    dst[1] = a02 - a13;
    dst[4] = a[0] - a[2];
    dst[5] = 0.0f - (a[1] - a[3]);
    dst[2] = d[0] + t;
    dst[3] = u - d[2];
    dst[6] = d[0] - t;
    dst[7] = d[2] + u;
}

// Four columns of four: the column DFTs' sums and differences, their twiddles by the eighth and
// sixteenth roots, then four-point DFTs across, with every conjugate-symmetric value formed once.
template <bool Scaled>
[[gnu::always_inline]] inline void smallRealForward16(const float* x, float* dst, float scale)
{
    float a[8], d[8];
#pragma GCC unroll 64
    for (int n = 0; n < 8; ++n)
    {
        a[n] = firstStep<Scaled>(x[n] + x[n + 8], scale);
        d[n] = firstStep<Scaled>(n == 4 ? x[12] - x[4] : x[n] - x[n + 8], scale);
    }
    const float m = d[4]; // the one difference taken the other way round, as the outputs want it
    const float c = cosine64[4];
    const float s = cosine64[12];
    const float w = cosine64[8];
    const float f = d[3] * s - d[7] * c;
    const float g = d[1] * c - d[5] * s;
    const float i = d[1] * -s + d[5] * -c;
    const float j = d[3] * -c + d[7] * -s;
    const float h = (d[2] + d[6]) * -w;
    const float o = (d[2] - d[6]) * w;
    const float p = (a[1] - a[5]) * w;
    const float q = (a[3] - a[7]) * -w;

    const float a04 = a[0] + a[4];
    const float a26 = a[2] + a[6];
    const float a15 = a[1] + a[5];
    const float a37 = a[3] + a[7];
    const float bigD = a04 + a26;
    const float bigE = a15 + a37;
    dst[0] = bigD + bigE;
    dst[1] = bigD - bigE;
    dst[8] = a04 - a26;
    dst[9] = a37 - a15;

    const float a0m4 = a[0] - a[4];
    const float a2m6 = a[2] - a[6];
    const float pq = p + q;
    const float qp = q - p;
    dst[4] = a0m4 + pq;
    dst[5] = qp - a2m6;
    dst[12] = a0m4 - pq;
    dst[13] = qp + a2m6;

    const float dPlus = d[0] + o;
    const float dMinus = d[0] - o;
    const float gf = g + f;
    const float mh = m + h;
    const float ij = i + j;
    dst[2] = dPlus + gf;
    dst[3] = mh + ij;
    dst[14] = dPlus - gf;
    dst[15] = ij - mh;

    const float iMinusJ = i - j;
    const float fg = f - g;
    const float mMinusH = m - h;
    dst[6] = dMinus - iMinusJ;
    dst[7] = fg - mMinusH;
    dst[10] = dMinus + iMinusJ;
    dst[11] = fg + mMinusH;
}

// The outputs u + p, v - i q, u - p and v + i q of a forward four-point butterfly, the last two as
// their conjugates, which the packed spectrum holds in their stead: each as (re, im) at its place.
[[gnu::always_inline]] inline void forwardButterflyBins(SmallCx u, SmallCx v, SmallCx p, SmallCx q, float* sum,
                                                        float* turnedSum, float* conjugateDifference,
                                                        float* conjugateTurnedDifference)
{
    sum[0] = u.re + p.re;
    sum[1] = u.im + p.im;
    turnedSum[0] = v.re + q.im;
    turnedSum[1] = v.im - q.re;
    conjugateDifference[0] = u.re - p.re;
    conjugateDifference[1] = p.im - u.im;
    conjugateTurnedDifference[0] = v.re - q.im;
    conjugateTurnedDifference[1] = 0.0f - (v.im + q.re);
}

// Eight columns of four. The even bins are the 16-point real DFT of a_n = x_n + x_(n+16). The odd
// bins come from output 1 of every column r, d_r - i d_(r+8) with d_n = x_n - x_(n+16), turned by
// e^(-2 pi i r/32); the eight-point DFT across the columns gives X_(1 + 4 k), which holds the odd
// bins above 16 as the conjugates of those below.
template <bool Scaled>
[[gnu::always_inline]] inline void smallRealForward32(const float* x, float* dst, float scale)
{
    float a[16];
    float d[16];
#pragma GCC unroll 64
    for (int n = 0; n < 16; ++n)
    {
        a[n] = firstStep<Scaled>(x[n] + x[n + 16], scale);
        d[n] = firstStep<Scaled>(x[n] - x[n + 16], scale);
    }
    float out[32];
    float even[16];
    smallRealForward16<false>(a, even, 1.0f);
    out[0] = even[0];
    out[1] = even[1];
#pragma GCC unroll 64
    for (int k = 1; k < 8; ++k)
    {
        out[4 * k] = even[2 * k];
        out[4 * k + 1] = even[2 * k + 1];
    }

    const float w = cosine64[8];
    SmallCx t[8];
    t[0] = {d[0], 0.0f - d[8]};
    t[4] = {(d[4] - d[12]) * w, (d[4] + d[12]) * -w};
#pragma GCC unroll 8
    for (int r = 1; r < 8; ++r)
    {
        if (r == 4)
            continue;
        const float c = cosOf64(2 * r);
        const float s = sinOf64(2 * r);
        t[r] = {d[r] * c + d[r + 8] * -s, d[r] * -s + d[r + 8] * -c};
    }
    // The eight-point DFT of t: sums and differences of t_m and t_(m+4), the differences turned by
    // e^(-i pi m/4) (by sqrt(1/2) first for m = 1, 3), then four-point DFTs of both.
    SmallCx s[4];
    SmallCx e[4];
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m)
    {
        s[m] = {t[m].re + t[m + 4].re, t[m].im + t[m + 4].im};
        e[m] = {t[m].re - t[m + 4].re, t[m].im - t[m + 4].im};
    }
    const SmallCx e1{e[1].re * w, e[1].im * w};
    const SmallCx e3{e[3].re * w, e[3].im * w};
    const SmallCx r1{e1.re + e1.im, e1.im - e1.re};
    const SmallCx r3{e3.im - e3.re, 0.0f - (e3.re + e3.im)};

    const SmallCx u{s[0].re + s[2].re, s[0].im + s[2].im};
    const SmallCx v{s[0].re - s[2].re, s[0].im - s[2].im};
    const SmallCx p{s[1].re + s[3].re, s[1].im + s[3].im};
    const SmallCx q{s[1].re - s[3].re, s[1].im - s[3].im};
    // e_2 turned by -i is (e2.im, -e2.re), folded into the sums that take it.
    const SmallCx uOdd{e[0].re + e[2].im, e[0].im - e[2].re};
    const SmallCx vOdd{e[0].re - e[2].im, e[0].im + e[2].re};
    const SmallCx pOdd{r1.re + r3.re, r1.im + r3.im};
    const SmallCx qOdd{r1.re - r3.re, r1.im - r3.im};

    // T_0 .. T_7 = X_1, X_5, .., X_29: the even ones from the sums' butterfly, the odd ones from the
    // differences'.
    forwardButterflyBins(u, v, p, q, out + 2, out + 18, out + 30, out + 14);
    forwardButterflyBins(uOdd, vOdd, pOdd, qOdd, out + 10, out + 26, out + 22, out + 6);
    std::memcpy(dst, out, sizeof(out));
}

// ---- Real inverse kernels ----

// The first layer of the real inverse of N points: bins k and N/2 - k (k = 0 .. N/4) give the sums
// S_k = X_k + conj X_(N/2-k), the packed spectrum of N/2 points whose real inverse is the even
// samples, and the differences D_k = X_k - conj X_(N/2-k), which turned by e^(2 pi i k/N) are the
// spectrum O of the odd samples; O_0 = DC - Nyquist and O_(N/4) = -2 im_(N/4) are real.
template <int N>
struct InverseLayer
{
    float sums[N / 2];
    float o0;
    float twiceImQuarter; // -O_(N/4)
    SmallCx d[N / 4];     // D_1 .. D_(N/4 - 1) at their indices
};

template <int N, bool Scaled>
[[gnu::always_inline]] inline InverseLayer<N> inverseLayer(const float* spectrum, float scale)
{
    InverseLayer<N> l{};
    l.sums[0] = firstStep<Scaled>(spectrum[0] + spectrum[1], scale);
    l.o0 = firstStep<Scaled>(spectrum[0] - spectrum[1], scale);
    const float reQuarter = spectrum[N / 2];
    const float imQuarter = spectrum[N / 2 + 1];
    l.sums[1] = firstStep<Scaled>(reQuarter + reQuarter, scale);
    l.twiceImQuarter = firstStep<Scaled>(imQuarter + imQuarter, scale);
#pragma GCC unroll 8
    for (int k = 1; k < N / 4; ++k)
    {
        const float reK = spectrum[2 * k];
        const float imK = spectrum[2 * k + 1];
        const float reMirror = spectrum[N - 2 * k];
        const float imMirror = spectrum[N - 2 * k + 1];
        l.sums[2 * k] = firstStep<Scaled>(reK + reMirror, scale);
        l.sums[2 * k + 1] = firstStep<Scaled>(imK - imMirror, scale);
        l.d[k] = {firstStep<Scaled>(reK - reMirror, scale), firstStep<Scaled>(imK + imMirror, scale)};
    }
    return l;
}

template <int N>
[[gnu::always_inline]] inline void inverseFromLayer(const InverseLayer<N>& l, float* x, int stride);

// Samples x[0], x[stride], .. of the N-point real inverse of a packed spectrum.
template <int N>
[[gnu::always_inline]] inline void inverseSamples(const float* spectrum, float* x, int stride)
{
    inverseFromLayer<N>(inverseLayer<N, false>(spectrum, 1.0f), x, stride);
}

// The odd samples of 16 points inside the 32-point kernel, by the plain split: O_1, O_2 and O_3
// formed by their turns, the middle one by sqrt(1/2) with its doubling left to the next layer, whose
// sums and differences are then taken as the eight-point rule's first layer.
[[gnu::always_inline]] inline void plainOddSamples16(const InverseLayer<16>& l, float* x, int stride)
{
    const float w = cosine64[8];
    const SmallCx o1 = turnBy64<1>(l.d[1], 4);
    const SmallCx o2{(l.d[2].re - l.d[2].im) * w, (l.d[2].re + l.d[2].im) * w};
    const SmallCx o3 = turnBy64<1>(l.d[3], 12);
    InverseLayer<8> odd{};
    odd.sums[0] = l.o0 - l.twiceImQuarter; // O_0 + O_4
    odd.o0 = l.o0 + l.twiceImQuarter;      // O_0 - O_4
    odd.sums[1] = o2.re + o2.re;
    odd.twiceImQuarter = o2.im + o2.im;
    odd.sums[2] = o1.re + o3.re;
    odd.sums[3] = o1.im - o3.im;
    odd.d[1] = {o1.re - o3.re, o1.im + o3.im};
    inverseFromLayer<8>(odd, x + stride, 2 * stride);
}

// The odd samples of 32 points. O is split once more without being formed: its own sums and
// differences pair O_j with O_(8-j), and since O_(8-j) = D_(8-j) e^(i pi/2) e^(-2 pi i j/32), the
// sums are (D_j - i conj D_(8-j)) e^(2 pi i j/32) and the turned differences
// (D_j + i conj D_(8-j)) e^(6 pi i j/32): one product each where the plain split takes two and a
// third turn by pi/4. The middle bin O_4 = D_4 e^(i pi/4) gives the two halves' real Nyquist values
// twice its real part and minus twice its imaginary part, the doubling riding in the product with
// +-sqrt(2) as in the eight-point kernel.
[[gnu::always_inline]] inline void fusedOddSamples32(const InverseLayer<32>& l, float* x, int stride)
{
    constexpr int quarter = 8;
    float sums[quarter];   // spectrum of the samples x[4m + 1]
    float turned[quarter]; // of the samples x[4m + 3]
    sums[0] = l.o0 - l.twiceImQuarter;
    turned[0] = l.o0 + l.twiceImQuarter;
    const SmallCx middle = l.d[4];
    sums[1] = (middle.re - middle.im) * root2;
    turned[1] = (middle.re + middle.im) * -root2;
#pragma GCC unroll 8
    for (int j = 1; j < 4; ++j)
    {
        const SmallCx a = l.d[j];
        const SmallCx b = l.d[quarter - j];
        const SmallCx s = turnBy64<1>({a.re - b.im, a.im - b.re}, 2 * j);
        const SmallCx o = turnBy64<1>({a.re + b.im, a.im + b.re}, 6 * j);
        sums[2 * j] = s.re;
        sums[2 * j + 1] = s.im;
        turned[2 * j] = o.re;
        turned[2 * j + 1] = o.im;
    }
    inverseSamples<quarter>(sums, x + stride, 4 * stride);
    inverseSamples<quarter>(turned, x + 3 * stride, 4 * stride);
}

template <int N>
[[gnu::always_inline]] inline void inverseFromLayer(const InverseLayer<N>& l, float* x, int stride)
{
    if constexpr (N == 4)
    {
        x[0] = l.sums[0] + l.sums[1];
        x[2 * stride] = l.sums[0] - l.sums[1];
        x[stride] = l.o0 - l.twiceImQuarter;
        x[3 * stride] = l.o0 + l.twiceImQuarter;
    }
    else if constexpr (N == 8)
    {
        inverseSamples<4>(l.sums, x, 2 * stride);
        // O_1 = D_1 e^(i pi/4): twice its parts, by sqrt(2) in one product each.
        const float twiceRe = (l.d[1].re - l.d[1].im) * root2;
        const float negatedTwiceIm = (l.d[1].re + l.d[1].im) * -root2;
        const float sum = l.o0 - l.twiceImQuarter;
        const float difference = l.o0 + l.twiceImQuarter;
        x[stride] = sum + twiceRe;
        x[3 * stride] = difference + negatedTwiceIm;
        x[5 * stride] = sum - twiceRe;
        x[7 * stride] = difference - negatedTwiceIm;
    }
    else if constexpr (N == 16)
    {
        inverseSamples<8>(l.sums, x, 2 * stride);
        plainOddSamples16(l, x, stride);
    }
    else
    {
        inverseSamples<16>(l.sums, x, 2 * stride);
        fusedOddSamples32(l, x, stride);
    }
}

// The 16-point real inverse, its scalar steps four to a 128-bit register (each lane one step,
// rounded as the scalar step would be; only whole-register shuffles are added): the first layer,
// the even samples by the eight-point rule, and the odd samples split as in the 32-point kernel, O_1
// paired with O_3 and turned by pi/8 and 3 pi/8, the middle O_2 = D_2 e^(i pi/4) by sqrt(1/2) and
// then doubled. The last step runs the four 4-point blocks side
// by side, one to a lane: the even samples' even half (x[0], x[4], x[8], x[12]) and odd half
// (x[2], ..), and the odd samples' x[4m + 1] and x[4m + 3]. Lane 0 holds the even samples' odd
// half, whose sums and differences trade places with the others', so one move of lane 0 mends it.
template <bool Scaled>
[[gnu::always_inline]] inline void pairedRealInverse16(const float* src, float* dst, float scale)
{
    using Ln = FftSseLanes;
    using R = Ln::Reg;
    // Lanes a, b of the first operand and c, d of the second.
    constexpr auto pick = [](int a, int b, int c, int d) { return a | b << 2 | c << 4 | d << 6; };
    const R v0 = Ln::loadUnaligned(src);      // DC, Nyquist, bin 1
    const R v1 = Ln::loadUnaligned(src + 4);  // bins 2, 3
    const R v2 = Ln::loadUnaligned(src + 8);  // bins 4, 5
    const R v3 = Ln::loadUnaligned(src + 12); // bins 6, 7

    // First layer. sp = (S_0, S_0, Re S_1, Im D_1), sm = (O_0, O_0, Re D_1, Im S_1), p = (Re S_2,
    // Im D_2, Re S_3, Im D_3), q = (Re D_2, Im S_2, Re D_3, Im S_3), h = (S_4, -O_4, ..).
    const R dcBin1 = Ln::shuffle<pick(0, 0, 2, 3)>(v0, v0);
    const R nyquistBin7 = Ln::shuffle<pick(1, 1, 2, 3)>(v0, v3);
    const R bins65 = Ln::shuffle<pick(0, 1, 2, 3)>(v3, v2);
    R sp = Ln::add(dcBin1, nyquistBin7);
    R sm = Ln::sub(dcBin1, nyquistBin7);
    R p = Ln::add(v1, bins65);
    R q = Ln::sub(v1, bins65);
    R h = Ln::add(v2, v2);
    if constexpr (Scaled)
    {
        const R s = Ln::broadcast(scale);
        sp = Ln::mul(sp, s);
        sm = Ln::mul(sm, s);
        p = Ln::mul(p, s);
        q = Ln::mul(q, s);
        h = Ln::mul(h, s);
    }

    // Second layer of the even samples: f = (e2 + e6, .., d.im, ..), g = (d.re, .., e3 - e7, ..),
    // e the spectrum of the even samples and d its difference at bin 1.
    const R e23 = Ln::shuffle<pick(2, 2, 3, 3)>(sp, sm);
    const R e67 = Ln::shuffle<pick(2, 2, 3, 3)>(p, q);
    const R f = Ln::add(e23, e67);
    const R g = Ln::sub(e23, e67);
    // The odd samples' middle bin D_2 and the even samples' d, both turned by pi/4 (d with the
    // factor 2 in sqrt 2): turned = (Re D_2', 2 Re d', -Im D_2', -2 Im d'), ' for the turn.
    const R middleRe = Ln::shuffle<pick(0, 0, 0, 0)>(q, g);
    const R middleIm = Ln::shuffle<pick(1, 1, 2, 2)>(p, f);
    const R turnedPairs = Ln::shuffle<pick(0, 2, 1, 3)>(Ln::sub(middleRe, middleIm), Ln::add(middleRe, middleIm));
    const R turned = Ln::mul(turnedPairs, Ln::Reg{cosine64[8], root2, -cosine64[8], -root2});

    // The odd samples' bins 1 and 3 paired without being formed: (D_1 -+ i conj D_3), turned by
    // pi/8 and 3 pi/8.
    const R d1 = Ln::shuffle<pick(2, 2, 3, 3)>(sm, sp);
    const R d3Swapped = Ln::shuffle<pick(3, 3, 2, 2)>(p, q);
    const R z = Ln::shuffle<pick(0, 2, 1, 3)>(Ln::sub(d1, d3Swapped), Ln::add(d1, d3Swapped));
    const R zByCos = Ln::mul(z, Ln::Reg{cosOf64(4), cosOf64(4), cosOf64(12), cosOf64(12)});
    const R zBySin =
        Ln::mul(Ln::shuffle<pick(1, 0, 3, 2)>(z, z), Ln::Reg{sinOf64(4), sinOf64(4), sinOf64(12), sinOf64(12)});
    const R oddBins = Ln::shuffle<pick(0, 2, 1, 3)>(Ln::sub(zByCos, zBySin), Ln::add(zByCos, zBySin));

    // The four 4-point blocks, lanes (even odd half, even even half, x[4m + 1], x[4m + 3]): DC-like
    // u +- Nyquist-like v, then +- c and -+ w.
    const R dcs = Ln::unpackLow(sp, sm);
    const R u = Ln::unpackLow(Ln::sub(dcs, h), Ln::add(dcs, h));
    const R e54 = Ln::shuffle<pick(1, 1, 0, 0)>(q, p);
    const R halfV = Ln::shuffle<pick(0, 2, 0, 2)>(e54, turned);
    const R v = Ln::add(halfV, halfV);
    const R halfC = Ln::shuffle<pick(0, 0, 2, 2)>(f, g);
    const R twiceF = Ln::add(halfC, halfC);
    const R twiceOdd = Ln::add(oddBins, oddBins);
    const R evenOddNyquists = Ln::shuffle<pick(1, 3, 0, 2)>(turned, twiceF);
    const R c = Ln::shuffle<pick(0, 2, 0, 1)>(evenOddNyquists, twiceOdd);
    const R w = Ln::shuffle<pick(1, 3, 2, 3)>(evenOddNyquists, twiceOdd);
    const R uPlusV = Ln::add(u, v);
    const R uMinusV = Ln::sub(u, v);
    const R a = Ln::takeLowLane(uPlusV, uMinusV);
    const R b = Ln::takeLowLane(uMinusV, uPlusV);
    const R aPlusC = Ln::add(a, c);  // x[2], x[0], x[1], x[3]
    const R aMinusC = Ln::sub(a, c); // x[10], x[8], x[9], x[11]
    const R bMinusW = Ln::sub(b, w); // x[14], x[4], x[5], x[7]
    const R bPlusW = Ln::add(b, w);  // x[6], x[12], x[13], x[15]
    constexpr int natural = pick(1, 2, 0, 3);
    Ln::storeUnaligned(dst, Ln::shuffle<natural>(aPlusC, aPlusC));
    Ln::storeUnaligned(dst + 8, Ln::shuffle<natural>(aMinusC, aMinusC));
    const R x4 = Ln::takeLowLane(bMinusW, bPlusW);
    const R x12 = Ln::takeLowLane(bPlusW, bMinusW);
    Ln::storeUnaligned(dst + 4, Ln::shuffle<natural>(x4, x4));
    Ln::storeUnaligned(dst + 12, Ln::shuffle<natural>(x12, x12));
}

// The first layer holds every input, so the samples may go straight to dst, even in place.
// The 32-point kernel's operations are counted in its SSE4.1 member, scalar code for SSE2 alone:
// compile dsp/primitives/fft/RealFftSmallShared.cpp with g++ -std=c++20 -O3 -ffp-contract=off
// -fno-tree-vectorize -I. -S and count the addss, subss and mulss from the label
// _Z27fftSmallRealInverse32_SSE41PKfPff to its .cfi_endproc: 99 + 79 and 44 (the scaled member's
// label _Z33fftSmallRealInverseScaled32_SSE41PKfPff, 32 mulss more).
template <int N, bool Scaled>
[[gnu::always_inline]] inline void smallRealInverse(const float* src, float* dst, float scale)
{
    if constexpr (N == 16)
        pairedRealInverse16<Scaled>(src, dst, scale);
    else
        inverseFromLayer<N>(inverseLayer<N, Scaled>(src, scale), dst, 1);
}
