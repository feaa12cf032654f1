// Logarithms of doubles (F64 and F64-to-F32 results) in the AVX, SSE4.1 and SSE3 builds: worked
// values to the bit, accuracy against long double, the status of the first zero or negative input
// wherever it stands, every length and alignment with guards, and the caller's control word.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/LnKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace ln_f64_test
{
using namespace vectorVariantHarness;

struct LnF64Kernels
{
    int (*toF64)(const double*, double*, std::int64_t);
    int (*toF32)(const double*, float*, std::int64_t);
};

const std::vector<KernelCase<LnF64Kernels>> lnF64Rows = bundleCases<LnF64Kernels>(
    "lnKernel_F64", VARIANT_CASES(lnKernel_F64),
    [](Build build) {
        return LnF64Kernels{VARIANT_IN(lnKernel_F64, build), VARIANT_IN(lnKernel_F64toF32, build)};
    });

class LnDoubleKernels : public PerKernel<LnF64Kernels>
{
};

constexpr int zeroFirst = 2;
constexpr int negativeFirst = 4;

// How far a result may lie from ln x = E ln 2 + ln m: ln 2 is taken 3 2^-53 low and scaled by E,
// the table's logarithms of the reduction steps are off by up to 6e-16, and the roundings of the
// last sums add two units of the result. Next to 1 the table's share dominates: tens of units of
// a small result.
long double errorBound(int e, long double exact)
{
    return 6e-16L + std::abs(e) * 3 * std::ldexp(1.0L, -53) +
           2 * std::ldexp(1.0L, std::ilogb(static_cast<double>(exact)) - 52);
}

double fromBits(std::uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

// What the kernels do with an element, decided on its upper word: the special results with their
// status code, or an ordinary logarithm.
struct Expected
{
    bool ordinary;
    std::uint64_t specialBits;
    int code;
};

Expected classify(double x)
{
    const auto high = static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(x) >> 32);
    if (high < 0)
        return {false, 0xfff8000000000000, negativeFirst};
    if (high == 0)
        return {false, 0xfff0000000000000, zeroFirst};
    if (high >= 0x7ff00000)
        return {false, 0x7ff0000000000000, 0};
    return {true, 0, 0};
}

// The value the double of x is taken for: a denormal with a bit in its upper word counts as
// 2^-1023 (1 + fraction).
long double takenAs(double x)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    if ((bits >> 52) != 0)
        return x;
    return std::ldexp(1.0L + std::ldexp(static_cast<long double>(bits), -52), -1023);
}

testing::AssertionResult closeToLn(double x, double got)
{
    const Expected e = classify(x);
    if (!e.ordinary)
    {
        if (std::bit_cast<std::uint64_t>(got) == e.specialBits)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << std::hex << "ln of " << std::bit_cast<std::uint64_t>(x) << " gave "
                                           << std::bit_cast<std::uint64_t>(got) << ", expected " << e.specialBits;
    }
    const long double taken = takenAs(x);
    const long double exact = std::log(taken);
    const long double error = std::fabs(static_cast<long double>(got) - exact);
    if (exact == 0.0L ? std::bit_cast<std::uint64_t>(got) == 0 : error <= errorBound(std::ilogb(taken), exact))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hexfloat << "ln of " << x << " gave " << got << ", "
                                       << static_cast<double>(error) << " from " << exact;
}

