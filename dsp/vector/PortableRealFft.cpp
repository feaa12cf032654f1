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
// Two complex values (re, im, re, im) per vector. GCC and Clang lower these to the baseline SSE2
// of x86-64 without processor-specific code. Every lane repeats the scalar operations of the
// transform on the same operands, so the results stay those of the scalar form bit for bit.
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

Floats4 swapReIm(Floats4 v)
{
    return __builtin_shufflevector(v, v, 1, 0, 3, 2);
}

Floats4 negateRe(Floats4 v)
{
    return reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(v) ^ Bits4{signBit, 0, signBit, 0});
}

// A twiddle per lane pair as re = (wr, wr) and im = (-wi, wi): re y + im swapReIm(y) gives
// (wr yr + (-wi) yi, wr yi + wi yr), the scalar wr yr - wi yi and wr yi + wi yr exactly.
struct Twiddle4
{
    Floats4 re;
    Floats4 im;
};

// From (w0r, w0i, w1r, w1i), a different twiddle in each half.
Twiddle4 spread(Floats4 w)
{
    return {__builtin_shufflevector(w, w, 0, 0, 2, 2), negateRe(__builtin_shufflevector(w, w, 1, 1, 3, 3))};
}

Floats4 turn(const Twiddle4& t, Floats4 y)
{
    return t.re * y + t.im * swapReIm(y);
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

// The four complex inputs or outputs of a radix-4 butterfly, one per lane pair.
struct Quad4
{
    Floats4 v0, v1, v2, v3;
};

// The butterfly before its twiddles: the sum, u0 - u1 + i (u2 - u3), u0 + u1 - u2 - u3 and
// u0 - u1 - i (u2 - u3).
Quad4 radix4(const Quad4& u)
{
    const Floats4 x0 = u.v0 + u.v1;
    const Floats4 x1 = u.v0 - u.v1;
    const Floats4 x2 = u.v2 + u.v3;
    const Floats4 x3 = u.v2 - u.v3;
    const Floats4 ix3 = negateRe(swapReIm(x3)); // (-x3i, x3r): x1 + ix3 is x1r - x3i, x1i + x3r
    return {x0 + x2, x1 + ix3, x0 - x2, x1 - ix3};
}

// Radix-4 butterfly on the four complex values at a (runs of one value), in scalar form for the
// groups that do not fill a vector pair.
void twiddledButterfly(float* a, const GroupTwiddles& t)
{
    const float x0r = a[0] + a[2];
    const float x0i = a[1] + a[3];
    const float x1r = a[0] - a[2];
    const float x1i = a[1] - a[3];
    const float x2r = a[4] + a[6];
    const float x2i = a[5] + a[7];
    const float x3r = a[4] - a[6];
    const float x3i = a[5] - a[7];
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
    const float x0r = a[0] + a[2];
    const float x0i = a[1] + a[3];
    const float x1r = a[0] - a[2];
    const float x1i = a[1] - a[3];
    const float x2r = a[4] + a[6];
    const float x2i = a[5] + a[7];
    const float x3r = a[4] - a[6];
    const float x3i = a[5] - a[7];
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

// Two pairs' worth of outputs (q = 0 .. 3, each (re, im) of group g then of group g + 1) as the
// blocks of groups g and g + 1 at p.
void storeTwoBlocks(float* p, Floats4 o0, Floats4 o1, Floats4 o2, Floats4 o3)
{
    const Floats4 t0 = __builtin_shufflevector(o0, o1, 0, 4, 1, 5);
    const Floats4 t1 = __builtin_shufflevector(o2, o3, 0, 4, 1, 5);
    const Floats4 t2 = __builtin_shufflevector(o0, o1, 2, 6, 3, 7);
    const Floats4 t3 = __builtin_shufflevector(o2, o3, 2, 6, 3, 7);
    store4(p, __builtin_shufflevector(t0, t1, 0, 1, 4, 5));
    store4(p + 4, __builtin_shufflevector(t0, t1, 2, 3, 6, 7));
    store4(p + 8, __builtin_shufflevector(t2, t3, 0, 1, 4, 5));
    store4(p + 12, __builtin_shufflevector(t2, t3, 2, 3, 6, 7));
}

struct BlockQuad
{
    Block v0, v1, v2, v3;
};

// The radix-4 butterfly on four blocks, before the twiddles (see radix4).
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

void twiddledBlocks(float* a, int l, const GroupTwiddles& t)
{
    for (float* p = a; p < a + l; p += 8)
    {
        const BlockQuad r = turned(radix4Blocks(p, l), t);
        storeBlock(p, r.v0);
        storeBlock(p + l, r.v1);
        storeBlock(p + 2 * l, r.v2);
        storeBlock(p + 3 * l, r.v3);
    }
}

void plainBlocks(float* a, int l)
{
    for (float* p = a; p < a + l; p += 8)
    {
        const BlockQuad r = radix4Blocks(p, l);
        storeBlock(p, r.v0);
        storeBlock(p + l, r.v1);
        storeBlock(p + 2 * l, r.v2);
        storeBlock(p + 3 * l, r.v3);
    }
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

// The first pass has one butterfly per group, so a vector takes two groups side by side: g even
// and g + 1. Their w1 are neighbours in the table, and both squares come from entry g/2, the odd
// group's times i. p is where the two groups' blocks go.
void firstPassPair(float* p, const Quad4& u, const float* w, int g)
{
    const Quad4 r = radix4(u);
    const Floats4 w1 = load4(w + 2 * g);
    const float hr = w[g];
    const float hi = w[g + 1];
    const Floats4 w2 = {hr, hi, -hi, hr};
    const Twiddle4 t1 = spread(w1);
    const Floats4 o1 = turn(t1, r.v1);
    const Floats4 o2 = turn(spread(w2), r.v2);
    const Floats4 o3 = turn(spread(turn(t1, w2)), r.v3);
    storeTwoBlocks(p, r.v0, o1, o2, o3);
}

// The 16 floats of groups g and g + 1 as their butterflies' inputs.
Quad4 pairInputs(const float* p)
{
    const Floats4 u01 = load4(p);
    const Floats4 u23 = load4(p + 4);
    const Floats4 v01 = load4(p + 8);
    const Floats4 v23 = load4(p + 12);
    return {__builtin_shufflevector(u01, v01, 0, 1, 4, 5), __builtin_shufflevector(u01, v01, 2, 3, 6, 7),
            __builtin_shufflevector(u23, v23, 0, 1, 4, 5), __builtin_shufflevector(u23, v23, 2, 3, 6, 7)};
}

// Groups 0 and 1 in scalar form (group 0 has no twiddles), then into blocks.
void firstTwoGroups(float* a, const float* w)
{
    plainButterfly<false>(a);
    twiddledButterfly(a + 8, groupTwiddles(w, 1));
    const Quad4 o = pairInputs(a);
    storeTwoBlocks(a, o.v0, o.v1, o.v2, o.v3);
}

void firstRadix4Pass(int n, float* a, const float* w)
{
    firstTwoGroups(a, w);
    for (int g = 2; 8 * g < n; g += 2)
        firstPassPair(a + 8 * g, pairInputs(a + 8 * g), w, g);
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

// Inputs of groups g and g + 1 read from the natural order: after the bit reversal, group g's
// value q sits at complex index rev(q) n/8 + r, r being g reversed over its log2(n/8) bits, and
// group g + 1's at n/16 further. Windowed multiplies every sample by its window value, as the
// caller would have before the transform.
template <bool Windowed>
Quad4 gatheredInputs(const float* src, const float* window, int n, int r)
{
    const int quarter = n / 4; // floats between the values q = 0 and q = 2 of a group
    const int neighbour = n / 8;
    const int offsets[4] = {2 * r, 2 * r + 2 * quarter, 2 * r + quarter, 2 * r + 3 * quarter};
    Floats4 u[4];
    for (int q = 0; q < 4; ++q)
    {
        u[q] = loadTwo(src + offsets[q], src + offsets[q] + neighbour);
        if constexpr (Windowed)
            u[q] = u[q] * loadTwo(window + offsets[q], window + offsets[q] + neighbour);
    }
    return {u[0], u[1], u[2], u[3]};
}

// The bit reversal and the first pass in one sweep, from src (times the window) into a. Walks r
// upwards and keeps g as its reverse; n >= 16.
template <bool Windowed>
void gatheredFirstPass(int n, const float* src, const float* window, float* a, const float* w)
{
    const Quad4 u = gatheredInputs<Windowed>(src, window, n, 0);
    store4(a, __builtin_shufflevector(u.v0, u.v1, 0, 1, 4, 5));
    store4(a + 4, __builtin_shufflevector(u.v2, u.v3, 0, 1, 4, 5));
    store4(a + 8, __builtin_shufflevector(u.v0, u.v1, 2, 3, 6, 7));
    store4(a + 12, __builtin_shufflevector(u.v2, u.v3, 2, 3, 6, 7));
    firstTwoGroups(a, w);
    const int topBit = n / 16; // the highest of g's log2(n/8) bits, the one r counts in; g stays even
    int g = 0;
    for (int r = 1; r < n / 16; ++r)
    {
        int bit = topBit;
        while ((g & bit) != 0)
        {
            g ^= bit;
            bit >>= 1;
        }
        g |= bit;
        firstPassPair(a + 8 * g, gatheredInputs<Windowed>(src, window, n, r), w, g);
    }
}

// Float offsets of the values of a second-pass group from its first: rev(t) n/16 for the lanes
// t = 1 .. 3, rev(q) n/4 for the values q = 1 .. 3 of a first-pass group.
struct GatherOffsets
{
    int t1, t2, t3, q1, q2, q3;
};

// Complex values at p and p + apart, times the window's values there when Windowed.
template <bool Windowed>
Floats4 gatheredPair(const float* p, const float* window, int apart)
{
    const Floats4 v = loadTwo(p, p + apart);
    if constexpr (Windowed)
        return v * loadTwo(window, window + apart);
    return v;
}

// For n >= 64 the gather also takes the second pass along: its group G (32 floats) is the first
// pass's groups 4G .. 4G+3. Value q of group 4G + t sits at complex index
// rev(q) n/8 + rev(t) n/32 + R before the bit reversal, R being G reversed over its log2(n/32)
// bits; with t in the lanes the first pass runs on blocks, and a transposition hands the second
// pass its blocks in registers.
template <bool Windowed>
Block gatheredBlock(const float* p, const float* window, const GatherOffsets& o)
{
    const Floats4 v01 = gatheredPair<Windowed>(p, window, o.t1);
    const Floats4 v23 = gatheredPair<Windowed>(p + o.t2, window + o.t2, o.t1);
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

// Second-pass group g >= 1 from the natural order (p and window at its value 0) into its 32
// floats at out. The first pass's w1 of groups 4g .. 4g+3 are four neighbours in the table,
// their squares entries 2g and 2g+1, the odd groups' times i.
template <bool Windowed>
void gatheredTwoPasses(const float* p, const float* window, const GatherOffsets& at, float* out, const float* w, int g)
{
    const BlockQuad u = {gatheredBlock<Windowed>(p, window, at), gatheredBlock<Windowed>(p + at.q1, window + at.q1, at),
                         gatheredBlock<Windowed>(p + at.q2, window + at.q2, at),
                         gatheredBlock<Windowed>(p + at.q3, window + at.q3, at)};
    const Floats4 e01 = load4(w + 8 * g);
    const Floats4 e23 = load4(w + 8 * g + 4);
    const Floats4 w1r = __builtin_shufflevector(e01, e23, 0, 2, 4, 6);
    const Floats4 w1i = __builtin_shufflevector(e01, e23, 1, 3, 5, 7);
    const Floats4 h = load4(w + 4 * g);
    const Floats4 w2r = reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(h) ^ Bits4{0, signBit, 0, signBit});
    const Floats4 w2i = swapReIm(h);
    const Floats4 w3r = w1r * w2r - w1i * w2i;
    const Floats4 w3i = w1r * w2i + w1i * w2r;
    const BlockQuad r = radix4(u);
    BlockQuad o = {r.v0, times(w1r, w1i, r.v1), times(w2r, w2i, r.v2), times(w3r, w3i, r.v3)};
    transpose(o.v0.re, o.v1.re, o.v2.re, o.v3.re);
    transpose(o.v0.im, o.v1.im, o.v2.im, o.v3.im);
    const BlockQuad s = turned(radix4(o), groupTwiddles(w, g));
    storeBlock(out, s.v0);
    storeBlock(out + 8, s.v1);
    storeBlock(out + 16, s.v2);
    storeBlock(out + 24, s.v3);
}

// The bit reversal and the first two passes in one sweep, n >= 64. Group 0 of the second pass
// (first-pass groups 0 .. 3, of which group 0 has no twiddles) goes the scalar way.
template <bool Windowed>
void gatheredFirstPasses(int n, const float* src, const float* window, float* a, const float* w)
{
    constexpr int reversed2[4] = {0, 2, 1, 3};
    for (int t = 0; t < 4; ++t)
        for (int q = 0; q < 4; ++q)
        {
            const int f = reversed2[q] * n / 4 + reversed2[t] * n / 16;
            float* to = a + 8 * t + 2 * q;
            to[0] = Windowed ? window[f] * src[f] : src[f];
            to[1] = Windowed ? window[f + 1] * src[f + 1] : src[f + 1];
        }
    firstTwoGroups(a, w);
    firstPassPair(a + 16, pairInputs(a + 16), w, 2);
    plainBlocks(a, 8);
    const GatherOffsets o = {n >> 3, n >> 4, 3 * (n >> 4), n >> 1, n >> 2, 3 * (n >> 2)};
    const float* windowOrSrc = Windowed ? window : src; // never read without a window
    const int topBit = n >> 6; // the highest of g's log2(n/32) bits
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
        gatheredTwoPasses<Windowed>(src + 2 * reversed, windowOrSrc + 2 * reversed, o, a + 32 * g, w, g);
    }
}

// The passes from a span of firstSpan floats on (8 after the first pass), for n >= 16: radix-4
// with spans of 8, 32, ... floats while four
// spans are shorter than n, then one pass without twiddles, radix-4 when four spans make exactly
// n, else radix-2.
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

// n/2 complex points in bit-reversed order to natural order.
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
    firstRadix4Pass(n, a, w);
    laterPasses<Backward, false>(n, a, w, 8);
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
        const Block lo = {__builtin_shufflevector(lo01, lo23, 0, 2, 4, 6), __builtin_shufflevector(lo01, lo23, 1, 3, 5, 7)};
        const Block hi = {__builtin_shufflevector(hi10, hi32, 2, 0, 6, 4), __builtin_shufflevector(hi10, hi32, 3, 1, 7, 5)};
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
    int j = ks == 1 ? realSplitBlocks<Forward, true>(n, s, a, nc, c, ks) : realSplitBlocks<Forward, false>(n, s, a, nc, c, ks);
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
    if (n < 64)
    {
        if (window != nullptr)
            gatheredFirstPass<true>(n, src, window, dst, t.w);
        else
            gatheredFirstPass<false>(n, src, nullptr, dst, t.w);
        laterPasses<false, false>(n, dst, t.w, 8);
    }
    else
    {
        if (window != nullptr)
            gatheredFirstPasses<true>(n, src, window, dst, t.w);
        else
            gatheredFirstPasses<false>(n, src, nullptr, dst, t.w);
        laterPasses<false, false>(n, dst, t.w, 32);
    }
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
    if (n < 64)
    {
        gatheredFirstPass<false>(n, scratch, nullptr, dst, t.w);
        laterPasses<true, true>(n, dst, t.w, 8);
    }
    else
    {
        gatheredFirstPasses<false>(n, scratch, nullptr, dst, t.w);
        laterPasses<true, true>(n, dst, t.w, 32);
    }
}
