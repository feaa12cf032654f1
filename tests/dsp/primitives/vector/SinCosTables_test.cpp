// The sine-cosine kernels' constant tables, recomputed from their formulas: the trigonometric values
// in quadruple precision, 4/pi from Machin's formula in big fixed-point integers. The test fails on
// any bit that differs. MELVORA_WRITE_SINCOS_TABLES=<path> writes the header from the recomputed
// values instead (how dsp/primitives/vector/SinCosTables.h was made).

#include <gtest/gtest.h>

#include <quadmath.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tables
{
#include "dsp/primitives/vector/SinCosTables.h"
}

namespace
{
// Unsigned fixed-size big integers, 32-bit words, least significant first.
class BigNumber
{
public:
    static constexpr std::size_t words = 24; // 768 bits

    static BigNumber powerOfTwo(int exponent)
    {
        BigNumber b;
        b.w[static_cast<std::size_t>(exponent / 32)] = 1u << (exponent % 32);
        return b;
    }

    BigNumber& operator+=(const BigNumber& o)
    {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < words; ++i)
        {
            carry += static_cast<std::uint64_t>(w[i]) + o.w[i];
            w[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        return *this;
    }

    BigNumber& operator-=(const BigNumber& o)
    {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < words; ++i)
        {
            std::int64_t d = static_cast<std::int64_t>(w[i]) - o.w[i] - borrow;
            borrow = d < 0 ? 1 : 0;
            w[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
        return *this;
    }

    BigNumber dividedBy(std::uint32_t d) const
    {
        BigNumber q;
        std::uint64_t rest = 0;
        for (std::size_t i = words; i-- > 0;)
        {
            rest = (rest << 32) | w[i];
            q.w[i] = static_cast<std::uint32_t>(rest / d);
            rest %= d;
        }
        return q;
    }

    BigNumber times(std::uint32_t m) const
    {
        BigNumber p;
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < words; ++i)
        {
            carry += static_cast<std::uint64_t>(w[i]) * m;
            p.w[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        return p;
    }

    void shiftLeftOne()
    {
        for (std::size_t i = words; i-- > 1;)
            w[i] = (w[i] << 1) | (w[i - 1] >> 31);
        w[0] <<= 1;
    }

    bool notLess(const BigNumber& o) const
    {
        for (std::size_t i = words; i-- > 0;)
            if (w[i] != o.w[i])
                return w[i] > o.w[i];
        return true;
    }

    bool isZero() const
    {
        for (const std::uint32_t x : w)
            if (x != 0)
                return false;
        return true;
    }

    int bit(int position) const
    {
        return static_cast<int>((w[static_cast<std::size_t>(position / 32)] >> (position % 32)) & 1u);
    }
    void setBit(int position) { w[static_cast<std::size_t>(position / 32)] |= 1u << (position % 32); }

private:
    std::uint32_t w[words] = {};
};

constexpr int fractionBits = 400;

// atan(1/x) * 2^fractionBits, by its alternating series; each term truncates by less than one unit.
BigNumber arcTangentOfReciprocal(std::uint32_t x)
{
    BigNumber sum, power = BigNumber::powerOfTwo(fractionBits).dividedBy(x);
    for (std::uint32_t k = 0; !power.isZero(); ++k)
    {
        const BigNumber term = power.dividedBy(2 * k + 1);
        if (k % 2 == 0)
            sum += term;
        else
            sum -= term;
        power = power.dividedBy(x * x);
    }
    return sum;
}

// floor(4/pi * 2^scale), pi = 16 atan(1/5) - 4 atan(1/239) (Machin), by restoring division. pi carries a
// few hundred units of truncation in 2^-400, far below the bits asked for.
BigNumber fourOverPiScaled(int scale)
{
    BigNumber pi = arcTangentOfReciprocal(5).times(16);
    pi -= arcTangentOfReciprocal(239).times(4);
    const int numeratorTop = fractionBits + scale + 2; // 4 * 2^(fractionBits + scale)
    BigNumber remainder, quotient;
    for (int position = numeratorTop; position >= 0; --position)
    {
        remainder.shiftLeftOne();
        if (position == numeratorTop)
            remainder += BigNumber::powerOfTwo(0);
        if (remainder.notLess(pi))
        {
            remainder -= pi;
            quotient.setBit(position);
        }
    }
    return quotient;
}

// floor(4/pi * 2^t) for 0 <= t <= 320, all from one quotient.
class FourOverPiBits
{
public:
    static constexpr int scale = 320;

    FourOverPiBits() : q(fourOverPiScaled(scale)) {}

    // Bits of weight 2^from .. 2^(from + count - 1) of floor(4/pi * 2^t), count <= 32.
    std::uint32_t bits(int t, int from, int count) const
    {
        std::uint32_t word = 0;
        for (int b = 0; b < count; ++b)
        {
            const int position = scale - t + from + b;
            if (position <= scale + 1) // 4/pi < 2: nothing above
                word |= static_cast<std::uint32_t>(q.bit(position)) << b;
        }
        return word;
    }

private:
    BigNumber q;
};

const FourOverPiBits& fourOverPi()
{
    static const FourOverPiBits bits;
    return bits;
}

std::vector<std::uint32_t> expectedFourOverPiPieces(std::size_t count)
{
    std::vector<std::uint32_t> pieces(count, 0);
    for (std::size_t i = 1; i < count; ++i)
        pieces[i] = fourOverPi().bits(25 * static_cast<int>(i) - 1, 0, 25);
    return pieces;
}

// Entry e of the reciprocal-turn table: floor(2^(e - 54) / (2 pi)) mod 2^96, most significant word
// first; that is floor(4/pi * 2^(e - 57)), which is 0 below e = 57.
std::vector<std::uint32_t> expectedReciprocalTurns(int e)
{
    if (e < 57)
        return {0, 0, 0};
    const int t = e - 57;
    return {fourOverPi().bits(t, 64, 32), fourOverPi().bits(t, 32, 32), fourOverPi().bits(t, 0, 32)};
}

// sin(pi i / halfTurn) in quadruple precision, exact at the multiples of pi/2 (0, 1, -1).
__float128 sineOfStep(int i, int halfTurn)
{
    i = ((i % (2 * halfTurn)) + 2 * halfTurn) % (2 * halfTurn);
    const int sign = i >= halfTurn ? -1 : 1;
    int j = i % halfTurn;
    if (j > halfTurn / 2)
        j = halfTurn - j;
    const __float128 value = j == 0 ? 0 : j == halfTurn / 2 ? 1 : sinq(acosq(-1) * j / halfTurn);
    return sign * value;
}

struct TableRow
{
    __float128 sine, cosine;
    double p; // sign(cos) 2^m, m the integer nearest log2 |cos|; 0 where cos is 0
};

// The angle pi i / halfTurn; where |cos| = sqrt(1/2) (log2 is -1/2) the tie goes to 2^tieExponent.
TableRow expectedRow(int i, int halfTurn, int tieExponent)
{
    TableRow row{sineOfStep(i, halfTurn), sineOfStep(i + halfTurn / 2, halfTurn), 0.0};
    if (row.cosine != 0)
    {
        const bool tie = i % (halfTurn / 2) == halfTurn / 4;
        const int m = tie ? tieExponent : static_cast<int>(roundq(log2q(fabsq(row.cosine))));
        row.p = (row.cosine < 0 ? -1.0 : 1.0) * std::ldexp(1.0, m);
    }
    return row;
}

// {cos b - p, sin b rounded to double, the rest of sin b rounded to float, p}, b = pi i / 32; zeros
// are stored as +0.0.
std::vector<double> expectedRow64(int i)
{
    const TableRow r = expectedRow(i, 32, -1);
    const auto sHi = static_cast<double>(r.sine);
    return {static_cast<double>(r.cosine - r.p) + 0.0, sHi + 0.0, static_cast<float>(r.sine - sHi) + 0.0, r.p + 0.0};
}

// {cos a - p, sin a and its rest rounded to float, p}, a = 2 pi j / 256.
std::vector<float> expectedRow256(int j)
{
    const TableRow r = expectedRow(j, 128, 0);
    const auto sHi = static_cast<float>(r.sine);
    return {static_cast<float>(r.cosine - r.p) + 0.0f, sHi + 0.0f, static_cast<float>(r.sine - sHi) + 0.0f,
            static_cast<float>(r.p) + 0.0f};
}

std::string hexDouble(double d)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", d);
    return text;
}

std::string hexFloat(float f)
{
    char text[64];
    std::snprintf(text, sizeof text, "%af", static_cast<double>(f));
    return text;
}

void writeHeader(const std::string& path)
{
    std::ofstream out(path);
    out << "// Constant tables of the sine-cosine kernels, included inside each build's anonymous namespace so that\n"
           "// every build holds its own copy. Written and checked against their formulas by\n"
           "// tests/dsp/primitives/vector/SinCosTables_test.cpp; not edited by hand.\n\n"
           "// Entry i for the angle b = pi i / 32: {cos b - p, sin b rounded to double, the rest of sin b rounded\n"
           "// to float, p}, p being the power of two nearest |cos b| with the sign of cos b (2^-1 where\n"
           "// |cos b| = sqrt(1/2), 0 where cos b = 0).\n"
           "alignas(32) constexpr double sinCosTable64[64][4] = {\n";
    for (int i = 0; i < 64; ++i)
    {
        const std::vector<double> r = expectedRow64(i);
        out << "    {" << hexDouble(r[0]) << ", " << hexDouble(r[1]) << ", " << hexDouble(r[2]) << ", "
            << hexDouble(r[3]) << "},\n";
    }
    out << "};\n\n"
           "// 4/pi in 25-bit pieces: piece i (from 1) is floor(4/pi * 2^(25 i - 1)) mod 2^25; piece 0 is 0. Ten\n"
           "// pieces reach the lowest bit that the reduction of the largest float needs.\n"
           "constexpr std::uint32_t fourOverPiPieces[11] = {";
    const std::vector<std::uint32_t> pieces = expectedFourOverPiPieces(11);
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%s0x%07x", i == 0 ? "" : ", ", pieces[i]);
        out << text;
    }
    out << "};\n\n"
           "// AVX build. Entry j for the angle a = 2 pi j / 256: {cos a - p, sin a rounded to float, the rest\n"
           "// of sin a rounded to float, p}, p as above but 2^0 where |cos a| = sqrt(1/2).\n"
           "alignas(16) constexpr float sinCosTable256[256][4] = {\n";
    for (int j = 0; j < 256; ++j)
    {
        const std::vector<float> r = expectedRow256(j);
        out << "    {" << hexFloat(r[0]) << ", " << hexFloat(r[1]) << ", " << hexFloat(r[2]) << ", " << hexFloat(r[3])
            << "},\n";
    }
    out << "};\n\n"
           "// AVX build. Entry e, the biased exponent of a float: floor(2^(e - 54) / (2 pi)) mod 2^96 in three\n"
           "// words, most significant first, so that a significand times it is the float's fraction of a turn.\n"
           "constexpr std::uint32_t reciprocalTurnTable[256][3] = {\n";
    for (int e = 0; e < 256; ++e)
    {
        const std::vector<std::uint32_t> w = expectedReciprocalTurns(e);
        char text[64];
        std::snprintf(text, sizeof text, "    {0x%08x, 0x%08x, 0x%08x},\n", w[0], w[1], w[2]);
        out << text;
    }
    out << "};\n";
}

TEST(SinCosTables, TrigonometricTablesFollowTheirFormulas)
{
    if (const char* path = std::getenv("MELVORA_WRITE_SINCOS_TABLES"))
        writeHeader(path);
    for (int i = 0; i < 64; ++i)
    {
        const std::vector<double> expected = expectedRow64(i);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(tables::sinCosTable64[i][k]),
                      std::bit_cast<std::uint64_t>(expected[k]))
                << "64-point entry " << i << ", column " << k << ": " << hexDouble(tables::sinCosTable64[i][k])
                << ", expected " << hexDouble(expected[k]);
    }
    for (int j = 0; j < 256; ++j)
    {
        const std::vector<float> expected = expectedRow256(j);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(tables::sinCosTable256[j][k]),
                      std::bit_cast<std::uint32_t>(expected[k]))
                << "256-point entry " << j << ", column " << k << ": " << hexFloat(tables::sinCosTable256[j][k])
                << ", expected " << hexFloat(expected[k]);
    }
}

