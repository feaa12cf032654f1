/*
 * Checks portableRealFft against the double-precision DFT in ReferenceDft.h. Each test gives the
 * routine work arrays from FftWork and compares the in-place result with the reference. The result
 * uses the packed layout: element 0 holds DC, element 1 holds Nyquist, and (Re, Im) pairs follow.
 * Running forward and then inverse must return the input times N/2. Other tests pin the layout,
 * the sign of the exponent, direction 0, and when the routine builds its tables or reuses them
 * across calls on the same arrays.
 */
#include "dsp/vector/PortableRealFft.h"

#include "ReferenceDft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using namespace referenceDft;

// Work arrays of exactly the documented sizes, so that the sanitizer catches any access beyond.
struct FftWork
{
    // offsets holds 2 + floor(sqrt(n/2)) ints and trig holds n/2 floats, so n = 1024 gives 2 + 22
    // = 24 and 512. offsets starts zeroed and trig starts NaN, and both persist across run calls
    // on the same object.
    explicit FftWork(int n)
        : offsets(2 + static_cast<int>(std::sqrt(n / 2.0)), 0),
          trig(n / 2, std::numeric_limits<float>::quiet_NaN()) // anything read before it is built shows
    {
    }

    void run(int n, int direction, std::vector<float>& a)
    {
        portableRealFft(n, direction, a.data(), offsets.data(), trig.data());
    }

    std::vector<int> offsets;
    std::vector<float> trig;
};

// Passes the vector's size as n, so k = size/2 reads Nyquist from element 1 and k = 0 reads DC
// from element 0.
std::complex<double> packedBin(const std::vector<float>& a, int k)
{
    return referenceDft::packedBin(a.data(), static_cast<int>(a.size()), k);
}

class PortableRealFftSize : public testing::TestWithParam<int>
{
};

TEST_P(PortableRealFftSize, ForwardMatchesDoublePrecisionDft)
{
    const int n = GetParam();
    // Seeding with n gives each size its own fixed input, so a failure repeats.
    const auto x = noise(n, static_cast<unsigned>(n));
    auto a = x;
    FftWork work(n);
    work.run(n, 1, a);

    const Dft dft(x);
    // The bound grows with log2 n and the input's L2 norm: for n = 1024 each bin may be off by 10
    // FLT_EPSILON times the norm.
    const double bound = tolerance(n) * norm(x);
    for (int k : binsToCheck(n))
        ASSERT_LE(std::abs(packedBin(a, k) - dft.bin(k)), bound) << "bin " << k;
}

// The inverse is unscaled, so forward then inverse returns the input times n/2, not n. The check
// is on the L2 norm of the whole error.
TEST_P(PortableRealFftSize, InverseOfForwardIsHalfNTimesTheInput)
{
    const int n = GetParam();
    const auto x = noise(n, static_cast<unsigned>(n) + 1);
    auto a = x;
    FftWork work(n);
    work.run(n, 1, a);
    work.run(n, -1, a);

    double error = 0;
    for (int j = 0; j < n; ++j)
    {
        const double d = a[j] / (n / 2.0) - x[j];
        error += d * d;
    }
    EXPECT_LE(std::sqrt(error), tolerance(n) * norm(x));
}

// Above 4096 points binsToCheck samples the bins instead of taking every one.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, PortableRealFftSize,
                         testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768),
                         testing::PrintToStringParamName());

TEST(PortableRealFft, FourPointsExactly)
{
    struct Case
    {
        std::vector<float> x, spectrum;
    };
    // Worked for {1, 2, 3, 4}: DC is 10, Nyquist is 1 - 2 + 3 - 4 = -2, and bin 1 is 1 - 2i - 3 +
    // 4i = -2 + 2i, packed as {10, -2, -2, 2}. At four points the results must match exactly.
    const Case cases[] = {
        {{0, 1, 0, 0}, {1, -1, 0, -1}},
        {{1, 0, 0, 0}, {1, 1, 1, 0}},
        {{1, 2, 3, 4}, {10, -2, -2, 2}},
    };
    for (const auto& c : cases)
    {
        FftWork work(4);
        auto a = c.x;
        work.run(4, 1, a);
        EXPECT_EQ(a, c.spectrum);
        // With n = 4 the inverse scale n/2 is 2, so each sample comes back doubled.
        work.run(4, -1, a);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(a[j], 2 * c.x[j]) << j;
    }
}

