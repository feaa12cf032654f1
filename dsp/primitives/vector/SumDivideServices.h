#pragma once

// Services of the SSE4.1 and SSE3 builds that the primitive variants (dsp/primitives/variants/vector)
// call: a division of four floats by four, and a float sum that keeps even and odd positions apart.
// Call a build's routines only on a processor that offers its set. Any thread; no state, nothing
// allocates; arithmetic in the caller's rounding mode, MXCSR left as found.

#include <xmmintrin.h>

#include <cstdint>

// dividends / divisors, lane by lane; `ones` holds 1.0 in every lane (callers keep it in a
// register). Without a zero divisor each quotient is q0 + (e q0 + q0) e with r the reciprocal
// estimate of the divisor, e = 1 - divisor r and q0 = dividend r, every step rounded to float.
// With a divisor equal to zero anywhere the lanes go one by one: a +-0 divisor gives +inf for a
// positive dividend, -inf for a negative one and the default NaN (0x7FC00000) for a zero or NaN
// dividend, a NaN divisor the default NaN, and both set zeroDivisor to 1 (it is never cleared); the
// other lanes get the IEEE quotient.
__m128 divKernel_SSE41(__m128 divisors, __m128 dividends, __m128 ones, std::int32_t& zeroDivisor);
__m128 divKernel_SSE3(__m128 divisors, __m128 dividends, __m128 ones, std::int32_t& zeroDivisor);

// The sums, in float, of the floats at even and at odd positions of count floats from data
// (count >= 0; 0 gives two zeros); data comes back advanced past them. Order: blocks of 16 into four
// vector accumulators P0 .. P3, combined as (P0 + P2) + (P1 + P3); then fours into that one; then a
// pair into its lanes 0 and 1, then a single float into lane 0; even = lane 0 + lane 2, odd = lane
// 1 + lane 3. The _Aligned entries need 16-byte aligned data, the others take any address; both
// give the same sums.
struct FloatPairSum
{
    float even;
    float odd;
};
FloatPairSum vecSumKernel_SSE41(const float*& data, std::int64_t count);
FloatPairSum vecSumKernel_Aligned_SSE41(const float*& data, std::int64_t count);
FloatPairSum vecSumKernel_SSE3(const float*& data, std::int64_t count);
FloatPairSum vecSumKernel_Aligned_SSE3(const float*& data, std::int64_t count);
