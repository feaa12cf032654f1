#include "dsp/vector/PortableRealFft.h"

#include <cmath>
#include <utility>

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
void swapComplex(float* a, int i, int j)
{
    std::swap(a[i], a[j]);
    std::swap(a[i + 1], a[j + 1]);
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

// Radix-4 butterflies on the four runs u0 .. u3 of l floats that start at base. Outputs: run 0 the
// sum, run 1 w1 (u0 - u1 + i (u2 - u3)), run 2 w2 (u0 + u1 - u2 - u3), run 3 w3 (u0 - u1 - i (u2 - u3)).
void twiddledButterflies(float* a, int base, int l, const GroupTwiddles& t)
{
    for (int j = base; j < base + l; j += 2)
    {
        const int j1 = j + l;
        const int j2 = j1 + l;
        const int j3 = j2 + l;
        const float x0r = a[j] + a[j1];
        const float x0i = a[j + 1] + a[j1 + 1];
        const float x1r = a[j] - a[j1];
        const float x1i = a[j + 1] - a[j1 + 1];
        const float x2r = a[j2] + a[j3];
        const float x2i = a[j2 + 1] + a[j3 + 1];
        const float x3r = a[j2] - a[j3];
        const float x3i = a[j2 + 1] - a[j3 + 1];
        a[j] = x0r + x2r;
        a[j + 1] = x0i + x2i;
        float yr = x0r - x2r;
        float yi = x0i - x2i;
        a[j2] = t.w2r * yr - t.w2i * yi;
        a[j2 + 1] = t.w2r * yi + t.w2i * yr;
        yr = x1r - x3i;
        yi = x1i + x3r;
        a[j1] = t.w1r * yr - t.w1i * yi;
        a[j1 + 1] = t.w1r * yi + t.w1i * yr;
        yr = x1r + x3i;
        yi = x1i - x3r;
        a[j3] = t.w3r * yr - t.w3i * yi;
        a[j3 + 1] = t.w3r * yi + t.w3i * yr;
    }
}

// The same for group 0, whose twiddles are all 1; the last pass conjugates its outputs on the
// backward transform, which with the conjugated input of the real split gives the negative exponent.
template <bool Conjugate>
void plainButterflies(float* a, int l)
{
    constexpr float s = Conjugate ? -1.0f : 1.0f;
    for (int j = 0; j < l; j += 2)
    {
        const int j1 = j + l;
        const int j2 = j1 + l;
        const int j3 = j2 + l;
        const float x0r = a[j] + a[j1];
        const float x0i = a[j + 1] + a[j1 + 1];
        const float x1r = a[j] - a[j1];
        const float x1i = a[j + 1] - a[j1 + 1];
        const float x2r = a[j2] + a[j3];
        const float x2i = a[j2 + 1] + a[j3 + 1];
        const float x3r = a[j2] - a[j3];
        const float x3i = a[j2 + 1] - a[j3 + 1];
        a[j] = x0r + x2r;
        a[j + 1] = s * (x0i + x2i);
        a[j2] = x0r - x2r;
        a[j2 + 1] = s * (x0i - x2i);
        a[j1] = x1r - x3i;
        a[j1 + 1] = s * (x1i + x3r);
        a[j3] = x1r + x3i;
        a[j3 + 1] = s * (x1i - x3r);
    }
}

void radix4Pass(int n, int l, float* a, const float* w)
{
    plainButterflies<false>(a, l);
    const int groupFloats = 4 * l;
    for (int g = 1, base = groupFloats; base < n; ++g, base += groupFloats)
        twiddledButterflies(a, base, l, groupTwiddles(w, g));
}

// The first pass has one butterfly per group: with the span a constant, the group loop is the
// only loop left.
void firstRadix4Pass(int n, float* a, const float* w)
{
    plainButterflies<false>(a, 2);
    for (int g = 1, base = 8; base < n; ++g, base += 8)
        twiddledButterflies(a, base, 2, groupTwiddles(w, g));
}

template <bool Conjugate>
void lastRadix2Pass(float* a, int l)
{
    constexpr float s = Conjugate ? -1.0f : 1.0f;
    for (int j = 0; j < l; j += 2)
    {
        const int j1 = j + l;
        const float xr = a[j] - a[j1];
        const float xi = a[j + 1] - a[j1 + 1];
        a[j] += a[j1];
        a[j + 1] = s * (a[j + 1] + a[j1 + 1]);
        a[j1] = xr;
        a[j1 + 1] = s * xi;
    }
}

// n/2 complex points in bit-reversed order to natural order: radix-4 passes with spans of 2, 8,
// 32, ... floats while four spans are shorter than n, then one pass without twiddles, radix-4
// when four spans make exactly n, else radix-2.
template <bool Backward>
void complexFft(int n, float* a, const float* w)
{
    int l = 2;
    if (n > 8)
    {
        firstRadix4Pass(n, a, w);
        for (l = 8; 4 * l < n; l *= 4)
            radix4Pass(n, l, a, w);
    }
    if (4 * l == n)
        plainButterflies<Backward>(a, l);
    else
        lastRadix2Pass<Backward>(a, l);
}

// Pairs bins j/2 and (n-j)/2 of the half-size complex spectrum into those of the real spectrum.
// Bin n/4 pairs with itself and is left alone.
void realForwardPost(int n, float* a, int nc, const float* c)
{
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const float wkr = 0.5f - c[nc - kk];
        const float wki = c[kk];
        const float xr = a[j] - a[k];
        const float xi = a[j + 1] + a[k + 1];
        const float yr = wkr * xr - wki * xi;
        const float yi = wkr * xi + wki * xr;
        a[j] -= yr;
        a[j + 1] = yi - a[j + 1];
        a[k] += yr;
        a[k + 1] = yi - a[k + 1];
    }
}

