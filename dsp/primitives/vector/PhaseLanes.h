// The bit constants and helpers of the complex-spectrum kernels, and the phase method on the
// build's lanes (the arctangent, the reciprocal steps, the special-value table), apart from the
// kernels so that an SSE2 build can take the method alone. Included inside a build's anonymous
// namespace after the intrinsics, <cstddef>, <cstdint>, <cstring> and the build's `Lanes` and
// `Reg`; nothing here goes beyond SSE2 unless the lanes do.

constexpr std::uint32_t signBit = 0x80000000u;
constexpr std::uint32_t exponentMask = 0x7F800000u;
constexpr std::uint32_t quarterPiBits = 0x3F490FDBu;
constexpr std::uint32_t halfPiBits = 0x3FC90FDBu;
constexpr std::uint32_t threeQuarterPiBits = 0x4016CBE4u;
constexpr std::uint32_t piBits = 0x40490FDBu;
constexpr std::uint32_t smallestNormalBits = 0x00800000u;
constexpr std::uint32_t largestFloatBits = 0x7F7FFFFFu;
// Reciprocal estimates of numbers from about 2^125 on are flushed to zero: divide exactly there.
constexpr std::uint32_t exactDivisionFromBits = 0x7B4097CEu; // 1e36

constexpr unsigned mxcsrInvalid = 0x0001;
constexpr unsigned mxcsrUnderflow = 0x0010;

__m128 constant(std::uint32_t bits)
{
    return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(bits)));
}