TEST(SinCosTables, ReciprocalTurnTableFollowsItsFormula)
{
    for (int e = 0; e < 256; ++e)
    {
        const std::vector<std::uint32_t> expected = expectedReciprocalTurns(e);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(tables::reciprocalTurnTable[e][k], expected[k]) << "exponent " << e << ", word " << k;
    }
    // Independently of the big numbers: the top word of entry 158 is floor(2^40 / (2 pi)) mod 2^32,
    // which a double holds to a fraction of a unit.
    const double turns = std::floor(0x1p40 / (2.0 * 3.141592653589793));
    EXPECT_NEAR(static_cast<double>(tables::reciprocalTurnTable[158][0]), turns - 0x1p32 * std::floor(turns / 0x1p32),
                1.0);
}

TEST(SinCosTables, FourOverPiPiecesFollowTheirFormula)
{
    const std::vector<std::uint32_t> expected = expectedFourOverPiPieces(std::size(tables::fourOverPiPieces));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tables::fourOverPiPieces[i], expected[i]) << "piece " << i;
    // The big-number reference itself, against the double nearest 4/pi: its first piece is floor(4/pi 2^24).
    EXPECT_EQ(expected[1], static_cast<std::uint32_t>(4.0 / 3.141592653589793 * 0x1p24));
}
} // namespace
