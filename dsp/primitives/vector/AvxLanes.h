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
    // The phase kernel's operations: per lane the results of their four-lane SSE counterparts
    // (the comparisons take the same predicates; the reciprocal estimate is the same table).
    static Reg fromBits(std::uint32_t bits) { return _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(bits))); }
    static Reg zero() { return _mm256_setzero_ps(); }
    static Reg bitAnd(Reg a, Reg b) { return _mm256_and_ps(a, b); }
    static Reg bitOr(Reg a, Reg b) { return _mm256_or_ps(a, b); }
    static Reg bitAndNot(Reg notThis, Reg b) { return _mm256_andnot_ps(notThis, b); }
    static Reg less(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static Reg equal(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static Reg notLess(Reg a, Reg b) { return _mm256_cmp_ps(a, b, _CMP_NLT_US); }
    static Reg div(Reg a, Reg b) { return _mm256_div_ps(a, b); }
    static Reg min(Reg a, Reg b) { return _mm256_min_ps(a, b); }
    static Reg max(Reg a, Reg b) { return _mm256_max_ps(a, b); }
    static Reg reciprocalEstimate(Reg a) { return _mm256_rcp_ps(a); }
    static int signMask(Reg a) { return _mm256_movemask_ps(a); }
    // The division and square-root kernels' operations.
    static Reg reciprocalSqrtEstimate(Reg a) { return _mm256_rsqrt_ps(a); }
    static Reg sqrt(Reg a) { return _mm256_sqrt_ps(a); }
    // All four lanes of each half in which the mask has a lane set.
    static Reg groupsOfFour(int mask)
    {
        const __m128 low = _mm_castsi128_ps(_mm_set1_epi32((mask & 0x0F) != 0 ? -1 : 0));
        const __m128 high = _mm_castsi128_ps(_mm_set1_epi32((mask & 0xF0) != 0 ? -1 : 0));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }
    // The real parts and the imaginary parts of the eight complex values at src, in order: each
    // 128-bit half gathers the four values it deinterleaves.
    static void deinterleave(const float* src, Reg& re, Reg& im)
    {
        const Reg v0 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(src)), _mm_loadu_ps(src + 8), 1);
        const Reg v1 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(src + 4)), _mm_loadu_ps(src + 12), 1);
        re = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    }
};
