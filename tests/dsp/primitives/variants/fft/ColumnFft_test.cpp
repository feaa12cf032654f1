// The column transforms and the transform of bit-reversed input into SplitComplex4, against a
// double-precision FFT.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "tests/dsp/primitives/variants/fft/FftVariantHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace fftVariantHarness;

// Value k of a SplitComplex4 sequence.
Complex groupValue(const float* sequence, std::size_t k)
{
    // Groups of four values take eight floats, the four reals then the four imaginaries, so value
    // k sits in block k / 4 at place k % 4; for k = 5 the real part is float 9 and the imaginary
    // part float 13.
    const float* block = sequence + 8 * (k / 4) + k % 4;
    return {block[0], block[4]};
}

// A kernel of one build; of interleaved and separate, the macro below sets the one that split
// selects and leaves the other null.
struct ColumnCase
{
    const char* name;
    Build build;
    // -1 for the forward kernels and 1 for the inverse ones, handed to the reference transform as
    // its sign.
    int sign;
    bool split;
    // Interleaved source, destination, count, twiddles, reversal table and a work area; the
    // separate form takes real and imaginary sources and no work area.
    void (*interleaved)(const float*, float*, std::int64_t, const float*, const std::int32_t*, float*);
    void (*separate)(const float*, const float*, float*, std::int64_t, const float*, const std::int32_t*);
};

// One row per build of each kernel's list entry.
#define COLUMN_CASES(name, sign, split, entry, interleaved, separate)                                                  \
    for (const auto& b : FFT_VARIANT_BUILDS(entry))                                                                    \
        cases.push_back({name, b.build, sign, split, interleaved(b.kernel), separate(b.kernel)});
#define COLUMN_KERNEL(kernel) kernel
#define COLUMN_NONE(kernel) nullptr

// Rows come from each entry's list of builds, so a build appears here only where its entry names
// it.
std::vector<ColumnCase> columnCasesOfEntries()
{
    std::vector<ColumnCase> cases;
    COLUMN_CASES("InterleavedForward", -1, false, fftColumnsFwdKernel_CF32, COLUMN_KERNEL, COLUMN_NONE)
    COLUMN_CASES("InterleavedInverse", 1, false, fftColumnsInvKernel_CF32, COLUMN_KERNEL, COLUMN_NONE)
    COLUMN_CASES("SplitForward", -1, true, fftColumnsFwdKernel_CF32_Split, COLUMN_NONE, COLUMN_KERNEL)
    COLUMN_CASES("SplitInverse", 1, true, fftColumnsInvKernel_CF32_Split, COLUMN_NONE, COLUMN_KERNEL)
    return cases;
}
#undef COLUMN_CASES
#undef COLUMN_KERNEL
#undef COLUMN_NONE

// Built once when the file's statics are initialised; the instantiation below takes its rows from
// it.
const std::vector<ColumnCase> columnCases = columnCasesOfEntries();

// Lets gtest print a parameter by its name instead of as raw bytes.
void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.name;
}

// Where the interleaved kernels are asked to write, every choice of which must give the same bits;
// split kernels run only with alignedApart.
enum class Destination
{
    alignedApart,   // the passes run in the destination
    unalignedApart, // in the work area
    source,         // in the work area, the result over the source
};

class ColumnFft : public testing::TestWithParam<ColumnCase>
{
protected:
    void SetUp() override { FFT_VARIANT_SKIP_UNLESS_RUNNABLE(GetParam().build); }
};

