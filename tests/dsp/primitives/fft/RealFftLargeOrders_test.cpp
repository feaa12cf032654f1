// The large orders of every build (from order 20; the smaller large orders of the SSE builds run in
// the accuracy suite): forward and inverse against a double-precision FFT, every placement, and a
// scaled round trip. Each order runs once; orders above 22 by hand, up to the order in the
// environment variable MELVORA_FFT_MAX_ORDER (at most 29; each order needs about 2^order x 40 bytes).

#include "RealFftHarness.h"

#include "tests/dsp/vector/ReferenceDft.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace realFftHarness;

namespace
{
constexpr int firstLargeOrder = 20;
constexpr int defaultLastLargeOrder = 22;

int lastLargeOrder()
{
    const char* text = std::getenv("MELVORA_FFT_MAX_ORDER");
    return text == nullptr ? defaultLastLargeOrder : std::clamp(std::atoi(text), firstLargeOrder, 29);
}

struct LargeCase
{
    BuildCase build;
    int order;
};

void PrintTo(const LargeCase& c, std::ostream* os)
{
    *os << caseName(c.build, c.order);
}

// Order by order, so that the builds of one order share its inputs and references.
std::vector<LargeCase> largeCases()
{
    std::vector<LargeCase> cases;
    for (int order = firstLargeOrder; order <= lastLargeOrder(); ++order)
        for (const BuildCase& b : buildCases)
            cases.push_back({b, order});
    return cases;
}

// One order's inputs and their double-precision transforms, the same for every build. The double
// FFTs cost more than a build's float transforms under the sanitizers, so each test keeps its latest
// order's inputs, made again when it asks for another.
struct PlacementInputs
{
    explicit PlacementInputs(int orderIn)
        : order(orderIn),
          x(referenceDft::noise(1 << order, 21u + static_cast<unsigned>(order))),
          y(referenceDft::noise(1 << order, 22u + static_cast<unsigned>(order))),
          spectrumOfX(referenceDft::packedSpectrum(x)),
          samplesOfY(referenceDft::samplesOf(y)),
          normOfX(referenceDft::norm(x)),
          normOfY(referenceDft::norm(y))
    {
    }

    int order;
    std::vector<float> x, y;
    std::vector<double> spectrumOfX, samplesOfY;
    double normOfX, normOfY;
};

struct RoundTripInputs
{
    explicit RoundTripInputs(int orderIn)
        : order(orderIn),
          x(referenceDft::noise(1 << order, 23u)),
          normOfX(referenceDft::norm(x))
    {
    }

    int order;
    std::vector<float> x;
    double normOfX;
};

template <class Inputs>
const Inputs& inputsOf(int order)
{
    static std::unique_ptr<Inputs> latest;
    if (latest == nullptr || latest->order != order)
    {
        latest.reset(); // the old order's memory goes before the new one's is taken
        latest = std::make_unique<Inputs>(order);
    }
    return *latest;
}

class RealFftLargeOrder : public testing::TestWithParam<LargeCase>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam().build))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build.build->name << " build";
    }
};

// Bounds as in the accuracy suite: two units of FLT_EPSILON log2 N times the input's L2 norm (the
// inverse's Hermitian spectrum up to sqrt(2) times the packed floats' norm). Unaligned and in place
// give the aligned out-of-place bits; the control and status register is left as found.
TEST_P(RealFftLargeOrder, MatchesDoubleFftInEveryPlacement)
{
    const int order = GetParam().order;
    const int n = 1 << order;
    const Record record(*GetParam().build.build, order);
    ASSERT_EQ(record.status, fftStatus::ok);
    const unsigned controlBefore = _mm_getcsr();
    const double units = 2.0 * referenceDft::tolerance(n);
    const PlacementInputs& inputs = inputsOf<PlacementInputs>(order);

    const std::vector<float>& x = inputs.x;
    OddBlock alignedOut(4 * n, 0);
    auto* spectrum = static_cast<float*>(alignedOut.get());
    ASSERT_EQ(record.forward(x.data(), spectrum), fftStatus::ok);
    const std::vector<float> forward(spectrum, spectrum + n);
    EXPECT_LE(largestDifference(forward, inputs.spectrumOfX), units * inputs.normOfX);

    OddBlock odd(4 * n, 4);
    auto* inPlace = static_cast<float*>(odd.get());
    std::memcpy(inPlace, x.data(), x.size() * 4);
    ASSERT_EQ(record.forward(inPlace, inPlace), fftStatus::ok);
    EXPECT_EQ(std::memcmp(inPlace, forward.data(), forward.size() * 4), 0) << "unaligned, in place";

    const std::vector<float>& y = inputs.y;
    ASSERT_EQ(record.inverse(y.data(), spectrum), fftStatus::ok);
    const std::vector<float> inverse(spectrum, spectrum + n);
    EXPECT_LE(largestDifference(inverse, inputs.samplesOfY), std::sqrt(2.0) * units * inputs.normOfY);
    std::memcpy(inPlace, y.data(), y.size() * 4);
    ASSERT_EQ(record.build.inverse(inPlace, inPlace, record.spec, nullptr), fftStatus::ok);
    EXPECT_EQ(std::memcmp(inPlace, inverse.data(), inverse.size() * 4), 0)
        << "unaligned, in place, private work buffer";
    EXPECT_TRUE(record.guardsIntact() && alignedOut.guardsIntact() && odd.guardsIntact());
    EXPECT_EQ(_mm_getcsr(), controlBefore);
}

// Both directions scaled by 1/sqrt(N), in place: the signal comes back (the scale applied leaf by
// leaf inside the transform).
TEST_P(RealFftLargeOrder, ScaledRoundTrip)
{
    const int order = GetParam().order;
    const int n = 1 << order;
    const Record record(*GetParam().build.build, order, fftScaling::bothBySqrtN);
    ASSERT_EQ(record.status, fftStatus::ok);
    const RoundTripInputs& inputs = inputsOf<RoundTripInputs>(order);
    const std::vector<float>& x = inputs.x;
    std::vector<float> a(x);
    ASSERT_EQ(record.forward(a.data(), a.data()), fftStatus::ok);
    ASSERT_EQ(record.inverse(a.data(), a.data()), fftStatus::ok);
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, std::abs(double(a[i]) - x[i]));
    EXPECT_LE(worst, (4.0 * referenceDft::tolerance(n) + 2 * 0x1p-22) * inputs.normOfX);
}

INSTANTIATE_TEST_SUITE_P(Builds, RealFftLargeOrder, testing::ValuesIn(largeCases()),
                         [](const testing::TestParamInfo<LargeCase>& info)
                         { return caseName(info.param.build, info.param.order); });

TEST(ReferenceFft, AgreesWithTheDirectSum)
{
    const std::vector<float> x = referenceDft::noise(1024, 5u);
    const std::vector<double> fast = referenceDft::packedSpectrum(x);
    const referenceDft::Dft direct(x);
    for (int k = 1; k < 512; ++k)
        EXPECT_LE(std::abs(std::complex<double>(fast[2 * k], fast[2 * k + 1]) - direct.bin(k)), 1e-9) << k;
    const std::vector<double> back = referenceDft::samplesOf(std::vector<float>(fast.begin(), fast.end()));
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(back[i] / 1024, x[i], 1e-6) << i; // through the float spectrum
}
} // namespace
