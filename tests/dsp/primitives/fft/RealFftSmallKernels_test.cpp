// The small-kernel smallTables of the three builds, row by row (the rows no entry point selects too),
// against double-precision DFTs, with guard floats around every array; and the kernels' constants
// against their formula.

#include "RealFftHarness.h"

#include "dsp/primitives/fft/RealFftSmallKernelTables.h"
#include "tests/dsp/vector/ReferenceDft.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>

namespace smallKernelConstants
{
#include "dsp/primitives/fft/RealFftSmallConstants.h"
} // namespace smallKernelConstants

using namespace realFftHarness;

namespace
{
struct SmallTable
{
    BuildCase build;
    std::span<const FftSmallKernel> rows;
    int complexOrders; // complex kernels of 2^0 .. 2^(complexOrders - 1) points
};

const SmallTable smallTables[] = {
    {buildCases[0], fftSmallKernels_AVX, 7},
    {buildCases[1], fftSmallKernels_SSE41, 6},
    {buildCases[2], fftSmallKernels_SSE3, 6},
};

void PrintTo(const SmallTable& t, std::ostream* os)
{
    *os << t.build.build->name;
}

// count floats with 16 guard floats on either side, whose bits a stray write would change.
class GuardedFloats
{
public:
    explicit GuardedFloats(std::span<const float> values) : storage(guard, guardValue)
    {
        storage.insert(storage.end(), values.begin(), values.end());
        storage.insert(storage.end(), guard, guardValue);
    }

    float* data() { return storage.data() + guard; }
    std::vector<float> values() const { return {storage.begin() + guard, storage.end() - guard}; }

    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < guard; ++i)
            if (std::memcmp(&storage[i], &guardValue, 4) != 0 ||
                std::memcmp(&storage[storage.size() - 1 - i], &guardValue, 4) != 0)
                return false;
        return true;
    }

private:
    static constexpr std::size_t guard = 16;
    static constexpr float guardValue = -1234.5f;
    std::vector<float> storage;
};

// What a row must compute, in double: real forward (samples to packed spectrum), real inverse
// (packed spectrum to samples), complex DFT with exponent sign `sign`.
enum class KernelKind
{
    realForward,
    realInverse,
    complex,
};

std::vector<double> expectedTransform(KernelKind kind, int sign, const std::vector<float>& in)
{
    const int count = static_cast<int>(in.size());
    std::vector<double> out(in.size());
    if (kind == KernelKind::complex)
    {
        const int m = count / 2;
        for (int k = 0; k < m; ++k)
        {
            std::complex<double> sum;
            for (int j = 0; j < m; ++j)
                sum += std::complex<double>(in[2 * j], in[2 * j + 1]) *
                       std::polar(1.0, sign * 2 * std::numbers::pi * ((static_cast<long long>(j) * k) % m) / m);
            out[2 * k] = sum.real();
            out[2 * k + 1] = sum.imag();
        }
        return out;
    }
    const int n = count;
    if (kind == KernelKind::realForward)
    {
        const referenceDft::Dft dft(in);
        for (int k = 0; k <= n / 2; ++k)
        {
            const std::complex<double> x = dft.bin(k);
            if (k == 0)
                out[0] = x.real();
            else if (k == n / 2)
                out[1] = x.real();
            else
            {
                out[2 * k] = x.real();
                out[2 * k + 1] = x.imag();
            }
        }
        return out;
    }
    for (int j = 0; j < n; ++j)
    {
        double sum = in[0] + (n > 1 ? (j % 2 == 0 ? 1.0 : -1.0) * in[1] : 0.0);
        for (int k = 1; k < n / 2; ++k)
        {
            const double angle = 2 * std::numbers::pi * static_cast<double>((static_cast<long long>(j) * k) % n) / n;
            sum += 2 * (in[2 * k] * std::cos(angle) - in[2 * k + 1] * std::sin(angle));
        }
        out[j] = sum;
    }
    return out;
}