// The F32 result is the double result rounded once; the specials are the float patterns.
testing::AssertionResult closeToLnF32(double x, float got)
{
    const Expected e = classify(x);
    if (!e.ordinary)
    {
        const float special = static_cast<float>(fromBits(e.specialBits));
        if (std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(special))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << std::hex << "ln of " << std::bit_cast<std::uint64_t>(x) << " gave "
                                           << std::bit_cast<std::uint32_t>(got);
    }
    const auto exact = static_cast<float>(std::log(takenAs(x)));
    if (ulpDistance(got, exact) <= 1.0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hexfloat << "ln of " << x << " gave " << got << ", expected about "
                                       << exact;
}

TEST_P(LnDoubleKernels, WorkedValuesToTheBit)
{
    struct Case
    {
        std::uint64_t input;
        std::uint64_t result;
        int status;
    };
    const Case cases[] = {
        {0x3ff0000000000000, 0x0000000000000000, 0},             // 1
        {0x4000000000000000, 0x3fe62e42fefa39ec, 0},             // 2, three units below ln 2
        {0x3fe0000000000000, 0xbfe62e42fefa39ec, 0},             // 0.5
        {0x4005bf0a8b145769, 0x3feffffffffffff8, 0},             // e
        {0x0000000000000000, 0xfff0000000000000, zeroFirst},     // +0
        {0x8000000000000000, 0xfff8000000000000, negativeFirst}, // -0
        {0x0000000000000001, 0xfff0000000000000, zeroFirst},     // the smallest denormal
        {0x0000000100000000, 0xc08628b76dba7b62, 0},             // 2^-1042, taken as 2^-1023 (1 + 2^-20)
        {0x7ff0000000000000, 0x7ff0000000000000, 0},             // +inf
        {0x7ff8000000000000, 0x7ff0000000000000, 0},             // positive NaNs
        {0x7ff0000000000001, 0x7ff0000000000000, 0},
        {0xfff0000000000000, 0xfff8000000000000, negativeFirst}, // -inf
        {0xfff8000000000000, 0xfff8000000000000, negativeFirst},
        {0xc000000000000000, 0xfff8000000000000, negativeFirst}, // -2
    };
    for (const Case& c : cases)
        for (const std::size_t lane : {0u, 1u}) // alone, then second of a pair behind 3
        {
            const double in[2] = {lane == 0 ? fromBits(c.input) : 3.0, fromBits(c.input)};
            double out[2] = {};
            float outF32[2] = {};
            EXPECT_EQ(kernel().toF64(in + (lane == 0 ? 1 : 0), out, static_cast<std::int64_t>(lane + 1)), c.status)
                << std::hex << c.input;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(out[lane]), c.result) << std::hex << c.input << " in lane " << lane;
            EXPECT_EQ(kernel().toF32(in + (lane == 0 ? 1 : 0), outF32, static_cast<std::int64_t>(lane + 1)), c.status);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(outF32[lane]),
                      std::bit_cast<std::uint32_t>(static_cast<float>(fromBits(c.result))))
                << std::hex << c.input << " in lane " << lane;
        }
    const double two = 2.0;
    float lnTwo = 0;
    kernel().toF32(&two, &lnTwo, 1);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lnTwo), 0x3f317218u);
}

// Positive normals over the whole exponent range, with extra weight next to 1 (where the low part
// of the reduced argument changes sides) and at the reduction table's edges.
std::vector<double> accuracyInputs(std::size_t count, unsigned seed)
{
    std::mt19937_64 engine(seed);
    std::vector<double> v;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint64_t r = engine();
        switch (i % 4)
        {
        case 0: // any positive normal
            v.push_back(fromBits((r & 0x000fffffffffffff) | ((1 + r % 2046) << 52)));
            break;
        case 1: // 1 - 2^-7 .. 1 + 2^-6
            v.push_back(1.0 + std::ldexp(static_cast<double>(r % (3ull << 46)) - static_cast<double>(1ull << 46), -53));
            break;
        case 2: // a few units from 1
            v.push_back(fromBits(0x3ff0000000000000 + (r % 64) - 32));
            break;
        default: // either side of a step of the reduction table (upper 11 fraction bits at 15 or 16 modulo 32)
        {
            const std::uint64_t upperFraction = (32 * ((r >> 20) % 64) + 15 + (r >> 40) % 2) & 0x7ff;
            v.push_back(fromBits((((r % 2046) + 1) << 52) | (upperFraction << 41) | (r & 0x1ffffffffff)));
            break;
        }
        }
    }
    return v;
}

TEST_P(LnDoubleKernels, WithinTheTablesAndLn2sError)
{
    const std::vector<double> x = accuracyInputs(60000, 81);
    std::vector<double> y(x.size());
    std::vector<float> yF32(x.size());
    ASSERT_EQ(kernel().toF64(x.data(), y.data(), static_cast<std::int64_t>(x.size())), 0);
    ASSERT_EQ(kernel().toF32(x.data(), yF32.data(), static_cast<std::int64_t>(x.size())), 0);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_TRUE(closeToLn(x[i], y[i])) << "element " << i;
        ASSERT_TRUE(closeToLnF32(x[i], yF32[i])) << "element " << i;
        // Rounded once from the same double.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(yF32[i]), std::bit_cast<std::uint32_t>(static_cast<float>(y[i])))
            << "element " << i;
    }
}

TEST_P(LnDoubleKernels, EveryLengthAndAlignment)
{
    const std::vector<double> x = mixedDoubles(longestLength(), 82);
    int expectedStatus = 0;
    std::vector<int> statusUpTo; // the status of the first n elements
    for (const double v : x)
    {
        if (expectedStatus == 0)
            expectedStatus = classify(v).code;
        statusUpTo.push_back(expectedStatus);
    }
    forEveryLayout<double>(
        sizeof(double),
        [&](double* dst, const Layout& layout)
        {
            auto src = sourceArray(x, layout);
            EXPECT_EQ(kernel().toF64(src.data(), dst, static_cast<std::int64_t>(layout.n)), statusUpTo[layout.n - 1])
                << layout.n;
        },
        [&](std::size_t i, double got) { return closeToLn(x[i], got); });
    forEveryLayout<float>(
        sizeof(double),
        [&](float* dst, const Layout& layout)
        {
            auto src = sourceArray(x, layout);
            EXPECT_EQ(kernel().toF32(src.data(), dst, static_cast<std::int64_t>(layout.n)), statusUpTo[layout.n - 1])
                << layout.n;
        },
        [&](std::size_t i, float got) { return closeToLnF32(x[i], got); });
}