float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t bitsOf(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The estimate of 1 / v after one Newton step: about 22 bits for v from 2^-126 to 2^125.
Reg refinedReciprocal(Reg v)
{
    const Reg r = Lanes::reciprocalEstimate(v);
    return Lanes::mul(r, Lanes::sub(Lanes::broadcast(2.0f), Lanes::mul(v, r)));
}

// atan(u) for u in [0, 1] as a rational function P(u) / Q(u).
Reg arctangentOfUnitRange(Reg u)
{
    const Reg s = Lanes::mul(u, u);
    const Reg one = Lanes::broadcast(1.0f);
    Reg p = Lanes::add(Lanes::mul(Lanes::fromBits(0x3C0C443Bu), s), Lanes::fromBits(0x3E8F9E4Bu));
    p = Lanes::add(Lanes::mul(p, s), Lanes::fromBits(0x3F8F63D4u));
    p = Lanes::mul(Lanes::add(Lanes::mul(p, s), one), u);
    Reg q = Lanes::add(Lanes::mul(Lanes::fromBits(0x3D48C6ABu), s), Lanes::fromBits(0x3F10A5DFu));
    q = Lanes::add(Lanes::mul(q, s), Lanes::fromBits(0x3FBA0E7Du));
    q = Lanes::add(Lanes::mul(q, s), one);
    return Lanes::mul(p, refinedReciprocal(q));
}

float withSignOf(std::uint32_t magnitudeBits, float y)
{
    return floatFromBits(magnitudeBits | (bitsOf(y) & signBit));
}

float clearedSign(float f)
{
    return floatFromBits(bitsOf(f) & ~signBit);
}

// Lanes where the arithmetic cannot give the angle: a zero real part, or an infinite or NaN component.
float fixedUpPhase(float x, float y)
{
    const std::uint32_t ax = bitsOf(x) & ~signBit;
    const std::uint32_t ay = bitsOf(y) & ~signBit;
    const bool xNan = ax > exponentMask;
    const bool yNan = ay > exponentMask;
    const bool xInfinite = ax == exponentMask;
    const bool yInfinite = ay == exponentMask;

    if (ax == 0)
    {
        if (ay == 0)
            return 0.0f;
        return yNan ? clearedSign(y) : withSignOf(halfPiBits, y);
    }
    if (xNan)
        return clearedSign(x);
    if (xInfinite && !yNan)
    {
        const bool negativeX = (bitsOf(x) & signBit) != 0;
        if (yInfinite)
            return withSignOf(negativeX ? threeQuarterPiBits : quarterPiBits, y);
        return negativeX ? withSignOf(piBits, y) : 0.0f;
    }
    if (yNan)
        return clearedSign(y);
    return withSignOf(halfPiBits, y); // finite x, infinite y
}

// Angles of a register of (x, y) pairs; returns the mask of the lanes that need fixedUpPhase. The
// lanes go in groups of four, as in the four-lane build: a group with a huge or subnormal real part
// divides exactly in all four lanes, so that every build gives every lane the same bits.
int phaseOfLanes(Reg x, Reg y, Reg& theta)
{
    const Reg sign = Lanes::fromBits(signBit);
    const Reg one = Lanes::broadcast(1.0f);
    const Reg infinity = Lanes::fromBits(exponentMask);
    Reg ax = Lanes::bitAndNot(sign, x);
    const Reg ay = Lanes::bitAndNot(sign, y);
    const Reg signOfY = Lanes::bitAnd(sign, y);
    const Reg negativeX = Lanes::less(x, Lanes::zero());

    const Reg zeroX = Lanes::equal(ax, Lanes::zero());
    ax = Lanes::select(zeroX, one, ax);
    Reg marked = Lanes::bitOr(zeroX, Lanes::notLess(ay, infinity)); // not below infinity: infinite or NaN

    // Not-less-than also catches a NaN ax. Subnormal ax take the exact quotient too: their estimates
    // are infinite, which would turn the lane into NaN.
    const Reg largeX = Lanes::notLess(ax, Lanes::fromBits(exactDivisionFromBits));
    const Reg subnormalX = Lanes::less(ax, Lanes::fromBits(smallestNormalBits));
    Reg t = Lanes::mul(ay, refinedReciprocal(ax));
    if (const int exact = Lanes::signMask(Lanes::bitOr(largeX, subnormalX)); exact != 0)
    {
        // An infinite or NaN ax is itself large, so only lanes of dividing groups get marked here.
        marked = Lanes::bitOr(marked, Lanes::notLess(ax, infinity));
        t = Lanes::select(Lanes::groupsOfFour(exact), Lanes::div(ay, ax), t);
    }
    // A quotient beyond the float range would make the reciprocal below infinity times zero (NaN);
    // the largest float gives the limit pi/2. A NaN t (marked lanes only) becomes finite here too.
    t = Lanes::min(t, Lanes::fromBits(largestFloatBits));

    // Branch-free: spectra put quotients above and below one in no order a predictor could learn.
    const Reg aboveOne = Lanes::greater(t, one);
    const Reg u = Lanes::select(aboveOne, refinedReciprocal(t), t);

    Reg angle = arctangentOfUnitRange(u);
    angle = Lanes::select(aboveOne, Lanes::sub(Lanes::fromBits(halfPiBits), angle), angle);
    angle = Lanes::select(negativeX, Lanes::sub(Lanes::fromBits(piBits), angle), angle);
    theta = Lanes::bitOr(angle, signOfY);
    return Lanes::signMask(marked);
}

// The marked lanes of one register, out of line so that the common path inlines into the kernel's
// loop and keeps its constants in registers.
[[gnu::noinline, gnu::cold]] void storeFixedUpLanes(Reg x, Reg y, Reg theta, int marked, float* dst)
{
    float xs[Lanes::lanes], ys[Lanes::lanes], angles[Lanes::lanes];
    Lanes::storeUnaligned(xs, x);
    Lanes::storeUnaligned(ys, y);
    Lanes::storeUnaligned(angles, theta);
    for (std::size_t lane = 0; lane < Lanes::lanes; ++lane)
        if ((marked & (1 << lane)) != 0)
            angles[lane] = fixedUpPhase(xs[lane], ys[lane]);
    std::memcpy(dst, angles, sizeof angles);
}
