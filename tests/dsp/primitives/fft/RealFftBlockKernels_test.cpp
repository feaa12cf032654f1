// The block kernels of every build on their own: a bit-reversed block against a double-precision
// DFT of the natural-order values, both directions, the interleaved output and the split one (the
// same bits in another layout), at a lane-aligned address (the work buffer untouched) and 8 bytes
// off it (the result still in the block), with guard bytes around both.

#include "RealFftHarness.h"

#include "dsp/primitives/fft/RealFftKernels.h"
#include "tests/dsp/vector/ReferenceDft.h"

#include <algorithm>
#include <complex>
#include <cstring>

using namespace realFftHarness;

namespace
{
struct BlockCase
{
    BuildCase build;
    const RealFftKernels* kernels;
    int e; // log2 of the block's complex values
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << caseName(c.build, c.e);
}

// The smallest blocks of each plan (AVX: even and odd e), a radix-8 ending, and the SSE3 build's
// whole order-17 transform (2^16 values).
const BlockCase blockCases[] = {
    {buildCases[0], &realFftKernelsAvx, 12},   {buildCases[0], &realFftKernelsAvx, 13},
    {buildCases[1], &realFftKernelsSse41, 6},  {buildCases[1], &realFftKernelsSse41, 7},
    {buildCases[1], &realFftKernelsSse41, 12}, {buildCases[2], &realFftKernelsSse3, 6},
    {buildCases[2], &realFftKernelsSse3, 8},   {buildCases[2], &realFftKernelsSse3, 16},
};

class BlockKernel : public testing::TestWithParam<BlockCase>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam().build))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build.build->name << " build";
    }
};

// Split groups of `lanes` values (their real parts, then their imaginary parts) back to pairs.
std::vector<float> interleavedFromSplit(const float* split, std::size_t n, std::size_t lanes)
{
    std::vector<float> pairs(2 * n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t at = 2 * lanes * (k / lanes) + k % lanes;
        pairs[2 * k] = split[at];
        pairs[2 * k + 1] = split[at + lanes];
    }
    return pairs;
}

TEST_P(BlockKernel, EitherOutputModeMatchesTheDftAtEitherAlignment)
{
    const BlockCase& c = GetParam();
    const std::size_t n = std::size_t{1} << c.e;
    // The direct core's twiddles for 2^e values, which the block kernels share, from a record of
    // the real order one above.
    const Record record(*c.build.build, c.e + 1);
    ASSERT_EQ(record.status, fftStatus::ok);
    const float* twiddles = record.spec->coreTwiddles;

    const std::vector<float> z = referenceDft::noise(static_cast<int>(2 * n), 40u + static_cast<unsigned>(c.e));
    std::vector<float> bitReversed(2 * n);
    std::vector<std::complex<double>> values(n);
    for (std::size_t t = 0; t < n; ++t)
    {
        std::memcpy(&bitReversed[2 * t], &z[2 * reversedIndex(t, c.e)], 2 * sizeof(float));
        values[t] = {z[2 * t], z[2 * t + 1]};
    }
    const double bound = 2.0 * referenceDft::tolerance(static_cast<int>(n)) * referenceDft::norm(z);
    const auto bytes = static_cast<int>(8 * n);
    OddBlock work(bytes, 0);

    for (const int sign : {-1, 1})
    {
        const auto kernel = sign < 0 ? c.kernels->blockForward : c.kernels->blockInverse;
        const std::vector<std::complex<double>> want = referenceDft::fft(values, sign);
        std::vector<float> wanted(2 * n);
        for (std::size_t k = 0; k < n; ++k)
        {
            wanted[2 * k] = static_cast<float>(want[k].real());
            wanted[2 * k + 1] = static_cast<float>(want[k].imag());
        }
        std::vector<float> interleaved;
        for (const std::size_t offset : {0, 8})
            for (const int mode : {1, 0, 2, -1})
            {
                SCOPED_TRACE(testing::Message()
                             << "sign " << sign << ", offset " << offset << ", output mode " << mode);
                OddBlock block(bytes, offset);
                auto* data = static_cast<float*>(block.get());
                std::memcpy(data, bitReversed.data(), 8 * n);
                std::memset(work.get(), 0x5A, 8 * n);
                kernel(data, n, twiddles, static_cast<float*>(work.get()), mode);
                std::vector<float> got(data, data + 2 * n);
                if (mode != 1)
                    got = interleavedFromSplit(data, n, static_cast<std::size_t>(c.kernels->lanes));
                else if (interleaved.empty())
                    interleaved = got;
                EXPECT_LE(largestDifference(got, wanted), bound);
                EXPECT_EQ(got, interleaved) << "not the bits of the aligned interleaved output";
                EXPECT_TRUE(block.guardsIntact() && work.guardsIntact());
                if (offset == 0)
                {
                    const auto* w = static_cast<const unsigned char*>(work.get());
                    EXPECT_TRUE(std::all_of(w, w + 8 * n, [](unsigned char b) { return b == 0x5A; }))
                        << "an aligned block wrote the work buffer";
                }
            }
    }
    EXPECT_TRUE(record.guardsIntact());
}

// A unit impulse at position 0 gives n ones, whatever the layout.
TEST_P(BlockKernel, ImpulseGivesOnes)
{
    const BlockCase& c = GetParam();
    const std::size_t n = std::size_t{1} << c.e;
    const Record record(*c.build.build, c.e + 1);
    ASSERT_EQ(record.status, fftStatus::ok);
    OddBlock work(static_cast<int>(8 * n), 0);
    for (const int mode : {0, 1})
    {
        std::vector<float> block(2 * n, 0.0f);
        block[0] = 1.0f;
        c.kernels->blockForward(block.data(), n, record.spec->coreTwiddles, static_cast<float*>(work.get()), mode);
        const std::vector<float> pairs =
            mode == 1 ? block : interleavedFromSplit(block.data(), n, static_cast<std::size_t>(c.kernels->lanes));
        for (std::size_t k = 0; k < n; ++k)
        {
            ASSERT_EQ(pairs[2 * k], 1.0f) << "mode " << mode << ", value " << k;
            ASSERT_EQ(pairs[2 * k + 1], 0.0f) << "mode " << mode << ", value " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, BlockKernel, testing::ValuesIn(blockCases),
                         [](const testing::TestParamInfo<BlockCase>& info)
                         { return caseName(info.param.build, info.param.e); });
} // namespace
