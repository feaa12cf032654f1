// The last radix-8 pass: eight partial transforms of n points, twiddled and combined, against the
// double-precision transform of the whole 8n values.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "tests/dsp/primitives/variants/fft/FftVariantHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace fftVariantHarness;

// One row of the suite: a kernel of one build with its sign (-1 forward, +1 inverse). Exactly one
// of the two pointers is set, and LastPassRun calls the split one whenever it is non-null.
struct LastPassCase
{
    const char* name;
    Build build;
    int sign;
    void (*interleaved)(const float*, float*, std::int64_t, std::int64_t, const float*);
    void (*split)(const float*, float*, float*, std::int64_t, std::int32_t, const float*);
};

// One row per build of each kernel's list entry.
#define LAST_PASS_CASES(name, sign, entry, interleaved, split)                                                         \
    for (const auto& b : FFT_VARIANT_BUILDS(entry))                                                                    \
        cases.push_back({name, b.build, sign, interleaved(b.kernel), split(b.kernel)});
// Pass the row's kernel through or put null in its place, so each list entry fills only the
// pointer of its own layout.
#define LAST_PASS_KERNEL(kernel) kernel
#define LAST_PASS_NONE(kernel) nullptr

// Rows are made for each build of the four list entries: interleaved and split, forward and
// inverse.
std::vector<LastPassCase> lastPassCasesOfEntries()
{
    std::vector<LastPassCase> cases;
    LAST_PASS_CASES("InterleavedForward", -1, fftRadix8LastPassFwdKernel_CF32, LAST_PASS_KERNEL, LAST_PASS_NONE)
    LAST_PASS_CASES("InterleavedInverse", 1, fftRadix8LastPassInvKernel_CF32, LAST_PASS_KERNEL, LAST_PASS_NONE)
    LAST_PASS_CASES("SplitForward", -1, fftRadix8LastPassFwdKernel_CF32_Split, LAST_PASS_NONE, LAST_PASS_KERNEL)
    LAST_PASS_CASES("SplitInverse", 1, fftRadix8LastPassInvKernel_CF32_Split, LAST_PASS_NONE, LAST_PASS_KERNEL)
    return cases;
}
#undef LAST_PASS_CASES
#undef LAST_PASS_KERNEL
#undef LAST_PASS_NONE

const std::vector<LastPassCase> lastPassCases = lastPassCasesOfEntries();

