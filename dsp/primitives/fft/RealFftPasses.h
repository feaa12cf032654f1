// The passes of the direct complex core, written once for every build. Included inside a build's
// anonymous namespace after its lanes type, named Lanes.
//
// Between the passes the data are in SplitComplexLayout: groups of Lanes::lanes complex values, each
// group its real parts then its imaginary parts, so every butterfly works on whole vectors. S is the sign of the
// exponent: -1 forward, +1 inverse; the inverse reads the forward twiddles conjugated.

using Reg = Lanes::Reg;
constexpr std::size_t V = Lanes::lanes;

#include "dsp/primitives/fft/FftButterfly.h"

Cx<Lanes> loadGroup(const float* p)
{
    return {Lanes::load(p), Lanes::load(p + V)};
}

void storeGroup(float* p, Cx<Lanes> x)
{
    Lanes::store(p, x.re);
    Lanes::store(p + V, x.im);
}

// x times the stored twiddle (c + i t), or times its conjugate in the inverse.
template <int S>
Cx<Lanes> twiddle(Cx<Lanes> x, Reg c, Reg t)
{
    if constexpr (S < 0)
        return {Lanes::sub(Lanes::mul(c, x.re), Lanes::mul(t, x.im)),
                Lanes::add(Lanes::mul(c, x.im), Lanes::mul(t, x.re))};
    else
        return {Lanes::add(Lanes::mul(c, x.re), Lanes::mul(t, x.im)),
                Lanes::sub(Lanes::mul(c, x.im), Lanes::mul(t, x.re))};
}

// out[r] = sum_q b[q] w8^(qr): sums and differences of b[q] and b[q + 4]; the differences turned by
// w8^q feed the odd outputs, the sums the even ones.
template <int S, float RootHalf>
[[gnu::always_inline]] inline void butterfly8(const Cx<Lanes>* b, Cx<Lanes>* out)
{
    const Reg plus = Lanes::broadcast(RootHalf);
    const Reg minus = Lanes::broadcast(-RootHalf);
    Cx<Lanes> s[4];
    Cx<Lanes> d[4];
    for (int q = 0; q < 4; ++q)
    {
        s[q] = add(b[q], b[q + 4]);
        d[q] = sub(b[q], b[q + 4]);
    }
    const Cx<Lanes> d1 = d[1];
    const Cx<Lanes> d2 = d[2];
    const Cx<Lanes> d3 = d[3];
    if constexpr (S < 0)
    {
        d[1] = {Lanes::mul(Lanes::add(d1.re, d1.im), plus), Lanes::mul(Lanes::sub(d1.im, d1.re), plus)};
        d[2] = {d2.im, Lanes::negate(d2.re)};
        d[3] = {Lanes::mul(Lanes::sub(d3.im, d3.re), plus), Lanes::mul(Lanes::add(d3.re, d3.im), minus)};
    }
    else
    {
        d[1] = {Lanes::mul(Lanes::sub(d1.re, d1.im), plus), Lanes::mul(Lanes::add(d1.im, d1.re), plus)};
        d[2] = {Lanes::negate(d2.im), d2.re};
        d[3] = {Lanes::mul(Lanes::add(d3.re, d3.im), minus), Lanes::mul(Lanes::sub(d3.re, d3.im), plus)};
    }
    Cx<Lanes> even[4];
    Cx<Lanes> odd[4];
    butterfly4<Lanes, S>(s[0], s[1], s[2], s[3], even);
    butterfly4<Lanes, S>(d[0], d[1], d[2], d[3], odd);
    for (int r = 0; r < 4; ++r)
    {
        out[2 * r] = even[r];
        out[2 * r + 1] = odd[r];
    }
}

// Pass 1: radix 4 without twiddles, reading the source in bit-reversed order. Butterfly j takes
// z[j + p n/4] and writes its four outputs to positions 4 rev(j) .. 4 rev(j) + 3. Four butterflies
// at a time are computed with one butterfly per lane and turned by a transpose into one butterfly
// per register; with eight lanes their partners j + n/8, whose outputs complete the groups of
// eight, ride in the high half. A window, when given, multiplies each source float as it is read,
// before the parts are split: the same products as a separate windowing pass, without its trip
// through memory.
template <int S, bool Windowed>
[[gnu::always_inline]] inline void firstPassButterflies(const float* src, const float* window, std::size_t n,
                                                        std::size_t j, Cx<Lanes>* y)
{
    const std::size_t quarter = n / 4;
    const auto partner = static_cast<std::ptrdiff_t>(2 * (n / 8));
    Cx<Lanes> a[4];
    for (std::size_t p = 0; p < 4; ++p)
    {
        const std::size_t at = 2 * (j + p * quarter);
        Reg floats0; // values 0, 1 (and their partners)
        Reg floats1; // values 2, 3
        Lanes::loadComplexFloats(src + at, partner, floats0, floats1);
        if constexpr (Windowed)
        {
            Reg window0;
            Reg window1;
            Lanes::loadComplexFloats(window + at, partner, window0, window1);
            floats0 = Lanes::mul(floats0, window0);
            floats1 = Lanes::mul(floats1, window1);
        }
        Lanes::splitComplex(floats0, floats1, a[p].re, a[p].im);
    }
    butterfly4<Lanes, S>(a[0], a[1], a[2], a[3], y);
    Lanes::transpose(y[0].re, y[1].re, y[2].re, y[3].re);
    Lanes::transpose(y[0].im, y[1].im, y[2].im, y[3].im);
}