// Four random columns in elements 0 .. 3 of every row and NaN in elements 4 .. 7, which must not be
// read; each column's spectrum within the bound of the reference; every destination choice the
// same bits; guards intact.
TEST_P(ColumnFft, TransformsFourColumnsAtEverySize)
{
    const ColumnCase& c = GetParam();
    // Collects the largest error over every size and column of this kernel.
    WorstError worst(std::string("columns ") + c.name);
    // Fills the four unused slots of each row, so a kernel that read them would carry NaN into the
    // spectra and fail the bound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int order = 6; order <= 16; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        // Seeds 10 * order + s differ for every column and order; order 6, column 2 takes seed 62.
        std::vector<std::vector<Complex>> columns;
        for (unsigned s = 0; s < 4; ++s)
            columns.push_back(noise(n, 10 * static_cast<unsigned>(order) + s));
        // The sse41 pass plan's tables are passed to every build of the kernel, and their guards
        // are checked after each call.
        const Tables tables(FftPassPlan::sse41, order);
        std::vector<float> first;
        const std::vector<Destination> destinations =
            c.split
                ? std::vector<Destination>{Destination::alignedApart}
                : std::vector<Destination>{Destination::alignedApart, Destination::unalignedApart, Destination::source};
        for (const Destination d : destinations)
        {
            Guarded<float> re(8 * n, 4);
            Guarded<float> im(8 * n, 4);
            // When the result goes over the source, the source sits on a 32-byte boundary; for the
            // other two choices it is four bytes off.
            Guarded<float> interleaved(16 * n, d == Destination::source ? 0 : 4);
            for (std::size_t j = 0; j < n; ++j)
                for (std::size_t s = 0; s < 8; ++s)
                {
                    // Row j holds eight slots: re and im keep slot s at 8j + s, interleaved keeps
                    // its real and imaginary parts at 16j + 2s and 16j + 2s + 1.
                    const Complex v = s < 4 ? columns[s][j] : Complex(nan, nan);
                    re[8 * j + s] = static_cast<float>(v.real());
                    im[8 * j + s] = static_cast<float>(v.imag());
                    interleaved[16 * j + 2 * s] = static_cast<float>(v.real());
                    interleaved[16 * j + 2 * s + 1] = static_cast<float>(v.imag());
                }
            // Four columns of n complex values in SplitComplex4 fill 8n floats; the work area is
            // the same size.
            Guarded<float> dst(8 * n, d == Destination::unalignedApart ? 4 : 0);
            Guarded<float> work(8 * n);
            // For source, the output takes the first 8n floats of the 16n-float input array.
            float* out = d == Destination::source ? interleaved.data() : dst.data();
            if (c.split)
                c.separate(re.data(), im.data(), out, static_cast<std::int64_t>(n), tables.twiddles.data(),
                           tables.reversal.data());
            else
                c.interleaved(interleaved.data(), out, static_cast<std::int64_t>(n), tables.twiddles.data(),
                              tables.reversal.data(), work.data());
            ASSERT_TRUE(re.guardsIntact() && im.guardsIntact() && interleaved.guardsIntact() && dst.guardsIntact() &&
                        work.guardsIntact());
            ASSERT_TRUE(tables.twiddles.guardsIntact() && tables.reversal.guardsIntact());
            // The first destination's output is the one checked against the reference; each later
            // one must match it bit for bit.
            if (first.empty())
                first.assign(out, out + 8 * n);
            else
                ASSERT_TRUE(sameBits(first.data(), out, 8 * n)) << "destination " << static_cast<int>(d);
        }
        for (std::size_t s = 0; s < 4; ++s)
        {
            std::vector<Complex> spectrum(n);
            for (std::size_t k = 0; k < n; ++k)
                spectrum[k] = groupValue(first.data() + s * 2 * n, k);
            const double error = normwiseError(spectrum, referenceTransform(columns[s], c.sign));
            EXPECT_LT(error, errorBound(n)) << "column " << s;
            worst.add(error, n);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ColumnFft, testing::ValuesIn(columnCases),
                         [](const testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

// Bit-reversed split input (position f holds time index rev_m(f)) to the forward spectrum in
// SplitComplex4, every size from 64 to 2^16.
TEST(BitReversedInputFft, TransformsIntoGroupsAtEverySize)
{
    // The kernel is called by its SSE3 name, so the test is skipped where that build cannot run.
    FFT_VARIANT_SKIP_UNLESS_RUNNABLE(Build::sse3);
    WorstError worst("bit-reversed input SSE3");
    for (int order = 6; order <= 16; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const auto x = noise(n, 50 + static_cast<unsigned>(order));
        const Tables tables(FftPassPlan::sse3, order);
        // Both inputs start four bytes past a 32-byte boundary, while dst is aligned.
        Guarded<float> re(n, 4);
        Guarded<float> im(n, 4);
        for (std::size_t f = 0; f < n; ++f)
        {
            // At order 6, position 1 takes time index 32 and position 2 takes index 16.
            const std::size_t t = reverseBits(static_cast<std::uint32_t>(f), order);
            re[f] = static_cast<float>(x[t].real());
            im[f] = static_cast<float>(x[t].imag());
        }
        Guarded<float> dst(2 * n);
        fftBitRevInputFwdKernel_CF32_Split_SSE3(re.data(), im.data(), static_cast<std::int64_t>(n),
                                                tables.twiddles.data(), dst.data());
        ASSERT_TRUE(re.guardsIntact() && im.guardsIntact() && dst.guardsIntact() && tables.twiddles.guardsIntact());
        std::vector<Complex> spectrum(n);
        for (std::size_t k = 0; k < n; ++k)
            spectrum[k] = groupValue(dst.data(), k);
        // A forward transform, hence sign -1, as in the column test's forward rows.
        const double error = normwiseError(spectrum, referenceTransform(x, -1));
        EXPECT_LT(error, errorBound(n));
        worst.add(error, n);
    }
}
} // namespace
