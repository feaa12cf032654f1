#include "dsp/vector/PortableRealFft.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The complex FFT runs on n/2 values held as (re, im) pairs, with the positive exponent; the real
// split afterwards flips the imaginary parts to the negative exponent of the packed spectrum.
//
// After the bit-reversal permutation, every pass is a decimation-in-frequency pass seen through
// bit-reversed storage: the span grows (1, 4, 16, ... complex values) and each group of 4 spans
// turns by one twiddle of its own. Group g's twiddle is exp(i pi/2 phi(g)), phi(g) being the bits
// of g read backwards as a binary fraction (0.g0 g1 g2 ...). phi does not depend on the table's
// length, so one table, stored in bit-reversed order and read front to back, serves every pass
// and every smaller size.
namespace
{
// Four floats per vector. GCC and Clang lower these to the baseline SSE2 of x86-64 without
// processor-specific code. Every lane repeats the scalar operations of the transform on the same
// operands, so the results stay those of the scalar form bit for bit.
using Floats4 = float __attribute__((vector_size(16)));
using Bits4 = unsigned __attribute__((vector_size(16)));

constexpr unsigned signBit = 0x80000000u;

Floats4 load4(const float* p)
{
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Floats4 v)
{
    std::memcpy(p, &v, sizeof v);
}

Floats4 swapNeighbours(Floats4 v)
{
    return __builtin_shufflevector(v, v, 1, 0, 3, 2);
}

Floats4 negateOddLanes(Floats4 v)
{
    return reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(v) ^ Bits4{0, signBit, 0, signBit});
}

void swapComplex(float* a, int i, int j)
{
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, a + j, sizeof y);
    std::memcpy(a + i, &y, sizeof y);
    std::memcpy(a + j, &x, sizeof x);
}

// Permutes the n/2 complex values of a into bit-reversed order. A complex index is split into high
// and low fields of equal width with one or two middle bits between them; offsets[h] is the float
// offset of high field h reversed, so the partner of (high h, middle d, low l) is (high l, middle d
// reversed, low h) and no index is reversed bit by bit. Uses sqrt(n/4) offsets at most.
void bitReverse(int n, int* offsets, float* a)
{
    offsets[0] = 0;
    int fields = 1; // values of the high (and the low) field
    int highStride = n;
    while ((fields << 3) < highStride)
    {
        highStride >>= 1;
        for (int j = 0; j < fields; ++j)
            offsets[fields + j] = offsets[j] + highStride;
        fields <<= 1;
    }
    const int middle = 2 * fields; // floats per step of the middle bits
    if ((fields << 3) == highStride)
    {
        // Two middle bits: 01 and 10 trade places, 00 and 11 stay.
        for (int k = 0; k < fields; ++k)
        {
            for (int j = 0; j < k; ++j)
            {
                const int p = 2 * j + offsets[k];
                const int q = 2 * k + offsets[j];
                swapComplex(a, p, q);
                swapComplex(a, p + middle, q + 2 * middle);
                swapComplex(a, p + 2 * middle, q + middle);
                swapComplex(a, p + 3 * middle, q + 3 * middle);
            }
            const int p = 2 * k + offsets[k] + middle;
            swapComplex(a, p, p + middle);
        }
    }
    else
    {
        // One middle bit, its own reverse; equal high and low fields stay where they are.
        for (int k = 1; k < fields; ++k)
            for (int j = 0; j < k; ++j)
            {
                const int p = 2 * j + offsets[k];
                const int q = 2 * k + offsets[j];
                swapComplex(a, p, q);
                swapComplex(a, p + middle, q + middle);
            }
    }
}

// nw floats of twiddles: exp(i pi/2 c/(nw/2)) for c = 0 .. nw/2-1, the upper half of the quarter
// circle mirrored from the lower, then put into bit-reversed order. Marks the cosine table stale.
void makeTwiddles(int nw, int* work, float* w)
{
    work[0] = nw;
    work[1] = 1;
    if (nw <= 2)
        return; // sizes up to 8 need no twiddle
    const int nwh = nw >> 1;
    const float delta = std::atan(1.0f) / static_cast<float>(nwh);
    w[0] = 1.0f;
    w[1] = 0.0f;
    w[nwh] = std::cos(delta * static_cast<float>(nwh));
    w[nwh + 1] = w[nwh];
    for (int j = 2; j < nwh; j += 2)
    {
        const float x = std::cos(delta * static_cast<float>(j));
        const float y = std::sin(delta * static_cast<float>(j));
        w[j] = x;
        w[j + 1] = y;
        w[nw - j] = y;
        w[nw - j + 1] = x;
    }
    bitReverse(nw, work + 2, w);
}

