// The sine-cosine kernels' per-element routine, their large-argument reduction and their guard of
// the floating-point mode, in double-precision scalar code that every build compiles for itself.
// Included inside a build's anonymous namespace after <immintrin.h>, <cstdint>, <cstring> and
// SinCosTables.h.

constexpr int sinCosInfiniteArgument = 19;

// 128-bit integers for the exact part of the large-argument reduction (a compiler extension).
__extension__ typedef unsigned __int128 Unsigned128;
__extension__ typedef __int128 Signed128;

// Round to nearest without flushing for the duration of a call: every path rounds its integer
// quotient by adding and subtracting 1.5 * 2^n, the double-double steps need round to nearest, and
// subnormal arguments and results must keep their value.
// The caller's control bits come back on destruction; exception flags raised meanwhile are kept.
class NearestRoundingScope
{
public:
    NearestRoundingScope() : saved(_mm_getcsr())
    {
        if ((saved & modeBits) != 0)
            _mm_setcsr(saved & ~modeBits);
    }
    ~NearestRoundingScope()
    {
        if ((saved & modeBits) != 0)
            _mm_setcsr(saved | (_mm_getcsr() & exceptionFlags));
    }
    NearestRoundingScope(const NearestRoundingScope&) = delete;
    NearestRoundingScope& operator=(const NearestRoundingScope&) = delete;

private:
    static constexpr unsigned modeBits = 0xE040; // flush to zero, rounding control, denormals are zero
    static constexpr unsigned exceptionFlags = 0x3F;
    unsigned saved;
};

// 0/0 in double, which the compiler may not fold: raises the invalid-operation flag.
void raiseInvalidOperation()
{
    volatile double zero = 0.0;
    zero = zero / zero;
}

struct DoubleDouble
{
    double hi, lo;
};

// Veltkamp's split into two 26-bit halves, so that products of halves are exact without a fused
// multiply-add.
DoubleDouble splitHalves(double a)
{
    const double scaled = 134217729.0 * a; // 2^27 + 1
    const double hi = scaled - (scaled - a);
    return {hi, a - hi};
}