struct KernelRow
{
    std::size_t index;
    KernelKind kind;
    int sign;
    int floats;
    bool scaled;
};

std::vector<KernelRow> rowsOfTable(const SmallTable& t)
{
    std::vector<KernelRow> rows;
    const std::size_t half = t.rows.size() / 2;
    for (std::size_t h = 0; h < 2; ++h)
        for (const bool scaled : {false, true})
        {
            for (int k = 0; k <= 5; ++k)
                rows.push_back({h * half + (scaled ? 6 : 0) + static_cast<std::size_t>(k),
                                h == 0 ? KernelKind::realForward : KernelKind::realInverse, 0, 1 << k, scaled});
            for (int c = 0; c < t.complexOrders; ++c)
                rows.push_back({h * half + 12 + (scaled ? t.complexOrders : 0) + static_cast<std::size_t>(c),
                                KernelKind::complex, h == 0 ? -1 : 1, 2 << c, scaled});
        }
    return rows;
}

class SmallKernelTable : public testing::TestWithParam<SmallTable>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam().build))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build.build->name << " build";
    }
};

// Every row, out of place and in place, against the DFT within the FFT bound (FLT_EPSILON log2 N of
// the input's norm, two units); a scaled row gives scale times the DFT, and with scale 1 the
// unscaled row's bits. No row writes outside its destination.
TEST_P(SmallKernelTable, EveryRowComputesItsTransform)
{
    const float scale = 0.375f;
    for (const KernelRow& row : rowsOfTable(GetParam()))
    {
        SCOPED_TRACE(testing::Message() << "row " << row.index << " (" << row.floats << " floats)");
        const FftSmallKernel kernel = GetParam().rows[row.index];
        ASSERT_NE(kernel, nullptr);
        const std::vector<float> in = referenceDft::noise(row.floats, 40u + static_cast<unsigned>(row.index));
        const std::vector<double> want = expectedTransform(row.kind, row.sign, in);
        const int points = row.kind == KernelKind::complex ? row.floats / 2 : row.floats;
        const double factor = row.scaled ? scale : 1.0;
        const double bound =
            2 * referenceDft::tolerance(std::max(points, 2)) * std::sqrt(2.0) * referenceDft::norm(in) * factor;

        GuardedFloats src(in);
        GuardedFloats dst(std::vector<float>(in.size(), 0.0f));
        kernel(src.data(), dst.data(), scale);
        const std::vector<float> got = dst.values();
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], factor * want[i], bound) << "element " << i;
        EXPECT_TRUE(src.guardsIntact() && dst.guardsIntact());
        EXPECT_EQ(src.values(), in) << "the source changed";

        GuardedFloats inPlace(in);
        kernel(inPlace.data(), inPlace.data(), scale);
        EXPECT_EQ(inPlace.values(), got) << "in place";
        EXPECT_TRUE(inPlace.guardsIntact());

        if (row.scaled)
        {
            const std::size_t plainIndex = row.index - (row.kind == KernelKind::complex ? GetParam().complexOrders : 6);
            std::vector<float> plain(in.size()), unit(in.size());
            GetParam().rows[plainIndex](in.data(), plain.data(), 0.0f);
            kernel(in.data(), unit.data(), 1.0f);
            EXPECT_EQ(unit, plain) << "scale 1 against row " << plainIndex;
        }
    }
}

