// Eight-lane single-precision operations of AVX (no AVX2, no fused multiply-add): the only AVX
// intrinsics the shared element-wise bodies use. Included inside the AVX build's anonymous
// namespace after <immintrin.h>; nothing here may be included elsewhere.
struct AvxLanes
{
    using Reg = __m256;
    static constexpr std::size_t lanes = 8;
    static constexpr std::size_t alignment = 32;

    static Reg load(const float* p) { return _mm256_load_ps(p); }
    static Reg loadUnaligned(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, Reg v) { _mm256_store_ps(p, v); }
    static void storeUnaligned(float* p, Reg v) { _mm256_storeu_ps(p, v); }
    static Reg broadcast(float f) { return _mm256_set1_ps(f); }
    static Reg add(Reg a, Reg b) { return _mm256_add_ps(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm256_sub_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm256_mul_ps(a, b); }
    static Reg clearSign(Reg a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
    // Ordered comparisons: false where either side is NaN.
    static Reg lessOrEqual(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static Reg greater(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static Reg select(Reg mask, Reg ifSet, Reg ifClear)
    {
        return _mm256_or_ps(_mm256_and_ps(mask, ifSet), _mm256_andnot_ps(mask, ifClear));
    }
    static Reg floor(Reg v) { return _mm256_floor_ps(v); }
};