// nc halved cosines and sines of the real split: c[j] = cos(2 pi j/n)/2 and c[nc-j] = sin(2 pi j/n)/2
// for n = 4 nc.
void makeCosTable(int nc, int* work, float* c)
{
    work[1] = nc;
    if (nc <= 1)
        return;
    const int nch = nc >> 1;
    const float delta = std::atan(1.0f) / static_cast<float>(nch);
    c[0] = std::cos(delta * static_cast<float>(nch));
    c[nch] = 0.5f * c[0];
    for (int j = 1; j < nch; ++j)
    {
        c[j] = 0.5f * std::cos(delta * static_cast<float>(j));
        c[nc - j] = 0.5f * std::sin(delta * static_cast<float>(j));
    }
}

struct GroupTwiddles
{
    float w1r, w1i, w2r, w2i, w3r, w3i;
};

// w1 is table entry g; its square is entry g/2, times i for odd g, because phi(2h) = phi(h)/2 and
// phi(2h+1) = 1/2 + phi(h)/2.
GroupTwiddles groupTwiddles(const float* w, int g)
{
    GroupTwiddles t{};
    t.w1r = w[2 * g];
    t.w1i = w[2 * g + 1];
    const float hr = w[g & ~1];
    const float hi = w[(g & ~1) + 1];
    t.w2r = (g & 1) != 0 ? -hi : hr;
    t.w2i = (g & 1) != 0 ? hr : hi;
    t.w3r = t.w1r * t.w2r - t.w1i * t.w2i;
    t.w3i = t.w1r * t.w2i + t.w1i * t.w2r;
    return t;
}

// The sums and differences a scalar radix-4 butterfly starts from, on the four complex values at a
// (runs of one value).
struct ScalarSums
{
    float x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;
};

ScalarSums scalarSums(const float* a)
{
    return {a[0] + a[2], a[1] + a[3], a[0] - a[2], a[1] - a[3], a[4] + a[6], a[5] + a[7], a[4] - a[6], a[5] - a[7]};
}

// The first pass's radix-4 butterfly in scalar form on the four complex values at a, for its groups
// 0 .. 3 and for the whole of 8 points.
void twiddledButterfly(float* a, const GroupTwiddles& t)
{
    const auto [x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i] = scalarSums(a);
    a[0] = x0r + x2r;
    a[1] = x0i + x2i;
    float yr = x0r - x2r;
    float yi = x0i - x2i;
    a[4] = t.w2r * yr - t.w2i * yi;
    a[5] = t.w2r * yi + t.w2i * yr;
    yr = x1r - x3i;
    yi = x1i + x3r;
    a[2] = t.w1r * yr - t.w1i * yi;
    a[3] = t.w1r * yi + t.w1i * yr;
    yr = x1r + x3i;
    yi = x1i - x3r;
    a[6] = t.w3r * yr - t.w3i * yi;
    a[7] = t.w3r * yi + t.w3i * yr;
}

template <bool Conjugate>
void plainButterfly(float* a)
{
    constexpr float s = Conjugate ? -1.0f : 1.0f;
    const auto [x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i] = scalarSums(a);
    a[0] = x0r + x2r;
    a[1] = s * (x0i + x2i);
    a[4] = x0r - x2r;
    a[5] = s * (x0i - x2i);
    a[2] = x1r - x3i;
    a[3] = s * (x1i + x3r);
    a[6] = x1r + x3i;
    a[7] = s * (x1i - x3r);
}

// From the first pass's output to the last pass's input the values are held in blocks of four:
// the real parts of complex values 4b .. 4b+3, then their imaginary parts, in the 8 floats the
// four would take as pairs. Spans from 4 values on keep their float distances, and a radix-4
// butterfly on four values at once needs no shuffle.
struct Block
{
    Floats4 re, im;
};

