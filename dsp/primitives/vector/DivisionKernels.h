// Division and square root from the processor's ~12-bit estimates and one correction, written once
// over the build's `Lanes`, with their checking entries. Included inside a build's anonymous
// namespace after ElementwiseKernels.h, ComplexSpectrumKernels.h (bit constants) and
// ScaleEntries.h (countOf).

// ---- division ----

// What a zero divisor gives for a zero or NaN dividend: the AVX build writes a NaN of its own
// (quiet bit clear), the SSE builds the default quiet NaN.
constexpr std::uint32_t zeroByZeroBits = wideLanes ? 0x7FBFFFFFu : 0x7FC00000u;
constexpr std::uint32_t defaultNanBits = 0x7FC00000u;
// Where a lane cannot keep its estimate, the AVX build divides that lane alone, the SSE builds every
// lane of its group of eight.
constexpr bool exactWholeGroup = !wideLanes;

// a * r * (1 + e + e^2) with r the reciprocal estimate of b and e = 1 - b * r: about 2^-36 of
// truncation error behind four roundings, and no division.
Reg estimatedQuotient(Reg a, Reg b)
{
    const Reg r = Lanes::reciprocalEstimate(b);
    const Reg e = Lanes::sub(Lanes::broadcast(1.0f), Lanes::mul(b, r));
    const Reg q0 = Lanes::mul(a, r);
    const Reg q1 = Lanes::add(Lanes::mul(q0, e), q0);
    return Lanes::add(q0, Lanes::mul(q1, e));
}

// Lanes whose estimate cannot stand: a divisor from 1e36 on (estimate flushed to zero), or a
// quotient that is not finite. The latter covers zero, subnormal, infinite and NaN divisors
// (estimate infinite or zero), infinite dividends and overflow, which turn the correction into
// infinity minus infinity or times zero.
Reg untrustedLanes(Reg b, Reg q)
{
    return Lanes::bitOr(Lanes::notLess(Lanes::clearSign(b), Lanes::fromBits(exactDivisionFromBits)),
                        Lanes::notLess(Lanes::clearSign(q), Lanes::fromBits(exponentMask)));
}

Reg nanLanes(Reg v)
{
    return Lanes::bitAndNot(Lanes::equal(v, v), Lanes::fromBits(0xFFFFFFFFu));
}

// One vector of the rare lanes: IEEE quotients where the estimate fails, the default NaN for a NaN
// divisor, and for a zero divisor (+0.0 and -0.0 alike) an infinity with the dividend's sign, or
// zeroByZeroBits for a zero or NaN dividend. Adds the zero divisors' lanes to zeros.
Reg divideExactly(Reg a, Reg b, Reg untrusted, Reg q, int& zeros)
{
    const Reg exact = exactWholeGroup ? Lanes::fromBits(0xFFFFFFFFu) : untrusted;
    const Reg zero = Lanes::equal(b, Lanes::zero());
    zeros |= Lanes::signMask(zero);
    // 1.0 in place of a zero divisor: no division by zero, so no flag and no trap.
    const Reg quotient = Lanes::div(a, Lanes::select(zero, Lanes::broadcast(1.0f), b));
    Reg result = Lanes::select(exact, quotient, q);
    result = Lanes::select(nanLanes(b), Lanes::fromBits(defaultNanBits), result);
    const Reg zeroOrNanDividend = Lanes::bitOr(Lanes::equal(a, Lanes::zero()), nanLanes(a));
    const Reg signedInfinity = Lanes::bitOr(Lanes::fromBits(exponentMask), Lanes::bitAnd(a, Lanes::fromBits(signBit)));
    return Lanes::select(zero, Lanes::select(zeroOrNanDividend, Lanes::fromBits(zeroByZeroBits), signedInfinity),
                         result);
}

// Out of line and by value, so that the common path keeps everything in registers.
[[gnu::noinline, gnu::cold]] bool divideTwoExactly(Reg a0, Reg a1, Reg b0, Reg b1, Reg& q0, Reg& q1)
{
    int zeros = 0;
    q0 = divideExactly(a0, b0, untrustedLanes(b0, q0), q0, zeros);
    q1 = divideExactly(a1, b1, untrustedLanes(b1, q1), q1, zeros);
    return zeros != 0;
}