// The group of output u of the butterflies from j: its place in the area, in floats.
std::size_t firstPassPlace(const std::int32_t* bitReverse, std::size_t j, std::size_t u)
{
    return 4 * static_cast<std::size_t>(bitReverse[j + u]);
}

template <int S, bool Windowed>
void firstPassQuad(const float* src, const float* window, float* area, std::size_t n, const std::int32_t* bitReverse,
                   std::size_t j)
{
    Cx<Lanes> y[4];
    firstPassButterflies<S, Windowed>(src, window, n, j, y);
    for (std::size_t u = 0; u < 4; ++u)
        storeGroup(area + firstPassPlace(bitReverse, j, u), y[u]);
}

// The walk reads every eighth entry of the bit-reversal table: entry 8t gives j0 = 2 B[8t], whose
// butterflies j0 .. j0 + 3 and j0 + n/8 .. j0 + n/8 + 3 fill the strips of 8 values that start at
// 8t + m n/4 (m = 0 .. 3), so consecutive steps write next to each other.
template <int S, bool Windowed>
void firstPass(const float* src, const float* window, float* area, std::size_t n, const std::int32_t* bitReverse)
{
    for (std::size_t t = 0; t < n / 32; ++t)
    {
        const std::size_t j0 = 2 * static_cast<std::size_t>(bitReverse[8 * t]);
        firstPassQuad<S, Windowed>(src, window, area, n, bitReverse, j0);
        if constexpr (V == 4)
            firstPassQuad<S, Windowed>(src, window, area, n, bitReverse, j0 + n / 8);
    }
}

// Block position of the datum that carries exponent q: the bit reversal of q.
constexpr int reversed4[] = {0, 2, 1, 3};
constexpr int reversed8[] = {0, 4, 2, 6, 1, 5, 3, 7};

// Where a pass puts its results: back into the area, or (a last pass) into dst as interleaved pairs
// or as split groups with stores that need no alignment.
enum class PassStore
{
    area,
    interleaved,
    split,
};

// A radix-R pass from blocks of m values (m a multiple of the lanes) to blocks of R m over `values`
// values. The twiddle segment holds, per run of V values k, for q = 1 .. R-1, V cosines and V
// negated sines of 2 pi q k/(R m); every group of R blocks reads the same segment. dst may be the
// work area itself: each step reads all of its inputs before it writes the same addresses. A radix-8
// pass turns by RootHalf for sqrt(1/2).
template <int R, int S, PassStore Store, float RootHalf = rootHalf>
void radixPass(float* area, std::size_t values, std::size_t m, const float* twiddles, float* dst)
{
    const int* reversed = R == 4 ? reversed4 : reversed8;
    for (std::size_t run = 0; run < values; run += R * m)
    {
        const float* t = twiddles;
        for (std::size_t k = 0; k < m; k += V, t += 2 * V * (R - 1))
        {
            Cx<Lanes> b[R];
            b[0] = loadGroup(area + 2 * (run + k));
            for (int q = 1; q < R; ++q)
            {
                const float* tq = t + 2 * V * static_cast<std::size_t>(q - 1);
                const std::size_t p = static_cast<std::size_t>(reversed[q]);
                b[q] = twiddle<S>(loadGroup(area + 2 * (run + p * m + k)), Lanes::load(tq), Lanes::load(tq + V));
            }
            Cx<Lanes> out[R];
            if constexpr (R == 4)
                butterfly4<Lanes, S>(b[0], b[1], b[2], b[3], out);
            else
                butterfly8<S, RootHalf>(b, out);
            for (std::size_t r = 0; r < R; ++r)
            {
                const std::size_t at = 2 * (run + r * m + k);
                if constexpr (Store == PassStore::interleaved)
                    Lanes::storeComplex(dst + at, out[r].re, out[r].im);
                else if constexpr (Store == PassStore::split)
                {
                    Lanes::storeUnaligned(dst + at, out[r].re);
                    Lanes::storeUnaligned(dst + at + V, out[r].im);
                }
                else
                    storeGroup(area + at, out[r]);
            }
        }
    }
}