Block loadBlock(const float* p)
{
    return {load4(p), load4(p + 4)};
}

void storeBlock(float* p, const Block& v)
{
    store4(p, v.re);
    store4(p + 4, v.im);
}

Block operator+(const Block& a, const Block& b)
{
    return {a.re + b.re, a.im + b.im};
}

Block operator-(const Block& a, const Block& b)
{
    return {a.re - b.re, a.im - b.im};
}

Block times(Floats4 wr, Floats4 wi, const Block& y)
{
    return {wr * y.re - wi * y.im, wr * y.im + wi * y.re};
}

struct BlockQuad
{
    Block v0, v1, v2, v3;
};

// The radix-4 butterfly on four blocks u0 .. u3 before its twiddles: the sum, u0 - u1 + i (u2 - u3),
// u0 + u1 - u2 - u3 and u0 - u1 - i (u2 - u3).
BlockQuad radix4(const BlockQuad& u)
{
    const Block x0 = u.v0 + u.v1;
    const Block x1 = u.v0 - u.v1;
    const Block x2 = u.v2 + u.v3;
    const Block x3 = u.v2 - u.v3;
    return {x0 + x2, {x1.re - x3.im, x1.im + x3.re}, x0 - x2, {x1.re + x3.im, x1.im - x3.re}};
}

BlockQuad radix4Blocks(const float* p, int l)
{
    return radix4({loadBlock(p), loadBlock(p + l), loadBlock(p + 2 * l), loadBlock(p + 3 * l)});
}

Floats4 splat(float x)
{
    return Floats4{x, x, x, x};
}

// Outputs 1 .. 3 of a group's butterflies turned by its twiddles.
BlockQuad turned(const BlockQuad& r, const GroupTwiddles& t)
{
    return {r.v0, times(splat(t.w1r), splat(t.w1i), r.v1), times(splat(t.w2r), splat(t.w2i), r.v2),
            times(splat(t.w3r), splat(t.w3i), r.v3)};
}

// The four blocks at p, l floats apart.
void storeBlocks(float* p, int l, const BlockQuad& r)
{
    storeBlock(p, r.v0);
    storeBlock(p + l, r.v1);
    storeBlock(p + 2 * l, r.v2);
    storeBlock(p + 3 * l, r.v3);
}

void twiddledBlocks(float* a, int l, const GroupTwiddles& t)
{
    for (float* p = a; p < a + l; p += 8)
        storeBlocks(p, l, turned(radix4Blocks(p, l), t));
}

void plainBlocks(float* a, int l)
{
    for (float* p = a; p < a + l; p += 8)
        storeBlocks(p, l, radix4Blocks(p, l));
}

