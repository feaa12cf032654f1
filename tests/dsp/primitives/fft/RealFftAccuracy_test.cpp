// Every build's forward and inverse transforms of every order it computes, against a double-
// precision DFT and against the portable FFT, in every placement of source, destination and work
// buffer.

#include "RealFftHarness.h"

#include "dsp/vector/PortableRealFft.h"
#include "tests/dsp/vector/ReferenceDft.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

using namespace realFftHarness;

namespace
{
// Error bounds in units of referenceDft::tolerance(N) = FLT_EPSILON log2 N, times the L2 norm of
// the transform's input: a float FFT rounds about once per level, with twiddles one rounding off
// each. The real split adds one complex multiply-add per bin (a second unit); against the portable
// FFT both sides carry their own error.
constexpr double referenceUnits = 2.0;
constexpr double portableUnits = 2 * referenceUnits;
// The inverse's sample is a sum over the whole Hermitian spectrum, whose norm is up to sqrt(2)
// times that of the N packed floats.
constexpr double inverseNormFactor = std::numbers::sqrt2;
constexpr int portableMinimum = 4; // the portable FFT's smallest size

struct Case
{
    BuildCase build;
    int order;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << caseName(c.build, c.order);
}

// Above order 19, RealFftLargeOrders_test.cpp runs each order once.
constexpr int lastSuiteOrder = 19;

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const BuildCase& b : buildCases)
        for (int order = b.build->firstOrder; order <= std::min(b.build->lastOrder, lastSuiteOrder); ++order)
            cases.push_back({b, order});
    return cases;
}

// The portable FFT's packed spectrum (forward) or N times the signal (inverse).
std::vector<float> portable(std::vector<float> a, int direction)
{
    const int n = static_cast<int>(a.size());
    std::vector<int> offsets(2 + static_cast<std::size_t>(std::sqrt(n / 2.0)) + 2);
    std::vector<float> trig(static_cast<std::size_t>(n));
    portableRealFft(n, direction, a.data(), offsets.data(), trig.data());
    if (direction < 0)
        for (float& v : a)
            v *= 2.0f; // it returns N/2 times the signal
    return a;
}

constexpr int lastDirectOrder = 15; // the O(N) reference per bin stays quick up to here

// The forward test's input and what its transform is judged against, which depend on the order
// alone: made for the first build that runs the order, shared by the others.
struct ForwardReference
{
    explicit ForwardReference(int order)
    {
        const int n = 1 << order;
        x = referenceDft::noise(n, 7u + static_cast<unsigned>(n));
        norm = referenceDft::norm(x);
        if (order <= lastDirectOrder)
        {
            const referenceDft::Dft dft(x);
            for (const int k : referenceDft::binsToCheck(n))
                bins.push_back(dft.bin(k));
        }
        if (n >= portableMinimum)
            portableSpectrum = portable(x, 1);
    }

    std::vector<float> x;
    double norm;
    std::vector<std::complex<double>> bins; // at referenceDft::binsToCheck
    std::vector<float> portableSpectrum;
};

// The same for the inverse: its input spectrum, the samples at a spread of positions and the
// portable FFT's.
struct InverseReference
{
    explicit InverseReference(int order)
    {
        const int n = 1 << order;
        y = referenceDft::noise(n, 11u + static_cast<unsigned>(n));
        norm = referenceDft::norm(y);
        if (order <= lastDirectOrder)
        {
            const referenceDft::Dft spectrum(y);
            for (const int j : referenceDft::binsToCheck(n))
                samples.push_back(spectrum.sampleOfPacked(j));
        }
        if (n >= portableMinimum)
            portableSamples = portable(y, -1);
    }

    std::vector<float> y;
    double norm;
    std::vector<double> samples; // at referenceDft::binsToCheck
    std::vector<float> portableSamples;
};

template <class Reference>
const Reference& referenceOf(int order)
{
    static std::map<int, Reference> made;
    auto found = made.find(order);
    if (found == made.end())
        found = made.try_emplace(order, order).first;
    return found->second;
}

