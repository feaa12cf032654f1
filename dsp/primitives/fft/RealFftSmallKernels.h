// The fixed-size kernels of the small orders, written once for every build: scalar code, or SSE2
// code on pairs of complex values, whose loops all have constant bounds and unroll into straight
// lines with constant twiddles, so every build gives the same bits. Included inside a build's
// anonymous namespace after <immintrin.h>.
//
// Real kernels turn N = 1 .. 32 samples into the packed spectrum (forward) or back (inverse);
// complex kernels compute the unnormalised DFT of M = 1 .. 64 interleaved values in natural order.
// Each reads its whole source before it writes, so source and destination may be one array; none
// needs any alignment. A scaled kernel multiplies its first-step values (real kernels) or its
// outputs (complex kernels) by the scale; an unscaled one ignores the argument.

// The float nearest to cos(2 pi j/64), j = 0 .. 16; the last exactly 0.
constexpr float cosine64[17] = {
    0x1p+0f,           0x1.fd88dap-1f, 0x1.f6297cp-1f, 0x1.e9f416p-1f, 0x1.d906bcp-1f, 0x1.c38b3p-1f,
    0x1.a9b662p-1f,    0x1.8bc806p-1f, 0x1.6a09e6p-1f, 0x1.44cf32p-1f, 0x1.1c73b4p-1f, 0x1.e2b5d4p-2f,
    0x1.87de2ap-2f,    0x1.294062p-2f,0x1.8f8b84p-3f, 0x1.917a6cp-4f, 0.0f,
};

// cos and sin of 2 pi j/64 for any j, by quarter-wave symmetry.
constexpr float cosOf64(int j)
{
    const int q = j & 63;
    if (q <= 16)
        return cosine64[q];
    if (q <= 32)
        return -cosine64[32 - q];
    if (q <= 48)
        return -cosine64[q - 32];
    return cosine64[64 - q];
}

constexpr float sinOf64(int j)
{
    return cosOf64(j - 16);
}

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

// out[k] = sum_n in[n stride] e^(S 2 pi i nk/M), k = 0 .. M-1. Above four points the values split
// into columns r = 0 .. M/R-1 of R values (stride M/R): an R-point DFT of every column, each output
// k1 of column r turned by e^(S 2 pi i r k1/M), then an (M/R)-point DFT across the columns giving
// out[k1 + R k2]. R is 8 for 64 points, else 4.
template <int M, int S>
[[gnu::always_inline]] inline void smallDft(const SmallCx* in, int stride, SmallCx* out)
{
    if constexpr (M == 1)
        out[0] = in[0];
    else if constexpr (M == 2)
    {
        out[1] = {in[0].re - in[stride].re, in[0].im - in[stride].im};
        out[0] = {in[0].re + in[stride].re, in[0].im + in[stride].im};
    }
    else if constexpr (M == 4)
    {
        const SmallCx z0 = in[0], z1 = in[stride], z2 = in[2 * stride], z3 = in[3 * stride];
        const SmallCx u{z0.re + z2.re, z0.im + z2.im};
        const SmallCx v{z0.re - z2.re, z0.im - z2.im};
        const SmallCx p{z1.re + z3.re, z1.im + z3.im};
        const SmallCx q{z1.re - z3.re, z1.im - z3.im};
        // q turned by S i: a swap of its parts and one sign, no multiply.
        const SmallCx w = S < 0 ? SmallCx{q.im, -q.re} : SmallCx{-q.im, q.re};
        out[0] = {u.re + p.re, u.im + p.im};
        out[2] = {u.re - p.re, u.im - p.im};
        out[1] = {v.re + w.re, v.im + w.im};
        out[3] = {v.re - w.re, v.im - w.im};
    }
    else
    {
        constexpr int R = M == 64 ? 8 : 4;
        constexpr int columns = M / R;
        SmallCx column[columns][R];
        #pragma GCC unroll 64
        for (int r = 0; r < columns; ++r)
        {
            smallDft<R, S>(in + r * stride, columns * stride, column[r]);
            #pragma GCC unroll 64
            for (int k1 = 1; k1 < R; ++k1)
                if (r != 0)
                    column[r][k1] = turnBy64<S>(column[r][k1], r * k1 * (64 / M));
        }
        #pragma GCC unroll 64
        for (int k1 = 0; k1 < R; ++k1)
        {
            SmallCx across[columns];
            #pragma GCC unroll 64
            for (int r = 0; r < columns; ++r)
                across[r] = column[r][k1];
            SmallCx result[columns];
            smallDft<columns, S>(across, 1, result);
            #pragma GCC unroll 64
            for (int k2 = 0; k2 < columns; ++k2)
                out[k1 + R * k2] = result[k2];
        }
    }
}