// Two vectors of quotients; returns whether a divisor was zero. Inlined, so that its constants stay
// in registers across a loop's blocks.
[[gnu::always_inline]] inline bool divideTwo(Reg a0, Reg a1, Reg b0, Reg b1, Reg& q0, Reg& q1)
{
    q0 = estimatedQuotient(a0, b0);
    q1 = estimatedQuotient(a1, b1);
    const int special = Lanes::signMask(Lanes::bitOr(untrustedLanes(b0, q0), untrustedLanes(b1, q1)));
    return special != 0 && divideTwoExactly(a0, a1, b0, b1, q0, q1);
}

constexpr std::size_t divisionBlock = 2 * Lanes::lanes;

// Up to one block, through an aligned copy whose unused lanes divide 1 by 1.
bool dividePadded(const float* divisor, const float* dividend, float* dst, std::size_t count)
{
    alignas(32) float b[divisionBlock], a[divisionBlock], q[divisionBlock];
    for (std::size_t i = 0; i < divisionBlock; ++i)
        a[i] = b[i] = 1.0f;
    std::memcpy(b, divisor, count * sizeof(float));
    std::memcpy(a, dividend, count * sizeof(float));
    Reg q0, q1;
    const bool zero =
        divideTwo(Lanes::load(a), Lanes::load(a + Lanes::lanes), Lanes::load(b), Lanes::load(b + Lanes::lanes), q0, q1);
    Lanes::store(q, q0);
    Lanes::store(q + Lanes::lanes, q1);
    std::memcpy(dst, q, count * sizeof(float));
    return zero;
}

template <bool AlignedDst, bool AlignedSources>
bool divideBlocks(const float* divisor, const float* dividend, float* dst, std::size_t from, std::size_t to)
{
    bool zero = false;
    for (std::size_t i = from; i < to; i += divisionBlock)
    {
        Reg q0, q1;
        zero |= divideTwo(
            loadLanes<AlignedSources>(dividend + i), loadLanes<AlignedSources>(dividend + i + Lanes::lanes),
            loadLanes<AlignedSources>(divisor + i), loadLanes<AlignedSources>(divisor + i + Lanes::lanes), q0, q1);
        if constexpr (AlignedDst)
        {
            Lanes::store(dst + i, q0);
            Lanes::store(dst + i + Lanes::lanes, q1);
        }
        else
        {
            Lanes::storeUnaligned(dst + i, q0);
            Lanes::storeUnaligned(dst + i + Lanes::lanes, q1);
        }
    }
    return zero;
}

// dst[i] = dividend[i] / divisor[i]; any of the arrays may be the same. The elements before the
// destination's vector alignment form one padded block, the whole blocks follow, the last ones form
// another padded block. Returns whether a divisor was zero.
bool divLoop(const float* divisor, const float* dividend, float* dst, std::size_t n)
{
    const std::uintptr_t address = addressOf(dst);
    const bool peelable = address % sizeof(float) == 0; // otherwise never aligned: unaligned stores
    std::size_t head =
        peelable ? (Lanes::alignment - address % Lanes::alignment) % Lanes::alignment / sizeof(float) : 0;
    if (head > n)
        head = n;
    bool zero = head != 0 && dividePadded(divisor, dividend, dst, head);

    const std::size_t end = head + (n - head) / divisionBlock * divisionBlock;
    const bool alignedSources = (addressOf(divisor + head) | addressOf(dividend + head)) % Lanes::alignment == 0;
    if (!peelable)
        zero |= divideBlocks<false, false>(divisor, dividend, dst, head, end);
    else if (alignedSources)
        zero |= divideBlocks<true, true>(divisor, dividend, dst, head, end);
    else
        zero |= divideBlocks<true, false>(divisor, dividend, dst, head, end);

    if (end < n)
        zero |= dividePadded(divisor + end, dividend + end, dst + end, n - end);
    return zero;
}

int vecDiv3(const float* divisor, const float* dividend, float* dst, int n)
{
    if (divisor == nullptr || dividend == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    return divLoop(divisor, dividend, dst, countOf(n)) ? primStatus::divisionByZero : primStatus::ok;
}

// ---- square root ----

constexpr unsigned mxcsrExceptionMasks = 0x1F80;
constexpr unsigned mxcsrFlagsButPrecision = 0x001F;
constexpr unsigned mxcsrPrecision = 0x0020;
constexpr unsigned mxcsrRounding = 0x6000;

// The caller's MXCSR around a square root, on every way out: exceptions are masked inside, so that
// the exact roots of negative values cannot trap. The caller gets its control bits and its own
// invalid-operation and divide-by-zero flags back; denormal, overflow, underflow and precision
// flags raised meanwhile stay raised.
class SqrtFloatingPointScope
{
public:
    SqrtFloatingPointScope() : entry(_mm_getcsr())
    {
        if ((entry & mxcsrExceptionMasks) != mxcsrExceptionMasks)
            _mm_setcsr((entry | mxcsrExceptionMasks) & ~mxcsrFlagsButPrecision);
    }
    ~SqrtFloatingPointScope()
    {
        const unsigned current = _mm_getcsr();
        if ((current | mxcsrPrecision) != (entry | mxcsrPrecision))
            _mm_setcsr((entry & 0xFFC5u) | (current & 0x003Au));
    }
    SqrtFloatingPointScope(const SqrtFloatingPointScope&) = delete;
    SqrtFloatingPointScope& operator=(const SqrtFloatingPointScope&) = delete;

private:
    unsigned entry;
};

// The exact root; returns whether x was below zero (ordered: -0.0 and NaN are not).
bool exactRootOfOne(const float* src, float* dst)
{
    const float x = loadOne(src);
    storeOne(dst, _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x))));
    return x < 0.0f;
}