// a * b as an unevaluated sum, exact (Dekker).
DoubleDouble exactProduct(double a, double b)
{
    const double p = a * b;
    const DoubleDouble x = splitHalves(a), y = splitHalves(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// floor(4/pi * 2^t) mod 2^128, t >= 0, from the 25-bit pieces: the pieces whose bits all lie at or
// above 2^0 add in whole, the one across 2^0 adds its integer part, the rest is a fraction below 1.
Unsigned128 fourOverPiWindow(int t)
{
    Unsigned128 window = 0;
    for (int i = 1; i < static_cast<int>(sizeof fourOverPiPieces / sizeof fourOverPiPieces[0]); ++i)
    {
        const int shift = t - 25 * i + 1; // weight of the piece's lowest bit
        if (shift >= 128)
            continue;
        if (shift <= -25)
            break;
        const Unsigned128 piece = fourOverPiPieces[i];
        window += shift >= 0 ? piece << shift : piece >> -shift;
    }
    return window;
}

// For |x| >= 2^17: x = (4 q + quadrant) pi/2 + reduced.hi + reduced.lo with |reduced| <= pi/4, q an
// integer. x = m 2^s (m the 24-bit significand) times 2/pi is taken in units of 2^-100 of a
// quarter turn: m * floor(4/pi * 2^(s - 1 + 100)) modulo 4 quarter turns, off by less than m units
// (2^-76), which leaves more than 40 correct bits in the smallest remainder of any float.
int sinCosReduceLarge(float x, DoubleDouble& reduced)
{
    constexpr int fractionBits = 100;
    std::uint32_t pattern;
    std::memcpy(&pattern, &x, sizeof pattern);
    const int exponent = static_cast<int>((pattern >> 23) & 0xFF);
    const std::uint64_t significand = (pattern & 0x7FFFFFu) | 0x800000u;
    const int t = exponent - 150 - 1 + fractionBits;
    const Unsigned128 modulus = static_cast<Unsigned128>(1) << (fractionBits + 2);
    const Unsigned128 window = fourOverPiWindow(t) & (modulus - 1);
    const Unsigned128 turns = (significand * window) & (modulus - 1); // < 2^126 before the mask

    int quadrant = static_cast<int>(turns >> fractionBits);
    auto fraction = static_cast<Signed128>(turns & ((static_cast<Unsigned128>(1) << fractionBits) - 1));
    if (fraction >= static_cast<Signed128>(1) << (fractionBits - 1)) // nearest quarter turn: |fraction| <= 1/2
    {
        fraction -= static_cast<Signed128>(1) << fractionBits;
        ++quadrant;
    }
    const auto fractionHi = static_cast<double>(fraction);
    const auto fractionLo = static_cast<double>(fraction - static_cast<Signed128>(fractionHi));
    constexpr double unit = 0x1p-100;
    constexpr double halfPiHi = 1.5707963267948966, halfPiLo = 6.123233995736766e-17;
    const DoubleDouble product = exactProduct(fractionHi * unit, halfPiHi);
    const double tail = product.lo + (fractionHi * unit * halfPiLo + fractionLo * unit * halfPiHi);
    const double hi = product.hi + tail;
    const double lo = (product.hi - hi) + tail;

    const bool negative = (pattern & 0x80000000u) != 0;
    reduced = negative ? DoubleDouble{-hi, -lo} : DoubleDouble{hi, lo};
    return (negative ? -quadrant : quadrant) & 3;
}

// sin and cos of one element from the 64-point table: with b = pi i / 32 and h = a - b,
// sin(b + h) = s (1 + cr) + C (h + sr), C = cos b, cr = cos h - 1, sr = sin h - h, arranged so that
// the large terms add exactly (p is a power of two, h * p is exact).
double tableSine(int index, double h, double hLo, double cr, double sr)
{
    const double* entry = sinCosTable64[index];
    const double c = entry[0], sHi = entry[1], sLo = entry[2], p = entry[3];
    const double bigC = c + p;
    const double t = sHi + h * p;
    const double hi = c * h + t;
    const double e1 = h * p + (sHi - t);
    const double e2 = c * h + (t - hi);
    return hi + ((((sr * bigC + cr * sHi) + (hLo * (bigC - h * sHi) + sLo)) + e1) + e2);
}

// One element in double precision, for any argument: 0, or 19 for an infinite one (both results
// the NaN 0xFFC00000 and the invalid-operation flag raised). Expects round to nearest.
int sinCosElement(float x, float& sine, float& cosine)
{
    std::uint32_t pattern;
    std::memcpy(&pattern, &x, sizeof pattern);
    const std::uint32_t magnitude = pattern & 0x7FFFFFFFu;
    if (magnitude == 0x7F800000u)
    {
        constexpr std::uint32_t defaultNan = 0xFFC00000u;
        std::memcpy(&sine, &defaultNan, sizeof sine);
        std::memcpy(&cosine, &defaultNan, sizeof cosine);
        raiseInvalidOperation();
        return sinCosInfiniteArgument;
    }
    if (magnitude > 0x7F800000u)
    {
        sine = cosine = x * x;
        return 0;
    }
    if (magnitude == 0)
    {
        sine = x;
        cosine = 1.0f;
        return 0;
    }

    DoubleDouble a{x, 0.0};
    int quadrant = 0;
    if (magnitude >= 0x48000000u) // 2^17
        quadrant = sinCosReduceLarge(x, a);

    constexpr double round = 6755399441055744.0;                  // 1.5 * 2^52
    const double k = (a.hi * 10.185916357881302 + round) - round; // nearest multiple of pi/32
    const int sineIndex = (16 * quadrant + static_cast<int>(k)) & 63;
    const int cosineIndex = (sineIndex + 16) & 63;
    // pi/32 in three parts; the first two have at most 32 significant bits, so k times them is exact.
    constexpr double step1 = 0.09817477042088285, step2 = 3.798187816439979e-12, step3 = 1.2639164054974691e-22;
    const double first = a.hi - k * step1;
    const double h = first - k * step2;
    const double hLo = (((first - h) - k * step2) - k * step3) + a.lo;

    const double z = h * h;
    const double cr = z * (((2.48015873015873e-05 * z - 0.001388888888888889) * z + 0.041666666666666664) * z - 0.5);
    const double sr =
        (((2.7557319223985893e-06 * z - 0.0001984126984126984) * z + 0.008333333333333333) * z - 0.16666666666666666) *
        z * h;
    sine = static_cast<float>(tableSine(sineIndex, h, hLo, cr, sr));
    cosine = static_cast<float>(tableSine(cosineIndex, h, hLo, cr, sr));
    return 0;
}