void PrintTo(const LastPassCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr float untouched = -12345.0f;

// The eight rows (SplitComplex4, row j the n-point transform of x[8t + j] rounded to float) and the
// records of cos and -sin of 2 pi jc/8n computed here, both guarded; the output prefilled with a
// value no transform of this input produces.
struct LastPassRun
{
    // src holds eight rows of 2n floats. Within a row, each group of four bins takes 8 floats:
    // four reals, then four imaginaries. For example, bin k = 5 of row j has its real part at j 2n
    // + 8 + 1 and its imaginary part four floats later.
    LastPassRun(const LastPassCase& c, std::size_t rowLength, std::int64_t count, const std::vector<Complex>& x,
                std::size_t dstOffset)
        : n(rowLength),
          src(16 * n),
          twiddles(56 * ((n + 3) / 4)),
          re(8 * n, dstOffset),
          im(8 * n, dstOffset),
          interleaved(16 * n, dstOffset)
    {
        // Each row is split off as every eighth input, starting at j. It is transformed in double
        // and only then rounded, so the comparison measures mostly the last pass's own rounding.
        for (std::size_t j = 0; j < 8; ++j)
        {
            std::vector<Complex> row(n);
            for (std::size_t t = 0; t < n; ++t)
                row[t] = x[8 * t + j];
            const auto spectrum = referenceTransform(row, c.sign);
            for (std::size_t k = 0; k < n; ++k)
            {
                float* block = src.data() + j * 2 * n + 8 * (k / 4) + k % 4;
                block[0] = static_cast<float>(spectrum[k].real());
                block[4] = static_cast<float>(spectrum[k].imag());
            }
        }
        // Twiddles take 56 floats per group of four columns: for j = 1..7, four cosines then four
        // negated sines. j = 0 is left out because its twiddle is 1.
        for (std::size_t g = 0; g < n / 4; ++g)
            for (std::size_t j = 1; j < 8; ++j)
                for (std::size_t lane = 0; lane < 4; ++lane)
                {
                    // Column c = 4g + lane. For example, n = 4, g = 0, lane 1, j = 2 gives angle 2
                    // pi 2/32 = pi/8.
                    const double angle =
                        2 * std::numbers::pi * static_cast<double>(j * (4 * g + lane)) / static_cast<double>(8 * n);
                    twiddles[56 * g + 8 * (j - 1) + lane] = static_cast<float>(std::cos(angle));
                    twiddles[56 * g + 8 * (j - 1) + 4 + lane] = static_cast<float>(-std::sin(angle));
                }
        // Every output slot starts as the sentinel, so a column the kernel skips keeps that value
        // and can be checked for it.
        for (std::size_t i = 0; i < 8 * n; ++i)
            re[i] = im[i] = interleaved[2 * i] = interleaved[2 * i + 1] = untouched;
        // This snapshot of the input lets the test prove the kernel only reads its source.
        const std::vector<float> before = src.values();
        if (c.split != nullptr)
            c.split(src.data(), re.data(), im.data(), static_cast<std::int64_t>(n), static_cast<std::int32_t>(count),
                    twiddles.data());
        else
            c.interleaved(src.data(), interleaved.data(), static_cast<std::int64_t>(n), count, twiddles.data());
        // out[i] is output bin i. It is read from the split arrays or from interleaved pairs,
        // whichever layout the case used.
        for (std::size_t i = 0; i < 8 * n; ++i)
            out.push_back(c.split != nullptr ? Complex(re[i], im[i])
                                             : Complex(interleaved[2 * i], interleaved[2 * i + 1]));
        sourceKept = src.values() == before;
    }

    bool guardsIntact() const
    {
        return src.guardsIntact() && twiddles.guardsIntact() && re.guardsIntact() && im.guardsIntact() &&
               interleaved.guardsIntact();
    }

    std::size_t n;
    Guarded<float> src, twiddles, re, im, interleaved;
    std::vector<Complex> out;
    bool sourceKept = false;
};

class LastPass : public testing::TestWithParam<LastPassCase>
{
protected:
    void SetUp() override { FFT_VARIANT_SKIP_UNLESS_RUNNABLE(GetParam().build); }
};

// All columns, for transforms of 32 to 2^16 values, destination aligned and four bytes off.
TEST_P(LastPass, CompletesTheTransformInNaturalOrder)
{
    const LastPassCase& c = GetParam();
    WorstError worst(std::string("last pass ") + c.name);
    // Row lengths of 4 to 8192 give whole transforms of 32 to 65536 values. The seed n gives each
    // size its own input.
    for (std::size_t n = 4; n <= 8192; n *= 2)
        for (const std::size_t offset : {std::size_t{0}, std::size_t{4}})
        {
            SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
            const auto x = noise(8 * n, static_cast<unsigned>(n));
            // count = n asks for every column.
            const LastPassRun run(c, n, static_cast<std::int64_t>(n), x, offset);
            ASSERT_TRUE(run.guardsIntact());
            EXPECT_TRUE(run.sourceKept);
            const double error = normwiseError(run.out, referenceTransform(x, c.sign));
            EXPECT_LT(error, errorBound(8 * n));
            worst.add(error, 8 * n);
        }
}

// count rounds up to whole groups of four columns, at least one; later columns stay untouched.
TEST_P(LastPass, DoesOnlyTheColumnsCounted)
{
    const LastPassCase& c = GetParam();
    // At n = 16 there are four groups of four columns, so a count can stop after any group.
    const std::size_t n = 16;
    const auto x = noise(8 * n, 77);
    const LastPassRun all(c, n, static_cast<std::int64_t>(n), x, 0);
    const struct
    {
        std::int64_t count;
        std::size_t columns;
    } counts[] = {{5, 8}, {8, 8}, {1, 4}, {0, 4}, {-3, 4}, {13, 16}};
    for (const auto& k : counts)
    {
        SCOPED_TRACE(k.count);
        const LastPassRun part(c, n, k.count, x, 0);
        ASSERT_TRUE(part.guardsIntact());
        for (std::size_t i = 0; i < 8 * n; ++i)
        {
            // Output i comes from column i % n. Columns below the rounded count must equal the
            // full run bit for bit; all others must still hold the sentinel.
            const Complex want = i % n < k.columns ? all.out[i] : Complex(untouched, untouched);
            ASSERT_EQ(part.out[i], want) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, LastPass, testing::ValuesIn(lastPassCases),
                         [](const testing::TestParamInfo<LastPassCase>& info) { return std::string(info.param.name); });
} // namespace
