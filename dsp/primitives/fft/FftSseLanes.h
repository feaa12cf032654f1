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
    // Lane 0 of b, lanes 1 .. 3 of a.
    static Reg takeLowLane(Reg a, Reg b) { return _mm_move_ss(a, b); }
    // Lanes 0, 1 of a then lanes 0, 1 of b (lowHalves), or lanes 2, 3 of each (highHalves).
    static Reg lowHalves(Reg a, Reg b) { return _mm_movelh_ps(a, b); }
    static Reg highHalves(Reg a, Reg b) { return _mm_movehl_ps(b, a); }
    // The lanes 0 .. 3 as given.
    static Reg setLanes(float a, float b, float c, float d) { return _mm_setr_ps(a, b, c, d); }
    // a with the signs of the lanes flipped where signs holds -0.0f (and kept where it holds 0.0f).
    static Reg flipSigns(Reg a, Reg signs) { return _mm_xor_ps(a, signs); }
    // Asks for the cache line holding the address into every level of the cache.
    static void prefetch(std::uintptr_t address) { _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0); }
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

    // Interleaved complex values, two to a register, as the small kernels hold them.
    static Reg swapParts(Reg a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static Reg negateReal(Reg a) { return _mm_xor_ps(a, _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f)); }
    static Reg negateImag(Reg a) { return _mm_xor_ps(a, _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f)); }
    // Off a 16-byte boundary: one unaligned load, and a 64-bit store per complex value.
    static Reg loadHalves(const float* p) { return _mm_loadu_ps(p); }
    static void storeHalves(float* p, Reg v)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
        _mm_storeh_pi(reinterpret_cast<__m64*>(p + 2), v);
    }
    // One complex value in the low half, moved in 64 bits.
    static Reg loadOneComplex(const float* p)
    {
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    }
    static void storeOneComplex(float* p, Reg v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); }
    // Complex value i of r[j] to value j of r[i], i, j = 0, 1.
    static void transposeComplex(Reg* r)
    {
        const Reg first = r[0];
        r[0] = _mm_movelh_ps(first, r[1]);
        r[1] = _mm_movehl_ps(r[1], first);
    }
};