// One body per kernel: every row gives the bits of the same row of the SSE3 table (the AVX table's
// 64-point rows have no counterpart, and its scaled complex rows of 16 and 32 points scale at
// another place). The scale is no power of two, whose products would be exact wherever they sit.
TEST_P(SmallKernelTable, RowsGiveTheBitsOfEveryBuild)
{
    if (!runnable(smallTables[2].build))
        GTEST_SKIP();
    const bool eightLanes = GetParam().complexOrders == 7;
    for (const KernelRow& row : rowsOfTable(GetParam()))
    {
        if (row.kind == KernelKind::complex && (row.floats > 64 || (eightLanes && row.scaled && row.floats >= 32)))
            continue;
        const std::size_t half = GetParam().rows.size() / 2;
        const std::size_t offsetInHalf = row.index % half;
        std::size_t sse = (row.index / half) * 24 + offsetInHalf;
        if (offsetInHalf >= 12 && GetParam().complexOrders == 7)
        {
            const bool scaledComplex = offsetInHalf >= 19;
            sse = (row.index / half) * 24 + 12 + (scaledComplex ? 6 : 0) + (offsetInHalf - (scaledComplex ? 19 : 12));
        }
        const std::vector<float> in = referenceDft::noise(row.floats, 90u + static_cast<unsigned>(row.index));
        std::vector<float> ours(in.size()), theirs(in.size());
        GetParam().rows[row.index](in.data(), ours.data(), 0.375f);
        fftSmallKernels_SSE3[sse](in.data(), theirs.data(), 0.375f);
        EXPECT_EQ(ours, theirs) << "row " << row.index << " against SSE3 row " << sse;
    }
}

// The 32-point real inverse takes its even samples by the plain split of 16 points. A 32-point
// spectrum with zero Nyquist and zero bins 9 to 15, bins 1 to 7 and the DC of a 16-point spectrum
// and half its Nyquist in bin 8's real part makes every sum of the 32-point first layer exact, so
// the samples x[4m] and x[4m + 2] are the 8-point row's inverses of that spectrum's sums S and of its
// differences turned into O, formed here as the split forms them: O_2 by sqrt(1/2), its doubling
// left to the 8-point rule.
TEST_P(SmallKernelTable, ThirtyTwoPointInverseSplitsItsEvenHalfPlainly)
{
    using smallKernelConstants::cosine64;
    const std::size_t half = GetParam().rows.size() / 2;
    const FftSmallKernel inverse8 = GetParam().rows[half + 3];
    const FftSmallKernel inverse32 = GetParam().rows[half + 5];
    for (unsigned seed = 0; seed < 8; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<float> x = referenceDft::noise(16, 300u + seed); // a packed 16-point spectrum
        std::vector<float> spectrum32(32, 0.0f);
        std::copy(x.begin() + 2, x.end(), spectrum32.begin() + 2);
        spectrum32[0] = x[0];
        spectrum32[16] = x[1] * 0.5f;
        spectrum32[17] = x[3]; // reaches the odd samples only

        std::vector<float> sums = {x[0] + x[1], x[8] + x[8], 0, 0, 0, 0, 0, 0};
        std::vector<float> turned = {x[0] - x[1], -(x[9] + x[9]), 0, 0, 0, 0, 0, 0};
        for (std::size_t k = 1; k < 4; ++k)
        {
            const float re = x[2 * k], im = x[2 * k + 1], reMirror = x[16 - 2 * k], imMirror = x[17 - 2 * k];
            sums[2 * k] = re + reMirror;
            sums[2 * k + 1] = im - imMirror;
            const float dRe = re - reMirror;
            const float dIm = im + imMirror;
            if (k == 2)
            {
                turned[4] = (dRe - dIm) * cosine64[8];
                turned[5] = (dRe + dIm) * cosine64[8];
                continue;
            }
            const float c = cosine64[4 * k];
            const float s = cosine64[16 - 4 * k];
            turned[2 * k] = dRe * c - dIm * s;
            turned[2 * k + 1] = dIm * c + dRe * s;
        }
        std::vector<float> samples32(32), evens(8), odds(8), fromEvens(8), fromOdds(8);
        inverse32(spectrum32.data(), samples32.data(), 0.0f);
        inverse8(sums.data(), evens.data(), 0.0f);
        inverse8(turned.data(), odds.data(), 0.0f);
        for (std::size_t m = 0; m < 8; ++m)
        {
            fromEvens[m] = samples32[4 * m];
            fromOdds[m] = samples32[4 * m + 2];
        }
        EXPECT_EQ(fromEvens, evens);
        EXPECT_EQ(fromOdds, odds);
    }
}