constexpr std::size_t rootBlock = 4 * Lanes::lanes;

// Blocks of four vectors: 0.5 * t * (3 - x * y^2) with y the estimate of 1 / sqrt(x) and t = x * y,
// one Newton step. t is infinite or NaN exactly for zeros, infinities, negative values, NaN and
// subnormal values: a block holding one takes the exact root throughout. Returns whether an input
// was below zero.
template <bool AlignedDst, bool AlignedSrc>
bool rootBlocks(const float* src, float* dst, std::size_t from, std::size_t to)
{
    bool negative = false;
    for (std::size_t i = from; i < to; i += rootBlock)
    {
        Reg x[4], s[4];
        int special = 0;
        for (std::size_t v = 0; v < 4; ++v)
        {
            x[v] = loadLanes<AlignedSrc>(src + i + v * Lanes::lanes);
            const Reg y = Lanes::reciprocalSqrtEstimate(x[v]);
            const Reg t = Lanes::mul(x[v], y);
            const Reg halfT = Lanes::mul(t, Lanes::broadcast(-0.5f));
            s[v] = Lanes::mul(Lanes::sub(Lanes::mul(y, t), Lanes::broadcast(3.0f)), halfT);
            special |= Lanes::signMask(Lanes::notLess(Lanes::clearSign(halfT), Lanes::fromBits(exponentMask)));
        }
        if (special != 0)
            for (std::size_t v = 0; v < 4; ++v)
            {
                negative |= Lanes::signMask(Lanes::less(x[v], Lanes::zero())) != 0;
                s[v] = Lanes::sqrt(x[v]);
            }
        for (std::size_t v = 0; v < 4; ++v)
        {
            if constexpr (AlignedDst)
                Lanes::store(dst + i + v * Lanes::lanes, s[v]);
            else
                Lanes::storeUnaligned(dst + i + v * Lanes::lanes, s[v]);
        }
    }
    return negative;
}

// dst[i] = sqrt(src[i]): exact roots up to the destination's vector alignment and after the last
// whole block, estimated roots in the blocks. Returns whether an input was below zero.
bool sqrtKernel(const float* src, float* dst, std::size_t n)
{
    const SqrtFloatingPointScope scope;
    const std::uintptr_t address = addressOf(dst);
    const bool peelable = address % sizeof(float) == 0;
    std::size_t head =
        peelable ? (Lanes::alignment - address % Lanes::alignment) % Lanes::alignment / sizeof(float) : 0;
    if (head > n)
        head = n;
    bool negative = false;
    for (std::size_t i = 0; i < head; ++i)
        negative |= exactRootOfOne(src + i, dst + i);

    const std::size_t end = head + (n - head) / rootBlock * rootBlock;
    if (!peelable)
        negative |= rootBlocks<false, false>(src, dst, head, end);
    else if (addressOf(src + head) % Lanes::alignment == 0)
        negative |= rootBlocks<true, true>(src, dst, head, end);
    else
        negative |= rootBlocks<true, false>(src, dst, head, end);

    std::size_t i = end;
    for (; i + Lanes::lanes <= n; i += Lanes::lanes)
    {
        const Reg x = Lanes::loadUnaligned(src + i);
        negative |= Lanes::signMask(Lanes::less(x, Lanes::zero())) != 0;
        Lanes::storeUnaligned(dst + i, Lanes::sqrt(x));
    }
    for (; i < n; ++i)
        negative |= exactRootOfOne(src + i, dst + i);
    return negative;
}

int sqrtEntry(float* p, int n)
{
    if (p == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    return sqrtKernel(p, p, countOf(n)) ? primStatus::sqrtOfNegative : primStatus::ok;
}