class RealFftAccuracy : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam().build))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build.build->name << " build";
        n = 1 << GetParam().order;
    }

    const RealFftBuild& build() const { return *GetParam().build.build; }

    int n = 0;
};

TEST_P(RealFftAccuracy, ForwardMatchesReferenceAndPortable)
{
    const Record record(build(), GetParam().order);
    ASSERT_EQ(record.status, fftStatus::ok);
    const ForwardReference& reference = referenceOf<ForwardReference>(GetParam().order);
    std::vector<float> spectrum(static_cast<std::size_t>(n));
    ASSERT_EQ(record.forward(reference.x.data(), spectrum.data()), fftStatus::ok);

    const double scale = referenceDft::tolerance(n) * reference.norm;
    if (GetParam().order <= lastDirectOrder)
    {
        const std::vector<int> bins = referenceDft::binsToCheck(n);
        for (std::size_t i = 0; i < bins.size(); ++i)
            EXPECT_LE(std::abs(referenceDft::packedBin(spectrum.data(), n, bins[i]) - reference.bins[i]),
                      referenceUnits * scale)
                << "bin " << bins[i];
    }
    if (n >= portableMinimum)
    {
        EXPECT_LE(largestDifference(spectrum, reference.portableSpectrum), portableUnits * scale);
    }
}

TEST_P(RealFftAccuracy, InverseMatchesReferenceAndPortable)
{
    const Record record(build(), GetParam().order);
    ASSERT_EQ(record.status, fftStatus::ok);
    const InverseReference& reference = referenceOf<InverseReference>(GetParam().order);
    std::vector<float> samples(static_cast<std::size_t>(n));
    ASSERT_EQ(record.inverse(reference.y.data(), samples.data()), fftStatus::ok);

    const double scale = inverseNormFactor * referenceDft::tolerance(n) * reference.norm;
    if (GetParam().order <= lastDirectOrder)
    {
        const std::vector<int> positions = referenceDft::binsToCheck(n); // a spread of sample positions
        for (std::size_t i = 0; i < positions.size(); ++i)
            EXPECT_LE(std::abs(samples[static_cast<std::size_t>(positions[i])] - reference.samples[i]),
                      referenceUnits * scale)
                << "sample " << positions[i];
    }
    if (n >= portableMinimum)
    {
        EXPECT_LE(largestDifference(samples, reference.portableSamples), portableUnits * scale);
    }
}

// Unscaled, forward then inverse gives N x; each scaling mode gives x back.
TEST_P(RealFftAccuracy, RoundTripUnderEveryScaling)
{
    const std::vector<float> x = referenceDft::noise(n, 3u);
    // The 1/sqrt(N) of mode 4 is an estimate refined once, to about 22 bits, and meets each value
    // twice; N = 1 still rounds there.
    const double scaleError = 2 * 0x1p-22;
    const double bound = (portableUnits * referenceDft::tolerance(std::max(n, 2)) + scaleError) * referenceDft::norm(x);
    for (const int mode : {fftScaling::none, fftScaling::forwardByN, fftScaling::inverseByN, fftScaling::bothBySqrtN})
    {
        const Record record(build(), GetParam().order, mode);
        ASSERT_EQ(record.status, fftStatus::ok);
        std::vector<float> a(x);
        ASSERT_EQ(record.forward(a.data(), a.data()), fftStatus::ok);
        ASSERT_EQ(record.inverse(a.data(), a.data()), fftStatus::ok);
        const double gain = mode == fftScaling::none ? n : 1.0;
        double worst = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            worst = std::max(worst, std::abs(a[i] - gain * x[i]) / gain);
        EXPECT_LE(worst, bound) << "scaling mode " << mode;
    }
}

