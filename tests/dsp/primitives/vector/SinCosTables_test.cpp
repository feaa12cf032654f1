// The sine-cosine kernels' constant tables, recomputed from their formulas: the trigonometric values
// in quadruple precision, 4/pi from Machin's formula in big fixed-point integers. The test fails on
// any bit that differs. MELVORA_WRITE_SINCOS_TABLES=<path> writes the header from the recomputed
// values instead (how dsp/primitives/vector/SinCosTables.h was made).

#include <gtest/gtest.h>

#include <quadmath.h>

#include <bit>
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

    int bit(int position) const { return static_cast<int>((w[static_cast<std::size_t>(position / 32)] >> (position % 32)) & 1u); }
    void setBit(int position) { w[static_cast<std::size_t>(position / 32)] |= 1u << (position % 32); }

private:
    std::uint32_t w[words] = {};
};

constexpr int fractionBits = 400;

// atan(1/x) * 2^fractionBits, by its alternating series; each term truncates by less than one unit.
BigNumber arcTangentOfReciprocal(std::uint32_t x)
{
    BigNumber sum, power = BigNumber::powerOfTwo(fractionBits).dividedBy(x);
    for (std::uint32_t k = 0; ! power.isZero(); ++k)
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

std::vector<std::uint32_t> expectedFourOverPiPieces(std::size_t count)
{
    const int scale = 25 * static_cast<int>(count);
    const BigNumber q = fourOverPiScaled(scale);
    std::vector<std::uint32_t> pieces(count, 0);
    for (std::size_t i = 1; i < count; ++i) // piece i: bits of weight 2^(25 - 25 i) .. 2^(1 - 25 i)
        for (int b = 0; b < 25; ++b)
            pieces[i] |= static_cast<std::uint32_t>(q.bit(scale - 25 * static_cast<int>(i) + 1 + b)) << b;
    return pieces;
}

// sin(pi i / 32) in quadruple precision, exact at the multiples of pi/2 (0, 1, -1).
__float128 sineOfStep(int i)
{
    i = ((i % 64) + 64) % 64;
    const int sign = i >= 32 ? -1 : 1;
    int j = i % 32;
    if (j > 16)
        j = 32 - j;
    const __float128 value = j == 0 ? 0 : j == 16 ? 1 : sinq(acosq(-1) * j / 32);
    return sign * value;
}

struct TableRow
{
    double c, sHi, sLo, p;
};

// Entry i of the 64-point table: the angle b = pi i / 32.
TableRow expectedRow(int i)
{
    const __float128 s = sineOfStep(i);
    const __float128 c = sineOfStep(i + 16);
    double p = 0.0;
    if (c != 0)
    {
        const bool halfSqrtTwo = i % 16 == 8; // |cos b| = sqrt(1/2): log2 is -1/2, the tie goes to 2^-1
        const int m = halfSqrtTwo ? -1 : static_cast<int>(roundq(log2q(fabsq(c))));
        p = (c < 0 ? -1.0 : 1.0) * std::ldexp(1.0, m);
    }
    const auto sHi = static_cast<double>(s);
    const double sLo = static_cast<float>(s - sHi);
    return {static_cast<double>(c - p) + 0.0, sHi + 0.0, sLo + 0.0, p + 0.0}; // + 0.0: zeros stored as +0.0
}

std::string hexDouble(double d)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", d);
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
        const TableRow r = expectedRow(i);
        out << "    {" << hexDouble(r.c) << ", " << hexDouble(r.sHi) << ", " << hexDouble(r.sLo) << ", " << hexDouble(r.p)
            << "},\n";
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
    out << "};\n";
}

TEST(SinCosTables, SixtyFourPointTableFollowsItsFormula)
{
    if (const char* path = std::getenv("MELVORA_WRITE_SINCOS_TABLES"))
        writeHeader(path);
    for (int i = 0; i < 64; ++i)
    {
        const TableRow r = expectedRow(i);
        const double expected[4] = {r.c, r.sHi, r.sLo, r.p};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(tables::sinCosTable64[i][k]), std::bit_cast<std::uint64_t>(expected[k]))
                << "entry " << i << ", column " << k << ": " << hexDouble(tables::sinCosTable64[i][k]) << ", expected "
                << hexDouble(expected[k]);
    }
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