// The scaled complex kernels multiply their outputs, except that the eight-lane build scales the
// inputs of its 32- and 64-point kernels, bit for bit the unscaled kernel on scaled inputs. (The
// four-lane builds' 16-point kernels scale inside their second pass, which neither form shows.)
TEST_P(SmallKernelTable, ScaledComplexKernelsScaleWhereTheirBuildDoes)
{
    const float scale = 0.3f;
    const bool eightLanes = GetParam().complexOrders == 7;
    for (const KernelRow& row : rowsOfTable(GetParam()))
    {
        const int points = row.floats / 2;
        if (row.kind != KernelKind::complex || !row.scaled || (!eightLanes && points == 16))
            continue;
        SCOPED_TRACE(testing::Message() << "row " << row.index << " (" << points << " points)");
        const FftSmallKernel plain = GetParam().rows[row.index - static_cast<std::size_t>(GetParam().complexOrders)];
        const std::vector<float> in = referenceDft::noise(row.floats, 60u + static_cast<unsigned>(row.index));
        std::vector<float> got(in.size()), want(in.size());
        GetParam().rows[row.index](in.data(), got.data(), scale);
        if (eightLanes && points >= 32)
        {
            std::vector<float> scaledIn(in.size());
            for (std::size_t i = 0; i < in.size(); ++i)
                scaledIn[i] = in[i] * scale;
            plain(scaledIn.data(), want.data(), 0.0f);
        }
        else
        {
            plain(in.data(), want.data(), 0.0f);
            for (float& w : want)
                w *= scale;
        }
        EXPECT_EQ(got, want);
    }
}

