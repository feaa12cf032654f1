// Four-lane single-precision operations: the only SSE intrinsics the shared element-wise bodies use.
// Included inside a per-set anonymous namespace after <immintrin.h>, so every build gets its own
// copy compiled with its own flags; nothing here may be included elsewhere.
struct SseLanes
{
    using Reg = __m128;
    static constexpr std::size_t lanes = 4;
    static constexpr std::size_t alignment = 16;

    static Reg load(const float* p) { return _mm_load_ps(p); }
    static Reg loadUnaligned(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, Reg v) { _mm_store_ps(p, v); }
    static void storeUnaligned(float* p, Reg v) { _mm_storeu_ps(p, v); }
    static Reg broadcast(float f) { return _mm_set1_ps(f); }
    static Reg add(Reg a, Reg b) { return _mm_add_ps(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_ps(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm_mul_ps(a, b); }
    static Reg clearSign(Reg a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
    // Ordered comparisons: false where either side is NaN.
    static Reg lessOrEqual(Reg a, Reg b) { return _mm_cmple_ps(a, b); }
    static Reg greater(Reg a, Reg b) { return _mm_cmpgt_ps(a, b); }
    static Reg select(Reg mask, Reg ifSet, Reg ifClear)
    {
        return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
    }
    // The operations of the phase kernel, each the same instruction as in its four-lane original.
    static Reg fromBits(std::uint32_t bits) { return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(bits))); }
    static Reg zero() { return _mm_setzero_ps(); }
    static Reg bitAnd(Reg a, Reg b) { return _mm_and_ps(a, b); }
    static Reg bitOr(Reg a, Reg b) { return _mm_or_ps(a, b); }
    static Reg bitAndNot(Reg notThis, Reg b) { return _mm_andnot_ps(notThis, b); }
    static Reg less(Reg a, Reg b) { return _mm_cmplt_ps(a, b); }
    static Reg equal(Reg a, Reg b) { return _mm_cmpeq_ps(a, b); }
    static Reg notLess(Reg a, Reg b) { return _mm_cmpnlt_ps(a, b); }
    static Reg div(Reg a, Reg b) { return _mm_div_ps(a, b); }
    static Reg min(Reg a, Reg b) { return _mm_min_ps(a, b); }
    static Reg max(Reg a, Reg b) { return _mm_max_ps(a, b); }
    static Reg reciprocalEstimate(Reg a) { return _mm_rcp_ps(a); }
    static int signMask(Reg a) { return _mm_movemask_ps(a); }
    // The division and square-root kernels' operations.
    static Reg reciprocalSqrtEstimate(Reg a) { return _mm_rsqrt_ps(a); }
    static Reg sqrt(Reg a) { return _mm_sqrt_ps(a); }
    // All lanes when any lane of the mask is set: the register is one group of four.
    static Reg groupsOfFour(int mask) { return mask != 0 ? fromBits(0xFFFFFFFFu) : zero(); }
    // The real parts and the imaginary parts of the four complex values at src.
    static void deinterleave(const float* src, Reg& re, Reg& im)
    {
        const Reg v0 = _mm_loadu_ps(src);
        const Reg v1 = _mm_loadu_ps(src + 4);
        re = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    }
    // Lanes (0, 0, 2, 2), (1, 1, 3, 3) and (1, 0, 3, 2): plain SSE shuffles, which level 3 may run.
    static Reg duplicateEven(Reg a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 0, 0)); }
    static Reg duplicateOdd(Reg a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 1, 1)); }
    static Reg swapPairs(Reg a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }
    // Lanes 0 and 2 of `even`, 1 and 3 of `odd`.
    static Reg evenOdd(Reg even, Reg odd)
    {
        const Reg gathered = _mm_shuffle_ps(even, odd, _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_shuffle_ps(gathered, gathered, _MM_SHUFFLE(3, 1, 2, 0));
    }
    // Exact floor without SSE4.1: from 2^23 on every float is an integer (NaN and infinities stay
    // too); below, truncation is exact and a negative non-integer drops by one. The sign of the
    // argument goes back in, so that -0 stays -0.
    static Reg floor(Reg v)
    {
        const Reg truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
        const Reg lowered = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, v), _mm_set1_ps(1.0f)));
        const Reg integral = _mm_cmpnlt_ps(clearSign(v), _mm_set1_ps(8388608.0f));
        return _mm_or_ps(select(integral, v, lowered), _mm_and_ps(v, _mm_set1_ps(-0.0f)));
    }
};