// The first invalid input decides, in either lane of a pair and in the odd last element, however
// many of the other kind follow; every element still gets its own result.
TEST_P(LnDoubleKernels, StatusNamesTheFirstInvalidInput)
{
    const std::vector<double> ordinary = accuracyInputs(9, 83);
    for (std::size_t n = 1; n <= 9; ++n)
        for (std::size_t first = 0; first < n; ++first)
            for (const bool zeroLeads : {true, false})
            {
                std::vector<double> x(ordinary.begin(), ordinary.begin() + static_cast<std::ptrdiff_t>(n));
                x[first] = zeroLeads ? 0.0 : -1.5;
                for (std::size_t later = first + 1; later < n; later += 2)
                    x[later] = zeroLeads ? -0.0 : 0.0;
                std::vector<double> y(n);
                std::vector<float> yF32(n);
                const int expected = zeroLeads ? zeroFirst : negativeFirst;
                ASSERT_EQ(kernel().toF64(x.data(), y.data(), static_cast<std::int64_t>(n)), expected)
                    << n << " elements, first at " << first;
                ASSERT_EQ(kernel().toF32(x.data(), yF32.data(), static_cast<std::int64_t>(n)), expected)
                    << n << " elements, first at " << first;
                for (std::size_t i = 0; i < n; ++i)
                {
                    ASSERT_TRUE(closeToLn(x[i], y[i])) << i;
                    ASSERT_TRUE(closeToLnF32(x[i], yF32[i])) << i;
                    double alone = 0;
                    kernel().toF64(&x[i], &alone, 1);
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(y[i]), std::bit_cast<std::uint64_t>(alone)) << i;
                }
            }
    const double zeroThenNegative[] = {1, 0, -1}, negativeThenZero[] = {1, -1, 0};
    const double neither[] = {1, fromBits(0x7ff0000000000000), fromBits(0x7ff8000000000000)};
    double y[3];
    EXPECT_EQ(kernel().toF64(zeroThenNegative, y, 3), zeroFirst);
    EXPECT_EQ(kernel().toF64(negativeThenZero, y, 3), negativeFirst);
    EXPECT_EQ(kernel().toF64(neither, y, 3), 0);
}

TEST_P(LnDoubleKernels, InPlaceAndEmpty)
{
    const std::vector<double> x = mixedDoubles(37, 84);
    std::vector<double> y = x;
    std::vector<double> expected(x.size());
    const int status = kernel().toF64(x.data(), expected.data(), 37);
    EXPECT_EQ(kernel().toF64(y.data(), y.data(), 37), status);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_TRUE(sameValue(y[i], expected[i])) << i;

    Guarded<double> untouched(0);
    Guarded<float> untouchedF32(0);
    const double zero = 0.0; // status 2 if it were read
    EXPECT_EQ(kernel().toF64(&zero, untouched.data(), 0), 0);
    EXPECT_EQ(kernel().toF32(&zero, untouchedF32.data(), 0), 0);
    EXPECT_TRUE(untouched.guardsIntact());
    EXPECT_TRUE(untouchedF32.guardsIntact());
}

// The caller's mode comes back as it was, and flushing or treating denormals as zero changes no
// result: the inputs are classified on their bits, and no intermediate is a denormal.
TEST_P(LnDoubleKernels, KeepTheControlWordAndIgnoreFlushing)
{
    std::vector<double> x = mixedDoubles(41, 85);
    x[3] = fromBits(0x0000000100000000);
    x[8] = fromBits(0x000fffffffffffff);
    std::vector<double> plain(x.size()), y(x.size());
    std::vector<float> plainF32(x.size()), yF32(x.size());
    kernel().toF64(x.data(), plain.data(), 41);
    kernel().toF32(x.data(), plainF32.data(), 41);
    expectControlWordKept(
        [&]
        {
            kernel().toF64(x.data(), y.data(), 41);
            kernel().toF32(x.data(), yF32.data(), 41);
        });
    const unsigned flushing =
        (_mm_getcsr() & ~0x3Fu) | _MM_FLUSH_ZERO_ON | (cpuHasDenormalsAreZero() != 0 ? 0x40u : 0u);
    withControlWord(flushing,
                    [&]
                    {
                        kernel().toF64(x.data(), y.data(), 41);
                        kernel().toF32(x.data(), yF32.data(), 41);
                    });
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_TRUE(sameValue(y[i], plain[i])) << i;
        EXPECT_TRUE(sameValue(yF32[i], plainF32[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, LnDoubleKernels, testing::ValuesIn(lnF64Rows), caseName<LnF64Kernels>);
} // namespace ln_f64_test