// From eight points on, the kernels work on pairs of complex values in 128-bit registers (SSE2
// instructions, the same in every build): columns r, r + 1 side by side through the first pass and
// the twiddles, then 2 x 2 transposes give registers of outputs k1, k1 + 1 of one column, whose
// second pass leaves Z_(k1 + R k2), Z_(k1 + 1 + R k2) side by side, stored as they stand.
using SmallPair = __m128;

// v times S i: a swap of the parts and one sign per value.
template <int S>
[[gnu::always_inline]] inline SmallPair turnQuarter(SmallPair v)
{
    const SmallPair swapped = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_xor_ps(swapped, S < 0 ? _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f) : _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f));
}

// The first value times e^(S 2 pi i a/64), the second times e^(S 2 pi i b/64).
template <int S>
[[gnu::always_inline]] inline SmallPair turnPair(SmallPair v, int a, int b)
{
    const SmallPair c = _mm_setr_ps(cosOf64(a), cosOf64(a), cosOf64(b), cosOf64(b));
    const SmallPair s = S < 0 ? _mm_setr_ps(sinOf64(a), -sinOf64(a), sinOf64(b), -sinOf64(b))
                              : _mm_setr_ps(-sinOf64(a), sinOf64(a), -sinOf64(b), sinOf64(b));
    const SmallPair swapped = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_add_ps(_mm_mul_ps(v, c), _mm_mul_ps(swapped, s));
}

// The P-point DFT of x[0 .. P-1], lane by lane, in natural order.
template <int P, int S>
[[gnu::always_inline]] inline void pairDft(SmallPair* x)
{
    if constexpr (P == 2)
    {
        const SmallPair a = x[0];
        x[0] = _mm_add_ps(a, x[1]);
        x[1] = _mm_sub_ps(a, x[1]);
    }
    else if constexpr (P == 4)
    {
        const SmallPair u = _mm_add_ps(x[0], x[2]);
        const SmallPair v = _mm_sub_ps(x[0], x[2]);
        const SmallPair p = _mm_add_ps(x[1], x[3]);
        const SmallPair q = turnQuarter<S>(_mm_sub_ps(x[1], x[3]));
        x[0] = _mm_add_ps(u, p);
        x[2] = _mm_sub_ps(u, p);
        x[1] = _mm_add_ps(v, q);
        x[3] = _mm_sub_ps(v, q);
    }
    else
    {
        static_assert(P == 8);
        SmallPair even[4] = {x[0], x[2], x[4], x[6]};
        SmallPair odd[4] = {x[1], x[3], x[5], x[7]};
        pairDft<4, S>(even);
        pairDft<4, S>(odd);
        const SmallPair rootHalf = _mm_set1_ps(cosine64[8]);
        odd[1] = _mm_mul_ps(_mm_add_ps(odd[1], turnQuarter<S>(odd[1])), rootHalf); // (1 + S i) sqrt(1/2)
        odd[2] = turnQuarter<S>(odd[2]);
        odd[3] = _mm_mul_ps(_mm_sub_ps(turnQuarter<S>(odd[3]), odd[3]), rootHalf); // (-1 + S i) sqrt(1/2)
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
        {
            x[k] = _mm_add_ps(even[k], odd[k]);
            x[k + 4] = _mm_sub_ps(even[k], odd[k]);
        }
    }
}