// In place, an unaligned destination, an unaligned source and a private work buffer all give the
// bits of the aligned out-of-place transform; the control and status register is left as found.
TEST_P(RealFftAccuracy, EveryPlacementGivesTheSameBits)
{
    const Record record(build(), GetParam().order);
    ASSERT_EQ(record.status, fftStatus::ok);
    const std::vector<float> x = referenceDft::noise(n, 5u);
    const unsigned controlBefore = _mm_getcsr();
    for (const bool inverse : {false, true})
    {
        const auto run = [&](const float* src, float* dst, void* work) {
            return inverse ? build().inverse(src, dst, record.spec, work)
                           : build().forward(src, dst, record.spec, work);
        };
        std::vector<float> expected(static_cast<std::size_t>(n));
        OddBlock alignedOut(4 * n, 0);
        ASSERT_EQ(run(x.data(), static_cast<float*>(alignedOut.get()), record.workBlock->get()), fftStatus::ok);
        std::memcpy(expected.data(), alignedOut.get(), expected.size() * 4);

        std::vector<float> inPlace(x);
        ASSERT_EQ(run(inPlace.data(), inPlace.data(), record.workBlock->get()), fftStatus::ok);
        EXPECT_EQ(inPlace, expected) << "in place, inverse " << inverse;

        OddBlock oddOut(4 * n, 4);
        OddBlock oddIn(4 * n, 8);
        std::memcpy(oddIn.get(), x.data(), x.size() * 4);
        ASSERT_EQ(run(static_cast<float*>(oddIn.get()), static_cast<float*>(oddOut.get()), nullptr), fftStatus::ok);
        std::vector<float> odd(static_cast<std::size_t>(n));
        std::memcpy(odd.data(), oddOut.get(), odd.size() * 4);
        EXPECT_EQ(odd, expected) << "unaligned source and destination, private work buffer, inverse " << inverse;
        EXPECT_TRUE(alignedOut.guardsIntact() && oddOut.guardsIntact() && oddIn.guardsIntact())
            << "inverse " << inverse;
    }
    EXPECT_TRUE(record.guardsIntact());
    EXPECT_EQ(_mm_getcsr(), controlBefore);
}

// The windowed forward gives the bits of the forward of the frame windowed beforehand, aligned or
// not, in place or not, and leaves a distinct source as it was.
TEST_P(RealFftAccuracy, WindowedForwardIsTheForwardOfTheWindowedFrame)
{
    const Record record(build(), GetParam().order);
    ASSERT_EQ(record.status, fftStatus::ok);
    const std::vector<float> x = referenceDft::noise(n, 7u);
    const std::vector<float> window = referenceDft::noise(n, 8u);
    std::vector<float> windowed(x);
    for (std::size_t i = 0; i < windowed.size(); ++i)
        windowed[i] *= window[i];
    std::vector<float> expected(static_cast<std::size_t>(n));
    ASSERT_EQ(record.forward(windowed.data(), expected.data()), fftStatus::ok);

    std::vector<float> out(static_cast<std::size_t>(n));
    ASSERT_EQ(build().forwardWindowed(x.data(), window.data(), out.data(), record.spec, record.workBlock->get()),
              fftStatus::ok);
    EXPECT_EQ(out, expected) << "distinct buffers";

    std::vector<float> inPlace(x);
    ASSERT_EQ(
        build().forwardWindowed(inPlace.data(), window.data(), inPlace.data(), record.spec, record.workBlock->get()),
        fftStatus::ok);
    EXPECT_EQ(inPlace, expected) << "in place";

    OddBlock oddIn(4 * n, 8);
    OddBlock oddWindow(4 * n, 12);
    OddBlock oddOut(4 * n, 4);
    std::memcpy(oddIn.get(), x.data(), x.size() * 4);
    std::memcpy(oddWindow.get(), window.data(), window.size() * 4);
    ASSERT_EQ(build().forwardWindowed(static_cast<float*>(oddIn.get()), static_cast<float*>(oddWindow.get()),
                                      static_cast<float*>(oddOut.get()), record.spec, nullptr),
              fftStatus::ok);
    std::memcpy(out.data(), oddOut.get(), out.size() * 4);
    EXPECT_EQ(out, expected) << "unaligned buffers, private work buffer";
    EXPECT_EQ(std::memcmp(oddIn.get(), x.data(), x.size() * 4), 0) << "the source changed";
    EXPECT_TRUE(oddIn.guardsIntact() && oddWindow.guardsIntact() && oddOut.guardsIntact() && record.guardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Builds, RealFftAccuracy, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info)
                         { return caseName(info.param.build, info.param.order); });
} // namespace