// Sine and cosine at bin k: only element 2k+1 (-N/2) or 2k (+N/2) differs from 0; DC and Nyquist
// land in elements 0 and 1.
TEST(PortableRealFft, PackedLayoutAndSign)
{
    struct Case
    {
        int n;
        int bin;
    };
    const Case cases[] = {{8, 1}, {8, 2}, {8, 3}, {64, 1}, {64, 16}, {64, 31}, {4096, 5}, {4096, 1024}, {4096, 2047}};
    for (const auto& c : cases)
    {
        const int n = c.n;
        for (bool isSine : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "n " << n << " bin " << c.bin << (isSine ? " sine" : " cosine"));
            std::vector<float> a(n);
            for (int j = 0; j < n; ++j)
            {
                // Reducing j times bin modulo n before scaling keeps every angle within one turn,
                // so sine and cosine get no error from large arguments.
                const double angle = 2 * std::numbers::pi * ((static_cast<long long>(j) * c.bin) % n) / n;
                a[j] = static_cast<float>(isSine ? std::sin(angle) : std::cos(angle));
            }
            const double bound = tolerance(n) * norm(a);
            FftWork work(n);
            work.run(n, 1, a);
            const int peak = isSine ? 2 * c.bin + 1 : 2 * c.bin;
            for (int e = 0; e < n; ++e)
                ASSERT_NEAR(a[e], e == peak ? (isSine ? -n / 2.0 : n / 2.0) : 0.0, bound) << "element " << e;
        }
    }

    // These inputs have exact spectra. All ones puts n in element 0 only, and alternating signs
    // put n in element 1 only. An impulse gives 1 in every real slot, Nyquist included, and 0 in
    // every imaginary slot.
    for (int n : {4, 16, 1024})
    {
        SCOPED_TRACE(n);
        std::vector<float> dc(n, 1.0f);
        std::vector<float> nyquist(n);
        std::vector<float> impulse(n, 0.0f);
        for (int j = 0; j < n; ++j)
            nyquist[j] = j % 2 == 0 ? 1.0f : -1.0f;
        impulse[0] = 1.0f;
        FftWork work(n);
        work.run(n, 1, dc);
        work.run(n, 1, nyquist);
        work.run(n, 1, impulse);
        for (int e = 0; e < n; ++e)
        {
            EXPECT_EQ(dc[e], e == 0 ? n : 0) << e;
            EXPECT_EQ(nyquist[e], e == 1 ? n : 0) << e;
            EXPECT_EQ(impulse[e], e < 2 || e % 2 == 0 ? 1 : 0) << e; // every real part 1
        }
    }
}

// Direction 0 must give the same bits as direction 1. Each run gets fresh work arrays, so neither
// can reuse the other's tables.
TEST(PortableRealFft, DirectionZeroIsTheForwardTransform)
{
    const int n = 256;
    auto a = noise(n, 7);
    auto b = a;
    FftWork(n).run(n, 1, a);
    FftWork(n).run(n, 0, b);
    EXPECT_EQ(a, b);
}

// The work arrays start out NaN: a correct first result means everything read was built first; a
// NaN result after poisoning them again means the second transform read them instead of rebuilding.
TEST(PortableRealFft, BuildsItsTablesOnTheFirstTransformOnlyAndReusesThemForSmallerSizes)
{
    const int n = 1024;
    const auto x = noise(n, 3);
    FftWork work(n);
    auto a = x;
    work.run(n, 1, a);
    const Dft dft(x);
    for (int k : {0, 1, 100, 256, 511, 512})
        ASSERT_LE(std::abs(packedBin(a, k) - dft.bin(k)), tolerance(n) * norm(x)) << k;

    // The 64-point run on arrays already used at 1024 points must pass without the arrays being
    // refilled.
    const int small = 64;
    const auto y = noise(small, 4);
    auto b = y;
    work.run(small, 1, b);
    const Dft smallDft(y);
    for (int k = 0; k <= small / 2; ++k)
        ASSERT_LE(std::abs(packedBin(b, k) - smallDft.bin(k)), tolerance(small) * norm(y)) << k;

    std::fill(work.trig.begin(), work.trig.end(), std::numeric_limits<float>::quiet_NaN());
    a = x;
    work.run(n, 1, a);
    // Element 2 is the real part of bin 1.
    EXPECT_TRUE(std::isnan(a[2]));
}
} // namespace