// M >= 8 points as R x (M/R), R = 8 for 64 points, else 4: see smallDft.
template <int M, int S, bool Scaled>
[[gnu::always_inline]] inline void pairedDft(const float* src, float* dst, float scale)
{
    constexpr int R = M == 64 ? 8 : 4;
    constexpr int columns = M / R;
    SmallPair column[columns / 2][R]; // columns 2cp, 2cp + 1 side by side; output k1
#pragma GCC unroll 64
    for (int cp = 0; cp < columns / 2; ++cp)
    {
#pragma GCC unroll 64
        for (int m = 0; m < R; ++m)
            column[cp][m] = _mm_loadu_ps(src + 2 * (2 * cp + m * columns));
        pairDft<R, S>(column[cp]);
#pragma GCC unroll 64
        for (int k1 = 1; k1 < R; ++k1)
            column[cp][k1] = turnPair<S>(column[cp][k1], 2 * cp * k1 * (64 / M), (2 * cp + 1) * k1 * (64 / M));
    }
    SmallPair across[R / 2][columns]; // outputs k1, k1 + 1 of column r side by side
#pragma GCC unroll 64
    for (int kp = 0; kp < R / 2; ++kp)
    {
#pragma GCC unroll 64
        for (int cp = 0; cp < columns / 2; ++cp)
        {
            const SmallPair a = column[cp][2 * kp];
            const SmallPair b = column[cp][2 * kp + 1];
            across[kp][2 * cp] = _mm_movelh_ps(a, b);
            across[kp][2 * cp + 1] = _mm_movehl_ps(b, a);
        }
        pairDft<columns, S>(across[kp]);
    }
    const SmallPair factor = _mm_set1_ps(scale);
#pragma GCC unroll 64
    for (int kp = 0; kp < R / 2; ++kp)
#pragma GCC unroll 64
        for (int k2 = 0; k2 < columns; ++k2)
            _mm_storeu_ps(dst + 2 * (2 * kp + R * k2), Scaled ? _mm_mul_ps(across[kp][k2], factor) : across[kp][k2]);
}

template <int M, int S, bool Scaled>
void smallComplexKernel(const float* src, float* dst, float scale)
{
    if constexpr (M == 1 && !Scaled)
        std::memcpy(dst, src, 2 * sizeof(float)); // bit for bit, signalling NaNs included
    else if constexpr (M >= 8)
        pairedDft<M, S, Scaled>(src, dst, scale);
    else
    {
        SmallCx in[M];
        std::memcpy(in, src, sizeof(in));
        SmallCx out[M];
        smallDft<M, S>(in, 1, out);
#pragma GCC unroll 64
        for (int k = 0; k < M; ++k)
        {
            dst[2 * k] = Scaled ? out[k].re * scale : out[k].re;
            dst[2 * k + 1] = Scaled ? out[k].im * scale : out[k].im;
        }
    }
}

template <bool Scaled>
[[gnu::always_inline]] inline float firstStep(float v, float scale)
{
    return Scaled ? v * scale : v;
}

template <bool Scaled>
void smallRealForward1(const float* src, float* dst, float scale)
{
    if constexpr (Scaled)
        dst[0] = scale * src[0];
    else
        std::memcpy(dst, src, sizeof(float));
}

// The two-point kernel is its own inverse: (x0 + x1, x0 - x1).
template <bool Scaled>
void smallReal2(const float* src, float* dst, float scale)
{
    const float sum = firstStep<Scaled>(src[0] + src[1], scale);
    const float difference = firstStep<Scaled>(src[0] - src[1], scale);
    dst[1] = difference;
    dst[0] = sum;
}

template <bool Scaled>
void smallRealForward4(const float* x, float* dst, float scale)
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
void smallRealForward8(const float* x, float* dst, float scale)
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
void smallRealForward16(const float* x, float* dst, float scale)
{
    float a[8], d[8];
    #pragma GCC unroll 64
    for (int n = 0; n < 8; ++n)
    {
        a[n] = firstStep<Scaled>(x[n] + x[n + 8], scale);
        d[n] = firstStep<Scaled>(x[n] - x[n + 8], scale);
    }
    const float m = 0.0f - d[4]; // x_12 - x_4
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
    float out[16];
    out[0] = bigD + bigE;
    out[1] = bigD - bigE;
    out[8] = a04 - a26;
    out[9] = a37 - a15;

    const float a0m4 = a[0] - a[4];
    const float a2m6 = a[2] - a[6];
    const float pq = p + q;
    const float qp = q - p;
    out[4] = a0m4 + pq;
    out[5] = qp - a2m6;
    out[12] = a0m4 - pq;
    out[13] = qp + a2m6;

    const float dPlus = d[0] + o;
    const float dMinus = d[0] - o;
    const float gf = g + f;
    const float mh = m + h;
    const float ij = i + j;
    out[2] = dPlus + gf;
    out[3] = mh + ij;
    out[14] = dPlus - gf;
    out[15] = ij - mh;

    const float iMinusJ = i - j;
    const float fg = f - g;
    const float mMinusH = m - h;
    out[6] = dMinus - iMinusJ;
    out[7] = fg - mMinusH;
    out[10] = dMinus + iMinusJ;
    out[11] = fg + mMinusH;
    std::memcpy(dst, out, sizeof(out));
}

