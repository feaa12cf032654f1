// The constants of the small-order kernels: every twiddle they use is plus or minus one of these.
// Included by RealFftSmallKernels.h inside a build's anonymous namespace, and by its test.

// The float nearest to cos(2 pi j/64), j = 0 .. 16; the last exactly 0.
constexpr float cosine64[17] = {
    0x1p+0f,        0x1.fd88dap-1f, 0x1.f6297cp-1f, 0x1.e9f416p-1f, 0x1.d906bcp-1f, 0x1.c38b3p-1f,
    0x1.a9b662p-1f, 0x1.8bc806p-1f, 0x1.6a09e6p-1f, 0x1.44cf32p-1f, 0x1.1c73b4p-1f, 0x1.e2b5d4p-2f,
    0x1.87de2ap-2f, 0x1.294062p-2f, 0x1.8f8b84p-3f, 0x1.917a6cp-4f, 0.0f,
};

// The float nearest to sqrt(2): where the real inverse kernels double a value turned by pi/4, the
// factor 2 rides in the product.
constexpr float root2 = 0x1.6a09e6p+0f;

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