// The complex kernels of 16 points and more move whole registers when source and destination both
// lie on the register's boundary, and halves otherwise: each placement of either, and in place,
// gives the bits of the call on aligned buffers.
TEST_P(SmallKernelTable, WideComplexKernelsGiveTheSameBitsAtEveryAlignment)
{
    constexpr std::size_t most = 128;               // 64 complex values
    constexpr std::size_t offsets[] = {0, 1, 2, 4}; // in floats from a 32-byte boundary
    for (const KernelRow& row : rowsOfTable(GetParam()))
    {
        if (row.kind != KernelKind::complex || row.floats < 32)
            continue;
        SCOPED_TRACE(testing::Message() << "row " << row.index << " (" << row.floats / 2 << " points)");
        const FftSmallKernel kernel = GetParam().rows[row.index];
        const std::vector<float> in = referenceDft::noise(row.floats, 70u + static_cast<unsigned>(row.index));
        const std::size_t bytes = in.size() * sizeof(float);
        alignas(32) float source[most + 8];
        alignas(32) float destination[most + 8];
        std::memcpy(source, in.data(), bytes);
        kernel(source, destination, 0.375f);
        const std::vector<float> aligned(destination, destination + in.size());
        for (const std::size_t from : offsets)
            for (const std::size_t to : offsets)
            {
                std::memcpy(source + from, in.data(), bytes);
                std::fill(std::begin(destination), std::end(destination), 0.0f);
                kernel(source + from, destination + to, 0.375f);
                EXPECT_EQ(std::vector<float>(destination + to, destination + to + in.size()), aligned)
                    << from << " to " << to;
            }
        for (const std::size_t at : offsets)
        {
            std::memcpy(destination + at, in.data(), bytes);
            kernel(destination + at, destination + at, 0.375f);
            EXPECT_EQ(std::vector<float>(destination + at, destination + at + in.size()), aligned)
                << "in place at " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, SmallKernelTable, testing::ValuesIn(smallTables),
                         [](const testing::TestParamInfo<SmallTable>& info)
                         {
                             const std::string name = caseName(info.param.build, 0);
                             return name.substr(0, name.find('_'));
                         });

// The SSE4.1 and SSE3 tables hold the same members, built for SSE2 alone, in their real rows of 1,
// 2 and 4 points and complex rows of 1 and 2 values, and the AVX table the same 1-point copies.
TEST(SmallKernelTables, ShareTheirSmallestMembers)
{
    struct SharedRow
    {
        std::size_t row; // of an SSE table
        FftSmallKernel member;
    };
    const SharedRow sharedRows[] = {
        {0, fftSmallReal1},
        {24, fftSmallReal1},
        {6, fftSmallRealScaled1_SSE41},
        {30, fftSmallRealScaled1_SSE41},
        {1, fftSmallReal2_SSE41},
        {25, fftSmallReal2_SSE41},
        {7, fftSmallRealScaled2_SSE41},
        {31, fftSmallRealScaled2_SSE41},
        {2, fftSmallRealForward4_SSE41},
        {8, fftSmallRealForwardScaled4_SSE41},
        {26, fftSmallRealInverse4_SSE41},
        {32, fftSmallRealInverseScaled4_SSE41},
        {12, fftSmallComplex1},
        {36, fftSmallComplex1},
        {18, fftSmallComplexScaled1_SSE41},
        {42, fftSmallComplexScaled1_SSE41},
        {13, fftSmallComplex2_SSE41},
        {37, fftSmallComplex2_SSE41},
        {19, fftSmallComplexScaled2_SSE41},
        {43, fftSmallComplexScaled2_SSE41},
    };
    for (const SharedRow& r : sharedRows)
    {
        EXPECT_EQ(fftSmallKernels_SSE41[r.row], r.member) << "SSE4.1 row " << r.row;
        EXPECT_EQ(fftSmallKernels_SSE3[r.row], r.member) << "SSE3 row " << r.row;
    }
    for (const std::size_t row : {0, 26})
        EXPECT_EQ(fftSmallKernels_AVX[row], fftSmallReal1) << "AVX row " << row;
    for (const std::size_t row : {12, 38})
        EXPECT_EQ(fftSmallKernels_AVX[row], fftSmallComplex1) << "AVX row " << row;
}

// The SSE4.1 table holds the members built for SSE2 alone in its larger rows too, where the SSE3
// table holds members of its own (compiled from the same body, under other names).
TEST(SmallKernelTables, TheSse41TableHoldsSse2BuiltMembersThroughout)
{
    struct SharedRow
    {
        std::size_t row;
        FftSmallKernel member;
        FftSmallKernel sse3Member;
    };
    const SharedRow sse41Rows[] = {
        {3, fftSmallRealForward8_SSE41, fftSmallRealForward8_SSE3},
        {4, fftSmallRealForward16_SSE41, fftSmallRealForward16_SSE3},
        {5, fftSmallRealForward32_SSE41, fftSmallRealForward32_SSE3},
        {9, fftSmallRealForwardScaled8_SSE41, fftSmallRealForwardScaled8_SSE3},
        {10, fftSmallRealForwardScaled16_SSE41, fftSmallRealForwardScaled16_SSE3},
        {11, fftSmallRealForwardScaled32_SSE41, fftSmallRealForwardScaled32_SSE3},
        {14, fftSmallComplexForward4_SSE41, fftSmallComplexForward4_SSE3},
        {15, fftSmallComplexForward8_SSE41, fftSmallComplexForward8_SSE3},
        {16, fftSmallComplexForward16_SSE41, fftSmallComplexForward16_SSE3},
        {17, fftSmallComplexForward32_SSE41, fftSmallComplexForward32_SSE3},
        {20, fftSmallComplexForwardScaled4_SSE41, fftSmallComplexForwardScaled4_SSE3},
        {21, fftSmallComplexForwardScaled8_SSE41, fftSmallComplexForwardScaled8_SSE3},
        {22, fftSmallComplexForwardScaled16_SSE41, fftSmallComplexForwardScaled16_SSE3},
        {23, fftSmallComplexForwardScaled32_SSE41, fftSmallComplexForwardScaled32_SSE3},
        {27, fftSmallRealInverse8_SSE41, fftSmallRealInverse8_SSE3},
        {28, fftSmallRealInverse16_SSE41, fftSmallRealInverse16_SSE3},
        {29, fftSmallRealInverse32_SSE41, fftSmallRealInverse32_SSE3},
        {33, fftSmallRealInverseScaled8_SSE41, fftSmallRealInverseScaled8_SSE3},
        {34, fftSmallRealInverseScaled16_SSE41, fftSmallRealInverseScaled16_SSE3},
        {35, fftSmallRealInverseScaled32_SSE41, fftSmallRealInverseScaled32_SSE3},
        {38, fftSmallComplexInverse4_SSE41, fftSmallComplexInverse4_SSE3},
        {39, fftSmallComplexInverse8_SSE41, fftSmallComplexInverse8_SSE3},
        {40, fftSmallComplexInverse16_SSE41, fftSmallComplexInverse16_SSE3},
        {41, fftSmallComplexInverse32_SSE41, fftSmallComplexInverse32_SSE3},
        {44, fftSmallComplexInverseScaled4_SSE41, fftSmallComplexInverseScaled4_SSE3},
        {45, fftSmallComplexInverseScaled8_SSE41, fftSmallComplexInverseScaled8_SSE3},
        {46, fftSmallComplexInverseScaled16_SSE41, fftSmallComplexInverseScaled16_SSE3},
        {47, fftSmallComplexInverseScaled32_SSE41, fftSmallComplexInverseScaled32_SSE3},
    };
    for (const SharedRow& r : sse41Rows)
    {
        EXPECT_EQ(fftSmallKernels_SSE41[r.row], r.member) << "SSE4.1 row " << r.row;
        EXPECT_EQ(fftSmallKernels_SSE3[r.row], r.sse3Member) << "SSE3 row " << r.row;
        EXPECT_NE(r.sse3Member, r.member) << "row " << r.row;
    }
}

// Quiet NaNs of distinct payloads and both signs: where an operation meets two NaNs, the processor
// keeps the payload of the operand it reads first, so any two kernels whose operations take their
// operands in different orders give different bits here.
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

float nanWithPayload(std::uint32_t payload, bool negative)
{
    const std::uint32_t bits = (negative ? 0xFFC00000u : 0x7FC00000u) | payload;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every row of the SSE3 table gives the bits of the SSE4.1 table's row on input that holds NaNs:
// every value a NaN of its own, NaNs among finite values, the first two complex values NaNs with
// the rest zero, each with a finite and a NaN scale.
TEST(SmallKernelTables, SseTablesGiveTheSameBitsForNaNs)
{
    if (!runnable(smallTables[1].build) || !runnable(smallTables[2].build))
        GTEST_SKIP() << "this processor cannot run both SSE builds";
    for (const KernelRow& row : rowsOfTable(smallTables[1]))
    {
        const std::size_t n = static_cast<std::size_t>(row.floats);
        std::vector<std::vector<float>> inputs(3, std::vector<float>(n, 0.0f));
        const std::vector<float> finite = referenceDft::noise(row.floats, 500u + static_cast<unsigned>(row.index));
        for (std::size_t i = 0; i < n; ++i)
        {
            inputs[0][i] = nanWithPayload(static_cast<std::uint32_t>(i + 1), i % 3 == 1);
            inputs[1][i] = i % 2 == (row.index % 2) ? nanWithPayload(static_cast<std::uint32_t>(0x100 + i), i % 4 == 0)
                                                    : finite[i];
        }
        inputs[2][0] = nanWithPayload(1, false);
        if (n > 2)
            inputs[2][2] = nanWithPayload(2, false);
        for (const float scale : {0.375f, nanWithPayload(0x3FFFFF, true)})
            for (std::size_t k = 0; k < inputs.size(); ++k)
            {
                std::vector<float> sse41(n), sse3(n);
                fftSmallKernels_SSE41[row.index](inputs[k].data(), sse41.data(), scale);
                fftSmallKernels_SSE3[row.index](inputs[k].data(), sse3.data(), scale);
                EXPECT_EQ(bitsOf(sse3), bitsOf(sse41))
                    << "row " << row.index << " (" << row.floats << " floats), input " << k << ", scale " << scale;
            }
    }
}

// Hand-computed values through the entry points: orders 1 and 2 forward and inverse,
// and the one-point transform copying a signalling NaN's bits.
TEST(SmallOrders, WorkedValues)
{
    struct Case
    {
        int order;
        bool inverse;
        std::vector<float> in;
        std::vector<float> out;
    };
    const Case cases[] = {
        {1, false, {3, 5}, {8, -2}},
        {1, true, {3, 5}, {8, -2}},
        {2, false, {1, 2, 3, 4}, {10, -2, -2, 2}},
        {2, true, {1, 2, 3, 4}, {9, -9, -3, 7}},
    };
    for (const BuildCase& b : buildCases)
    {
        if (!runnable(b))
            continue;
        for (const Case& c : cases)
        {
            const Record r(*b.build, c.order);
            ASSERT_EQ(r.status, fftStatus::ok);
            std::vector<float> out(c.in.size());
            ASSERT_EQ(c.inverse ? r.inverse(c.in.data(), out.data()) : r.forward(c.in.data(), out.data()),
                      fftStatus::ok);
            EXPECT_EQ(out, c.out) << b.build->name << " order " << c.order << " inverse " << c.inverse;
        }
        const Record one(*b.build, 0);
        const std::uint32_t signalling = 0x7F800001u;
        float x;
        std::memcpy(&x, &signalling, 4);
        float y = 0;
        ASSERT_EQ(one.forward(&x, &y), fftStatus::ok);
        EXPECT_EQ(std::memcmp(&x, &y, 4), 0) << b.build->name;
    }
}

// An impulse gives exactly 1 in every real part and 0 in every imaginary part; a constant gives N c
// at DC and exactly 0 elsewhere; the alternating signal N at Nyquist and exactly 0 elsewhere.
TEST(SmallOrders, ExactSpectraOfSimpleSignals)
{
    for (const BuildCase& b : buildCases)
    {
        if (!runnable(b))
            continue;
        for (int order = 1; order <= b.build->lastOrder && order <= 7; ++order)
        {
            const int n = 1 << order;
            const Record r(*b.build, order);
            ASSERT_EQ(r.status, fftStatus::ok);
            std::vector<float> impulse(n, 0.0f), constant(n, 0.5f), alternating(n), out(n);
            impulse[0] = 1.0f;
            for (int i = 0; i < n; ++i)
                alternating[i] = i % 2 == 0 ? 1.0f : -1.0f;
            ASSERT_EQ(r.forward(impulse.data(), out.data()), fftStatus::ok);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(out[i], i < 2 || i % 2 == 0 ? 1.0f : 0.0f)
                    << b.build->name << " order " << order << " element " << i;
            ASSERT_EQ(r.forward(constant.data(), out.data()), fftStatus::ok);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(out[i], i == 0 ? 0.5f * n : 0.0f) << b.build->name << " order " << order << " element " << i;
            ASSERT_EQ(r.forward(alternating.data(), out.data()), fftStatus::ok);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(out[i], i == 1 ? float(n) : 0.0f) << b.build->name << " order " << order << " element " << i;
        }
    }
}

TEST(SmallKernelConstants, AreTheNearestFloatsToTheirCosines)
{
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(smallKernelConstants::cosine64[j], static_cast<float>(std::cos(2 * std::numbers::pi * j / 64))) << j;
    EXPECT_EQ(smallKernelConstants::cosine64[16], 0.0f);
}
} // namespace
