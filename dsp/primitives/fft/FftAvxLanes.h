// Eight-lane operations of the FFT passes, AVX without AVX2 or fused multiply-add. Included inside
// the AVX build's anonymous namespace after <immintrin.h>; nothing here may be included elsewhere.
struct FftAvxLanes
{
    using Reg = __m256;
    static constexpr std::size_t lanes = 8;

    static Reg load(const float* p) { return _mm256_load_ps(p); }
    static void store(float* p, Reg v) { _mm256_store_ps(p, v); }
    static Reg broadcast(float f) { return _mm256_set1_ps(f); }
    static Reg add(Reg a, Reg b) { return _mm256_add_ps(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm256_sub_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm256_mul_ps(a, b); }
    static Reg negate(Reg a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }

    static Reg loadUnaligned(const float* p) { return _mm256_loadu_ps(p); }
    static void storeUnaligned(float* p, Reg v) { _mm256_storeu_ps(p, v); }
    // Shuffles and interleaves act within each 128-bit half, as on four lanes.
    template <int Pattern>
    static Reg shuffle(Reg a, Reg b)
    {
        return _mm256_shuffle_ps(a, b, Pattern);
    }
    static Reg unpackLow(Reg a, Reg b) { return _mm256_unpacklo_ps(a, b); }
    static Reg unpackHigh(Reg a, Reg b) { return _mm256_unpackhi_ps(a, b); }
    static Reg swapHalves(Reg a) { return _mm256_permute2f128_ps(a, a, 0x01); }

    // Four interleaved complex values from p in the low half, four from p + partner in the high
    // half, as they lie (loadComplexFloats) or split into real and imaginary parts (splitComplex).
    static void loadComplexFloats(const float* p, std::ptrdiff_t partner, Reg& a, Reg& b)
    {
        a = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + partner), 1);
        b = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + partner + 4), 1);
    }

    static void splitComplex(Reg a, Reg b, Reg& re, Reg& im)
    {
        re = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }

    // Eight values back to interleaved pairs, in two 32-byte stores that need no alignment.
    static void storeComplex(float* p, Reg re, Reg im)
    {
        const Reg low = _mm256_unpacklo_ps(re, im);  // values 0, 1 | 4, 5
        const Reg high = _mm256_unpackhi_ps(re, im); // values 2, 3 | 6, 7
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }

    // 4 x 4 transpose within each 128-bit lane.
    static void transpose(Reg& r0, Reg& r1, Reg& r2, Reg& r3)
    {
        const Reg t0 = _mm256_unpacklo_ps(r0, r1);
        const Reg t1 = _mm256_unpacklo_ps(r2, r3);
        const Reg t2 = _mm256_unpackhi_ps(r0, r1);
        const Reg t3 = _mm256_unpackhi_ps(r2, r3);
        r0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
        r1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
        r2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
        r3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
    }

    // Interleaved complex values, four to a register, as the small kernels hold them.
    static Reg swapParts(Reg a) { return _mm256_permute_ps(a, _MM_SHUFFLE(2, 3, 0, 1)); }
    static Reg negateReal(Reg a)
    {
        return _mm256_xor_ps(a, _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f));
    }
    static Reg negateImag(Reg a)
    {
        return _mm256_xor_ps(a, _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f));
    }
    // Off a 32-byte boundary: loads and stores of 128 bits, two complex values each.
    static Reg loadHalves(const float* p)
    {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 4), 1);
    }
    static void storeHalves(float* p, Reg v)
    {
        _mm_storeu_ps(p, _mm256_castps256_ps128(v));
        _mm_storeu_ps(p + 4, _mm256_extractf128_ps(v, 1));
    }
    // Complex value i of r[j] to value j of r[i], i, j = 0 .. 3.
    static void transposeComplex(Reg* r)
    {
        const __m256d low01 =
            _mm256_unpacklo_pd(_mm256_castps_pd(r[0]), _mm256_castps_pd(r[1])); // 0 of each | 2 of each
        const __m256d high01 = _mm256_unpackhi_pd(_mm256_castps_pd(r[0]), _mm256_castps_pd(r[1])); // 1 | 3
        const __m256d low23 = _mm256_unpacklo_pd(_mm256_castps_pd(r[2]), _mm256_castps_pd(r[3]));
        const __m256d high23 = _mm256_unpackhi_pd(_mm256_castps_pd(r[2]), _mm256_castps_pd(r[3]));
        r[0] = _mm256_castpd_ps(_mm256_permute2f128_pd(low01, low23, 0x20));
        r[1] = _mm256_castpd_ps(_mm256_permute2f128_pd(high01, high23, 0x20));
        r[2] = _mm256_castpd_ps(_mm256_permute2f128_pd(low01, low23, 0x31));
        r[3] = _mm256_castpd_ps(_mm256_permute2f128_pd(high01, high23, 0x31));
    }
};