// The last pass writes pairs again. It conjugates its outputs on the backward transform, which with
// the conjugated input of the real split gives the negative exponent; Doubled folds in the
// caller's scaling by 2.
template <bool Conjugate, bool Doubled>
void storeLastOutput(float* p, const Block& v)
{
    const Floats4 two = {2.0f, 2.0f, 2.0f, 2.0f};
    const Floats4 re = Doubled ? two * v.re : v.re;
    const Floats4 im = Doubled ? two * (Conjugate ? -v.im : v.im) : (Conjugate ? -v.im : v.im);
    store4(p, __builtin_shufflevector(re, im, 0, 4, 1, 5));
    store4(p + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
}

template <bool Conjugate, bool Doubled>
void lastRadix4Pass(float* a, int l)
{
    for (float* p = a; p < a + l; p += 8)
    {
        const BlockQuad r = radix4Blocks(p, l);
        storeLastOutput<Conjugate, Doubled>(p, r.v0);
        storeLastOutput<Conjugate, Doubled>(p + l, r.v1);
        storeLastOutput<Conjugate, Doubled>(p + 2 * l, r.v2);
        storeLastOutput<Conjugate, Doubled>(p + 3 * l, r.v3);
    }
}

template <bool Conjugate, bool Doubled>
void lastRadix2Pass(float* a, int l)
{
    for (float* p = a; p < a + l; p += 8)
    {
        const Block x = loadBlock(p);
        const Block y = loadBlock(p + l);
        storeLastOutput<Conjugate, Doubled>(p, x + y);
        storeLastOutput<Conjugate, Doubled>(p + l, x - y);
    }
}

void radix4Pass(int n, int l, float* a, const float* w)
{
    plainBlocks(a, l);
    const int groupFloats = 4 * l;
    for (int g = 1, base = groupFloats; base < n; ++g, base += groupFloats)
        twiddledBlocks(a + base, l, groupTwiddles(w, g));
}

// A first-pass group's 8 floats, its four values as pairs, as its block.
void pairsToBlock(float* p)
{
    const Floats4 v01 = load4(p);
    const Floats4 v23 = load4(p + 4);
    store4(p, __builtin_shufflevector(v01, v23, 0, 2, 4, 6));
    store4(p + 4, __builtin_shufflevector(v01, v23, 1, 3, 5, 7));
}

// The first pass on its groups 0 .. 3 (as many as n/8) in scalar form, group 0 without
// twiddles, leaving blocks; for n >= 64 then group 0 of the second pass.
void firstGroups(int n, float* a, const float* w)
{
    const int groups = n / 8 < 4 ? n / 8 : 4;
    plainButterfly<false>(a);
    for (int g = 1; g < groups; ++g)
        twiddledButterfly(a + 8 * g, groupTwiddles(w, g));
    for (int g = 0; g < groups; ++g)
        pairsToBlock(a + 8 * g);
    if (n >= 64)
        plainBlocks(a, 8);
}

// The complex values at p and q (two floats each) in one vector, p's first.
Floats4 loadTwo(const float* p, const float* q)
{
    using Halves = std::uint64_t __attribute__((vector_size(16)));
    std::uint64_t lo;
    std::uint64_t hi;
    std::memcpy(&lo, p, sizeof lo);
    std::memcpy(&hi, q, sizeof hi);
    return reinterpret_cast<Floats4>(Halves{lo, hi});
}

// From 64 points on, the first two passes run together on each second-pass group g >= 1, the
// first pass's groups 4g .. 4g+3: four lanes t hold the four groups as blocks, and a
// transposition hands the second pass its blocks in registers. Where the inputs lie, in floats
// from value 0 of group 4g: lanes t = 0 and 1 are pairApart apart, t = 2 and 3 the same from
// secondPair on; value q of each group at q1, q2, q3. In place the groups follow each other.
struct SpreadLayout
{
    static constexpr bool inPlace = false;
    int pairApart, secondPair, q1, q2, q3;
};

struct InPlaceLayout
{
    static constexpr bool inPlace = true;
    static constexpr int pairApart = 8, secondPair = 16, q1 = 2, q2 = 4, q3 = 6;
};

// Complex values at p and p + apart, times the window's values there when Windowed.
template <bool Windowed>
Floats4 loadPair(const float* p, const float* window, int apart)
{
    const Floats4 v = loadTwo(p, p + apart);
    if constexpr (Windowed)
        return v * loadTwo(window, window + apart);
    return v;
}

template <bool Windowed, typename Layout>
Block loadLanes(const float* p, const float* window, const Layout& at)
{
    const Floats4 v01 = loadPair<Windowed>(p, window, at.pairApart);
    const Floats4 v23 = loadPair<Windowed>(p + at.secondPair, window + at.secondPair, at.pairApart);
    return {__builtin_shufflevector(v01, v23, 0, 2, 4, 6), __builtin_shufflevector(v01, v23, 1, 3, 5, 7)};
}

void transpose(Floats4& a, Floats4& b, Floats4& c, Floats4& d)
{
    const Floats4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Floats4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Floats4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Floats4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The first two passes from the second pass's group 1 on, each group g read from src (times the
// window at the same places) into its 32 floats at a + 32 g; in place src is a, else the
// natural order (see complexFftFrom), R being g reversed, kept up to date as g counts up. The
// first pass's w1 of groups 4g .. 4g+3 are four neighbours in the table, their squares entries
// 2g and 2g+1, the odd groups' times i.
template <bool Windowed, typename Layout>
void firstTwoPasses(int n, const float* src, const float* window, float* a, const float* w, const Layout& at)
{
    const int topBit = n >> 6;
    int reversed = 0;
    for (int g = 1; g < n >> 5; ++g)
    {
        int bit = topBit;
        while ((reversed & bit) != 0)
        {
            reversed ^= bit;
            bit >>= 1;
        }
        reversed |= bit;
        const int start = Layout::inPlace ? 32 * g : 2 * reversed;
        const float* p = src + start;
        const float* win = Windowed ? window + start : p; // never read without a window
        const BlockQuad u = {loadLanes<Windowed>(p, win, at), loadLanes<Windowed>(p + at.q1, win + at.q1, at),
                             loadLanes<Windowed>(p + at.q2, win + at.q2, at),
                             loadLanes<Windowed>(p + at.q3, win + at.q3, at)};
        const Floats4 e01 = load4(w + 8 * g);
        const Floats4 e23 = load4(w + 8 * g + 4);
        const Floats4 w1r = __builtin_shufflevector(e01, e23, 0, 2, 4, 6);
        const Floats4 w1i = __builtin_shufflevector(e01, e23, 1, 3, 5, 7);
        const Floats4 h = load4(w + 4 * g);
        const Floats4 w2r = negateOddLanes(h);
        const Floats4 w2i = swapNeighbours(h);
        const Floats4 w3r = w1r * w2r - w1i * w2i;
        const Floats4 w3i = w1r * w2i + w1i * w2r;
        const BlockQuad r = radix4(u);
        BlockQuad o = {r.v0, times(w1r, w1i, r.v1), times(w2r, w2i, r.v2), times(w3r, w3i, r.v3)};
        transpose(o.v0.re, o.v1.re, o.v2.re, o.v3.re);
        transpose(o.v0.im, o.v1.im, o.v2.im, o.v3.im);
        storeBlocks(a + 32 * g, 8, turned(radix4(o), groupTwiddles(w, g)));
    }
}

// The passes from a span of firstSpan floats on, for n >= 16: radix-4 with spans of 8, 32, ...
// floats while four spans are shorter than n, then one pass without twiddles, radix-4 when four
// spans make exactly n, else radix-2.
template <bool Backward, bool Doubled>
void laterPasses(int n, float* a, const float* w, int firstSpan)
{
    int l = firstSpan;
    for (; 4 * l < n; l *= 4)
        radix4Pass(n, l, a, w);
    if (4 * l == n)
        lastRadix4Pass<Backward, Doubled>(a, l);
    else
        lastRadix2Pass<Backward, Doubled>(a, l);
}

// n/2 complex points in bit-reversed order to natural order, in place.
template <bool Backward>
void complexFft(int n, float* a, const float* w)
{
    if (n == 4)
    {
        const float xr = a[0] - a[2];
        const float xi = a[1] - a[3];
        a[0] += a[2];
        a[1] += a[3];
        a[2] = xr;
        a[3] = xi;
        return;
    }
    if (n == 8)
    {
        plainButterfly<Backward>(a);
        return;
    }
    firstGroups(n, a, w);
    if (n < 64)
    {
        laterPasses<Backward, false>(n, a, w, 8);
        return;
    }
    firstTwoPasses<false>(n, a, a, a, w, InPlaceLayout{});
    laterPasses<Backward, false>(n, a, w, 32);
}

// The same from n/2 complex values in natural order at src (times the window when Windowed) into
// a, the bit reversal folded into the first passes' reads; n >= 16. After the bit reversal value
// q of first-pass group g sits at complex index rev(q) n/8 + rev(g), g reversed over its
// log2(n/8) bits; for g = 4G + t that is rev(q) n/8 + rev(t) n/32 + R, R being G reversed over
// log2(n/32) bits.
template <bool Windowed, bool Backward, bool Doubled>
void complexFftFrom(int n, const float* src, const float* window, float* a, const float* w)
{
    constexpr int reversed2[4] = {0, 2, 1, 3};
    const int groups = n / 8 < 4 ? n / 8 : 4;
    for (int t = 0; t < groups; ++t)
        for (int q = 0; q < 4; ++q)
        {
            const int f = reversed2[q] * n / 4 + reversed2[t] * n / 16;
            float* to = a + 8 * t + 2 * q;
            to[0] = Windowed ? window[f] * src[f] : src[f];
            to[1] = Windowed ? window[f + 1] * src[f + 1] : src[f + 1];
        }
    firstGroups(n, a, w);
    if (n < 64)
    {
        laterPasses<Backward, Doubled>(n, a, w, 8);
        return;
    }
    const SpreadLayout spread = {n >> 3, n >> 4, n >> 1, n >> 2, 3 * (n >> 2)};
    firstTwoPasses<Windowed>(n, src, window, a, w, spread);
    laterPasses<Backward, Doubled>(n, a, w, 32);
}

// The real split's twiddles for bins c .. c+3 of the half-size spectrum: wkr = 1/2 - c[nc - kk]
// and wki = c[kk] with kk = c ks. With the tables of the transform's own size ks is 1 and each
// four table values are one load.
struct SplitTwiddles
{
    Floats4 wkr, wki;
};

template <bool OwnSize>
SplitTwiddles splitTwiddles(const float* c, int nc, int kk, int ks)
{
    const Floats4 half = {0.5f, 0.5f, 0.5f, 0.5f};
    if constexpr (OwnSize)
    {
        const Floats4 cosines = load4(c + nc - kk - 3);
        return {half - __builtin_shufflevector(cosines, cosines, 3, 2, 1, 0), load4(c + kk)};
    }
    return {half - Floats4{c[nc - kk], c[nc - kk - ks], c[nc - kk - 2 * ks], c[nc - kk - 3 * ks]},
            Floats4{c[kk], c[kk + ks], c[kk + 2 * ks], c[kk + 3 * ks]}};
}

// Pairs bins j/2 and (n - j)/2 of the half-size complex spectrum s into a (s may be a), four
// values of j at a time as blocks, the high ends read backwards, while all four stay below n/2.
// Forward turns the complex result into the real spectrum; else the inverse, which leaves the
// half-size spectrum conjugated for the backward complex FFT. Returns the first j left.
template <bool Forward, bool OwnSize>
int realSplitBlocks(int n, const float* s, float* a, int nc, const float* c, int ks)
{
    const int m = n >> 1;
    int j = 2;
    for (int kk = ks; j + 6 < m; j += 8, kk += 4 * ks)
    {
        const int k = n - j;
        const Floats4 lo01 = load4(s + j);
        const Floats4 lo23 = load4(s + j + 4);
        const Floats4 hi10 = load4(s + k - 2);
        const Floats4 hi32 = load4(s + k - 6);
        const Block lo = {__builtin_shufflevector(lo01, lo23, 0, 2, 4, 6),
                          __builtin_shufflevector(lo01, lo23, 1, 3, 5, 7)};
        const Block hi = {__builtin_shufflevector(hi10, hi32, 2, 0, 6, 4),
                          __builtin_shufflevector(hi10, hi32, 3, 1, 7, 5)};
        const SplitTwiddles t = splitTwiddles<OwnSize>(c, nc, kk, ks);
        const Floats4 xr = lo.re - hi.re;
        const Floats4 xi = lo.im + hi.im;
        const Floats4 yr = t.wkr * xr - t.wki * xi;
        const Floats4 yi = t.wkr * xi + t.wki * xr;
        const Block newLo = {lo.re - yr, Forward ? yi - lo.im : lo.im - yi};
        const Block newHi = {hi.re + yr, Forward ? yi - hi.im : hi.im - yi};
        store4(a + j, __builtin_shufflevector(newLo.re, newLo.im, 0, 4, 1, 5));
        store4(a + j + 4, __builtin_shufflevector(newLo.re, newLo.im, 2, 6, 3, 7));
        store4(a + k - 2, __builtin_shufflevector(newHi.re, newHi.im, 1, 5, 0, 4));
        store4(a + k - 6, __builtin_shufflevector(newHi.re, newHi.im, 3, 7, 2, 6));
    }
    return j;
}

// The whole split, the blocks then one value of j at a time. Bin n/4 pairs with itself and is left
// alone.
template <bool Forward>
void realSplit(int n, const float* s, float* a, int nc, const float* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int j = ks == 1 ? realSplitBlocks<Forward, true>(n, s, a, nc, c, ks)
                    : realSplitBlocks<Forward, false>(n, s, a, nc, c, ks);
    for (int kk = ks * j / 2; j < m; j += 2, kk += ks)
    {
        const int k = n - j;
        const float wkr = 0.5f - c[nc - kk];
        const float wki = c[kk];
        const float xr = s[j] - s[k];
        const float xi = s[j + 1] + s[k + 1];
        const float yr = wkr * xr - wki * xi;
        const float yi = wkr * xi + wki * xr;
        const float loIm = s[j + 1];
        const float hiIm = s[k + 1];
        a[j] = s[j] - yr;
        a[j + 1] = Forward ? yi - loIm : loIm - yi;
        a[k] = s[k] + yr;
        a[k + 1] = Forward ? yi - hiIm : hiIm - yi;
    }
}

// The inverse split from the packed spectrum s into a (s may be a), after undoing the packing of
// bins 0 and n/2. Bin n/4 keeps its imaginary part: the backward transform would negate it twice.
void realBackwardPre(int n, const float* s, float* a, int nc, const float* c)
{
    const int m = n >> 1;
    const float half = 0.5f * (s[0] - s[1]);
    a[0] = s[0] - half;
    a[1] = -half;
    a[m] = s[m];
    a[m + 1] = s[m + 1];
    realSplit<false>(n, s, a, nc, c);
}

struct Tables
{
    const float* w;
    int nc;
    const float* c;
};

// Builds the tables when n outgrows them.
Tables tablesFor(int n, int* bitReversalWork, float* trigTable)
{
    int nw = bitReversalWork[0];
    if (n > 4 * nw)
    {
        nw = n >> 2;
        makeTwiddles(nw, bitReversalWork, trigTable);
    }
    int nc = bitReversalWork[1];
    if (n > 4 * nc)
    {
        nc = n >> 2;
        makeCosTable(nc, bitReversalWork, trigTable + nw);
    }
    return {trigTable, nc, trigTable + nw};
}

// Packs the real bins 0 and n/2 into a[0] and a[1] and turns bin n/4 to the negative exponent.
void packEnds(int n, float* a)
{
    const float nyquist = a[0] - a[1];
    a[0] += a[1];
    a[1] = nyquist;
    a[n / 2 + 1] = -a[n / 2 + 1];
}
} // namespace

void portableRealFft(int n, int direction, float* a, int* bitReversalWork, float* trigTable) noexcept
{
    const Tables t = tablesFor(n, bitReversalWork, trigTable);
    if (n == 4)
    {
        if (direction < 0)
        {
            a[3] = -a[3];
            a[1] = 0.5f * (a[0] - a[1]);
            a[0] -= a[1];
        }
        complexFft<false>(n, a, t.w); // two points: the same transform both ways
        if (direction >= 0)
            packEnds(n, a);
    }
    else if (direction >= 0)
    {
        bitReverse(n, bitReversalWork + 2, a);
        complexFft<false>(n, a, t.w);
        realSplit<true>(n, a, a, t.nc, t.c);
        packEnds(n, a);
    }
    else
    {
        realBackwardPre(n, a, a, t.nc, t.c);
        bitReverse(n, bitReversalWork + 2, a);
        complexFft<true>(n, a, t.w);
    }
}

void portableRealFftForwardFrom(int n, const float* src, const float* window, float* dst, int* bitReversalWork,
                                float* trigTable) noexcept
{
    if (n < 16)
    {
        for (int j = 0; j < n; ++j)
            dst[j] = window != nullptr ? window[j] * src[j] : src[j];
        portableRealFft(n, 1, dst, bitReversalWork, trigTable);
        return;
    }
    const Tables t = tablesFor(n, bitReversalWork, trigTable);
    if (window != nullptr)
        complexFftFrom<true, false, false>(n, src, window, dst, t.w);
    else
        complexFftFrom<false, false, false>(n, src, nullptr, dst, t.w);
    realSplit<true>(n, dst, dst, t.nc, t.c);
    packEnds(n, dst);
}

void portableRealFftInverseFrom(int n, const float* src, float* scratch, float* dst, int* bitReversalWork,
                                float* trigTable) noexcept
{
    if (n < 16)
    {
        for (int j = 0; j < n; ++j)
            dst[j] = src[j];
        portableRealFft(n, -1, dst, bitReversalWork, trigTable);
        for (int j = 0; j < n; ++j)
            dst[j] = 2.0f * dst[j];
        return;
    }
    const Tables t = tablesFor(n, bitReversalWork, trigTable);
    realBackwardPre(n, src, scratch, t.nc, t.c);
    complexFftFrom<false, true, true>(n, scratch, nullptr, dst, t.w);
}