// The inverse pairing; leaves the half-size spectrum conjugated for the backward complex FFT.
void realBackwardPre(int n, float* a, int nc, const float* c)
{
    a[1] = -a[1];
    const int m = n >> 1;
    const int ks = 2 * nc / m;
    int kk = 0;
    for (int j = 2; j < m; j += 2)
    {
        const int k = n - j;
        kk += ks;
        const float wkr = 0.5f - c[nc - kk];
        const float wki = c[kk];
        const float xr = a[j] - a[k];
        const float xi = a[j + 1] + a[k + 1];
        const float yr = wkr * xr - wki * xi;
        const float yi = wkr * xi + wki * xr;
        a[j] -= yr;
        a[j + 1] -= yi;
        a[k] += yr;
        a[k + 1] -= yi;
    }
    a[m + 1] = -a[m + 1];
}
} // namespace

void portableRealFft(int n, int direction, float* a, int* bitReversalWork, float* trigTable) noexcept
{
    const bool forward = direction >= 0;
    if (!forward)
        a[n / 2 + 1] = -a[n / 2 + 1]; // bin n/4 into the positive exponent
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
    const float* w = trigTable;
    const float* c = trigTable + nw;

    if (forward)
    {
        if (n > 4)
        {
            bitReverse(n, bitReversalWork + 2, a);
            complexFft<false>(n, a, w);
            realForwardPost(n, a, nc, c);
        }
        else
        {
            complexFft<false>(n, a, w);
        }
        const float nyquist = a[0] - a[1];
        a[0] += a[1];
        a[1] = nyquist;
        a[n / 2 + 1] = -a[n / 2 + 1];
    }
    else
    {
        a[1] = 0.5f * (a[0] - a[1]);
        a[0] -= a[1];
        if (n > 4)
        {
            realBackwardPre(n, a, nc, c);
            bitReverse(n, bitReversalWork + 2, a);
            complexFft<true>(n, a, w);
        }
        else
        {
            complexFft<false>(n, a, w); // two points: the same transform both ways
        }
    }
}
