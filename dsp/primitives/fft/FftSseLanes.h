// Four-lane operations of the FFT passes, SSE2 instructions only. Included inside a build's
// anonymous namespace after <immintrin.h>; nothing here may be included elsewhere.
struct FftSseLanes
{
    using Reg = __m128;
    static constexpr std::size_t lanes = 4;

    static Reg load(const float* p) { return _mm_load_ps(p); }
    static void store(float* p, Reg v) { _mm_store_ps(p, v); }
    static Reg broadcast(float f) { return _mm_set1_ps(f); }
    static Reg add(Reg a, Reg b) { return _mm_add_ps(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm_mul_ps(a, b); }
    static Reg negate(Reg a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }

    static Reg loadUnaligned(const float* p) { return _mm_loadu_ps(p); }
    static void storeUnaligned(float* p, Reg v) { _mm_storeu_ps(p, v); }
    template <int Pattern>
    static Reg shuffle(Reg a, Reg b)
    {
        return _mm_shuffle_ps(a, b, Pattern);
    }
    static Reg unpackLow(Reg a, Reg b) { return _mm_unpacklo_ps(a, b); }
    static Reg unpackHigh(Reg a, Reg b) { return _mm_unpackhi_ps(a, b); }
    // One half only: the eight-lane build's exchange of halves is nothing here.
    static Reg swapHalves(Reg a) { return a; }

    // Four interleaved complex values from p, as they lie (loadComplexFloats) or split into real
    // and imaginary parts (splitComplex); the partner offset serves the eight-lane build only.
    static void loadComplexFloats(const float* p, std::ptrdiff_t, Reg& a, Reg& b)
    {
        a = _mm_loadu_ps(p);
        b = _mm_loadu_ps(p + 4);
    }

    static void splitComplex(Reg a, Reg b, Reg& re, Reg& im)
    {
        re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }

    // Back to interleaved pairs, in 16-byte pieces that need no alignment.
    static void storeComplex(float* p, Reg re, Reg im)
    {
        _mm_storeu_ps(p, _mm_unpacklo_ps(re, im));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(re, im));
    }

    // 4 x 4 transpose within each 128-bit lane.
    static void transpose(Reg& r0, Reg& r1, Reg& r2, Reg& r3) { _MM_TRANSPOSE4_PS(r0, r1, r2, r3); }
};