// The even bins are the 16-point real DFT of a_n = x_n + x_(n+16); the odd bins X_(2k+1) are the
// 16-point DFT of d_n e^(-2 pi i n/32), d_n = x_n - x_(n+16), of which bins 0 .. 7 are wanted.
template <bool Scaled>
void smallRealForward32(const float* x, float* dst, float scale)
{
    float a[16];
    SmallCx turned[16];
    #pragma GCC unroll 64
    for (int n = 0; n < 16; ++n)
    {
        a[n] = firstStep<Scaled>(x[n] + x[n + 16], scale);
        const float d = firstStep<Scaled>(x[n] - x[n + 16], scale);
        turned[n] = {d * cosOf64(2 * n), 0.0f - d * sinOf64(2 * n)};
    }
    float even[16];
    smallRealForward16<false>(a, even, 1.0f);
    SmallCx odd[16];
    smallDft<16, -1>(turned, 1, odd);
    float out[32];
    out[0] = even[0];
    out[1] = even[1];
    #pragma GCC unroll 64
    for (int k = 1; k < 8; ++k)
    {
        out[4 * k] = even[2 * k];
        out[4 * k + 1] = even[2 * k + 1];
    }
    #pragma GCC unroll 64
    for (int k = 0; k < 8; ++k)
    {
        out[4 * k + 2] = odd[k].re;
        out[4 * k + 3] = odd[k].im;
    }
    std::memcpy(dst, out, sizeof(out));
}

// The first layer of the real inverse of N points: each bin k paired with its mirror N/2 - k gives
// S_k = X_k + conj(X_(N/2-k)) and O_k = (X_k - conj(X_(N/2-k))) e^(+2 pi i k/N), k = 0 .. N/4, two
// Hermitian half spectra of N/2 points in packed form, whose real inverses are the even and the odd
// samples.
template <int N, bool Scaled>
[[gnu::always_inline]] inline void realInverseLayer(const float* spectrum, float* sums, float* turned, float scale)
{
    const float dc = spectrum[0];
    const float nyquist = spectrum[1];
    sums[0] = firstStep<Scaled>(dc + nyquist, scale);
    turned[0] = firstStep<Scaled>(dc - nyquist, scale);
    if constexpr (N == 2)
        return;
    else
    {
        const float re = spectrum[N / 2];
        const float im = spectrum[N / 2 + 1];
        sums[1] = firstStep<Scaled>(re + re, scale);
        turned[1] = 0.0f - firstStep<Scaled>(im + im, scale); // 2i im turned by i
        #pragma GCC unroll 64
        for (int k = 1; k < N / 4; ++k)
        {
            const float reK = spectrum[2 * k];
            const float imK = spectrum[2 * k + 1];
            const float reM = spectrum[N - 2 * k];
            const float imM = spectrum[N - 2 * k + 1];
            sums[2 * k] = firstStep<Scaled>(reK + reM, scale);
            sums[2 * k + 1] = firstStep<Scaled>(imK - imM, scale);
            const SmallCx difference{firstStep<Scaled>(reK - reM, scale), firstStep<Scaled>(imK + imM, scale)};
            const SmallCx o = turnBy64<1>(difference, k * (64 / N));
            turned[2 * k] = o.re;
            turned[2 * k + 1] = o.im;
        }
    }
}

// Samples x[0], x[stride], .. of the N-point real inverse of a packed spectrum.
template <int N>
[[gnu::always_inline]] inline void realInverseSplit(const float* spectrum, float* x, int stride)
{
    if constexpr (N == 1)
        x[0] = spectrum[0];
    else
    {
        float sums[N / 2];
        float turned[N / 2];
        realInverseLayer<N, false>(spectrum, sums, turned, 1.0f);
        realInverseSplit<N / 2>(sums, x, 2 * stride);
        realInverseSplit<N / 2>(turned, x + stride, 2 * stride);
    }
}

template <int N, bool Scaled>
void smallRealInverse(const float* src, float* dst, float scale)
{
    float sums[N / 2];
    float turned[N / 2];
    realInverseLayer<N, Scaled>(src, sums, turned, scale);
    float x[N];
    realInverseSplit<N / 2>(sums, x, 2);
    realInverseSplit<N / 2>(turned, x + 1, 2);
    std::memcpy(dst, x, sizeof(x));
}

// The rows of a build's small-kernel table, forward half then inverse half, each half: real
// kernels of 2^k points (k = 0 .. 5), the same scaled, complex kernels of 2^c points (c = 0 ..
// complexOrders - 1), the same scaled.
template <int ComplexOrders>
constexpr std::array<FftSmallKernel, 2 * (12 + 2 * ComplexOrders)> smallKernelRows()
{
    constexpr int half = 12 + 2 * ComplexOrders;
    std::array<FftSmallKernel, 2 * half> rows{};
    for (int s = 0; s < 2; ++s)
    {
        const bool scaled = s == 1;
        const int real = 6 * s;
        const int complex = 12 + ComplexOrders * s;
        rows[real + 0] = scaled ? smallRealForward1<true> : smallRealForward1<false>;
        rows[half + real + 0] = rows[real + 0];
        rows[real + 1] = scaled ? smallReal2<true> : smallReal2<false>;
        rows[half + real + 1] = rows[real + 1];
        rows[real + 2] = scaled ? smallRealForward4<true> : smallRealForward4<false>;
        rows[real + 3] = scaled ? smallRealForward8<true> : smallRealForward8<false>;
        rows[real + 4] = scaled ? smallRealForward16<true> : smallRealForward16<false>;
        rows[real + 5] = scaled ? smallRealForward32<true> : smallRealForward32<false>;
        rows[half + real + 2] = scaled ? smallRealInverse<4, true> : smallRealInverse<4, false>;
        rows[half + real + 3] = scaled ? smallRealInverse<8, true> : smallRealInverse<8, false>;
        rows[half + real + 4] = scaled ? smallRealInverse<16, true> : smallRealInverse<16, false>;
        rows[half + real + 5] = scaled ? smallRealInverse<32, true> : smallRealInverse<32, false>;
        const FftSmallKernel forward[] = {
            scaled ? smallComplexKernel<1, -1, true> : smallComplexKernel<1, -1, false>,
            scaled ? smallComplexKernel<2, -1, true> : smallComplexKernel<2, -1, false>,
            scaled ? smallComplexKernel<4, -1, true> : smallComplexKernel<4, -1, false>,
            scaled ? smallComplexKernel<8, -1, true> : smallComplexKernel<8, -1, false>,
            scaled ? smallComplexKernel<16, -1, true> : smallComplexKernel<16, -1, false>,
            scaled ? smallComplexKernel<32, -1, true> : smallComplexKernel<32, -1, false>,
        };
        const FftSmallKernel inverse[] = {
            forward[0],
            forward[1], // one and two points are their own inverses
            scaled ? smallComplexKernel<4, 1, true> : smallComplexKernel<4, 1, false>,
            scaled ? smallComplexKernel<8, 1, true> : smallComplexKernel<8, 1, false>,
            scaled ? smallComplexKernel<16, 1, true> : smallComplexKernel<16, 1, false>,
            scaled ? smallComplexKernel<32, 1, true> : smallComplexKernel<32, 1, false>,
        };
        for (int c = 0; c < 6; ++c)
        {
            rows[complex + c] = forward[c];
            rows[half + complex + c] = inverse[c];
        }
        if constexpr (ComplexOrders > 6)
        {
            rows[complex + 6] = scaled ? smallComplexKernel<64, -1, true> : smallComplexKernel<64, -1, false>;
            rows[half + complex + 6] = scaled ? smallComplexKernel<64, 1, true> : smallComplexKernel<64, 1, false>;
        }
    }
    return rows;
}
