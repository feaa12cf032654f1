// The FFT classes of the processor levels against the portable class, their factories and their
// refusals.

#include "dsp/vector/FftPrimitive.h"

#include "dsp/vector/Dispatch.h"
#include "dsp/vector/FftGen.h"
#include "dsp/vector/platform/Status.h"
#include "dsp/vector/VectorTable.h"
#include "tests/dsp/engine/HookLedger.h"
#include "tests/dsp/vector/ReferenceDft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace
{
// Both classes stay within one tolerance unit (FLT_EPSILON log2 N times the input's L2 norm) of the
// exact transform per bin or sample, plus one unit for the real split: four units between them.
constexpr double agreementUnits = 4.0;
constexpr int hann = 2;

struct Level
{
    int level;
    const char* name;
    const RealFftBuild* build;
};

constexpr Level levels[] = {{cpuLevelAvx, "Avx", &realFftAvx},
                            {cpuLevelSse42, "Sse4", &realFftSse41},
                            {cpuLevelSse3, "Sse3", &realFftSse3},
                            {cpuLevelSse2, "Sse2", &realFftSse3}};

class FftPrimitiveLevel : public testing::TestWithParam<Level>
{
protected:
    void SetUp() override
    {
        if (tvrfChooseLevel(-1) < GetParam().level)
            GTEST_SKIP() << "this processor does not offer level " << GetParam().level;
    }

    const tvrfVectorTable& table() const { return *tvrfLevelTable(GetParam().level); }

    // An object of this level and a portable one of the same shape.
    struct Pair
    {
        Pair(const tvrfVectorTable& t, int frameSize, int padFactor, int window) : levelTable(t)
        {
            EXPECT_EQ(levelTable.createFft(level, frameSize, padFactor, window), tvrfStatus::ok);
            EXPECT_EQ(CtvrfFFTGen::create(portable, frameSize, padFactor, window), tvrfStatus::ok);
        }
        ~Pair()
        {
            levelTable.destroyFft(level);
            CtvrfFFTGen::destroy(portable);
        }
        Pair(const Pair&) = delete;
        Pair& operator=(const Pair&) = delete;

        const tvrfVectorTable& levelTable;
        CtvrfFFT_If* level = nullptr;
        CtvrfFFT_If* portable = nullptr;
    };
};

double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(double(a[i]) - b[i]));
    return worst;
}

TEST_P(FftPrimitiveLevel, AgreesWithThePortableClassFrom4To32768Points)
{
    for (int n = 4; n <= 32768; n *= 2) // the small orders, the engine's and the key detector's
    {
        const Pair p(table(), n, 1, hann);
        ASSERT_NE(p.level, nullptr);
        EXPECT_EQ(p.level->getStatus(), 0);
        const std::vector<float> x = referenceDft::noise(n, static_cast<unsigned>(n));
        std::vector<float> ours(static_cast<std::size_t>(n)), theirs(static_cast<std::size_t>(n));
        p.level->forward(ours.data(), x.data());
        p.portable->forward(theirs.data(), x.data());
        EXPECT_LE(maxDifference(ours, theirs), agreementUnits * referenceDft::tolerance(n) * referenceDft::norm(x))
            << n;

        const std::vector<float> spectrum = referenceDft::noise(n, static_cast<unsigned>(n) + 1);
        p.level->inverse(ours.data(), spectrum.data());
        p.portable->inverse(theirs.data(), spectrum.data());
        // A sample sums the Hermitian spectrum, up to sqrt(2) times the packed floats' norm.
        EXPECT_LE(maxDifference(ours, theirs),
                  agreementUnits * std::sqrt(2.0) * referenceDft::tolerance(n) * referenceDft::norm(spectrum))
            << n;
    }
}

// Without padding the class hands the caller's buffers to its build: the bits of the build's
// transforms of the windowed frame, in place or not, with a distinct source left as it was.
TEST_P(FftPrimitiveLevel, UnpaddedTransformsGiveTheBuildsBits)
{
    const int n = 4096;
    std::vector<char> recordBlock, initBlock, work;
    RealFftSpec* spec = nullptr;
    const RealFftBuild& build = *GetParam().build;
    int recordBytes = 0, initBytes = 0, workBytes = 0;
    ASSERT_EQ(build.getSize(12, fftScaling::none, 1, &recordBytes, &initBytes, &workBytes), 0);
    recordBlock.resize(static_cast<std::size_t>(recordBytes));
    initBlock.resize(static_cast<std::size_t>(initBytes));
    work.resize(static_cast<std::size_t>(workBytes));
    ASSERT_EQ(build.init(&spec, 12, fftScaling::none, 1, recordBlock.data(), initBlock.data()), 0);
    for (const int window : {0, hann})
    {
        const Pair p(table(), n, 1, window);
        ASSERT_NE(p.level, nullptr);
        const std::vector<float> x = referenceDft::noise(n, 21u);
        std::vector<float> windowed(x);
        for (int i = 0; i < n; ++i)
            windowed[i] *= window == 0 ? 1.0f : p.level->getWindow()[i];
        std::vector<float> expected(n), ours(n);
        build.forward(windowed.data(), expected.data(), spec, work.data());
        std::vector<float> source(x);
        p.level->forward(ours.data(), source.data());
        EXPECT_EQ(ours, expected) << "forward, window " << window;
        EXPECT_EQ(source, x) << "forward changed its source, window " << window;
        p.level->forward(source.data(), source.data());
        EXPECT_EQ(source, expected) << "forward in place, window " << window;

        build.inverse(x.data(), expected.data(), spec, work.data());
        source = x;
        p.level->inverse(ours.data(), source.data());
        EXPECT_EQ(ours, expected) << "inverse, window " << window;
        EXPECT_EQ(source, x) << "inverse changed its source, window " << window;
        p.level->inverse(source.data(), source.data());
        EXPECT_EQ(source, expected) << "inverse in place, window " << window;
    }
}

// With pad factor 2 the frame's second half is zeros, and the inverse returns the frame only.
TEST_P(FftPrimitiveLevel, PaddedFrameRoundTrip)
{
    const int frame = 2048;
    const Pair p(table(), frame, 2, 0);
    ASSERT_NE(p.level, nullptr);
    const std::vector<float> x = referenceDft::noise(frame, 9u);
    std::vector<float> spectrum(2 * frame), theirs(2 * frame), back(frame);
    p.level->forward(spectrum.data(), x.data());
    p.portable->forward(theirs.data(), x.data());
    EXPECT_LE(maxDifference(spectrum, theirs),
              agreementUnits * referenceDft::tolerance(2 * frame) * referenceDft::norm(x));
    p.level->inverse(back.data(), spectrum.data());
    for (int i = 0; i < frame; ++i)
        EXPECT_NEAR(back[i] / (2.0 * frame), x[i],
                    agreementUnits * referenceDft::tolerance(2 * frame) * referenceDft::norm(x))
            << i;
}

// Every build computes every order the classes accept, so a refusal is shown with a build record
// whose size query refuses, as a build refuses an order it does not compute: creation fails with the
// build's status, hands out nothing and keeps nothing.
int refuseEveryOrder(int, int, int, int*, int*, int*)
{
    return fftStatus::badOrder;
}

class RefusingFft final : public CtvrfFFTPrimitive
{
public:
    RefusingFft(int frameSize, int padFactor, int windowType) noexcept
        : CtvrfFFTPrimitive(build, 32, frameSize, padFactor, windowType)
    {
    }
    static int create(CtvrfFFT_If*& out, int frameSize) { return createAs<RefusingFft>(out, frameSize, 1, hann); }

private:
    static inline const RealFftBuild build = []
    {
        RealFftBuild refusing = realFftAvx;
        refusing.getSize = refuseEveryOrder;
        return refusing;
    }();
};

TEST(FftPrimitiveRefusal, ABuildsRefusalFailsCreationAndKeepsNothing)
{
    for (const int frameSize : {4, 2048, 1 << 16})
    {
        const ScopedHookLedger ledger;
        CtvrfFFT_If* fft = reinterpret_cast<CtvrfFFT_If*>(&fft); // any non-null value: create must clear it
        EXPECT_EQ(RefusingFft::create(fft, frameSize), fftStatus::badOrder) << frameSize;
        EXPECT_EQ(fft, nullptr) << frameSize;
        EXPECT_EQ(ledger.outstanding(), 0) << frameSize;
    }
}

TEST_P(FftPrimitiveLevel, FactoryRefusalsAndForeignObjects)
{
    CtvrfFFT_If* fft = reinterpret_cast<CtvrfFFT_If*>(&fft); // any non-null value: create must clear it
    {
        const ScopedHookLedger ledger;
        for (const int frameSize : {2, 6, 12, 0})
            EXPECT_EQ(table().createFft(fft, frameSize, 1, 0), tvrfStatus::invalidArgument) << frameSize;
        for (const int padFactor : {0, 3})
            EXPECT_EQ(table().createFft(fft, 2048, padFactor, 0), tvrfStatus::invalidArgument) << padFactor;
        EXPECT_EQ(fft, nullptr);
        EXPECT_EQ(ledger.allocations(), 0);
    }
    CtvrfFFT_If* portable = nullptr;
    ASSERT_EQ(CtvrfFFTGen::create(portable, 2048, 1, 0), tvrfStatus::ok);
    EXPECT_EQ(table().destroyFft(portable), tvrfStatus::invalidArgument);
    EXPECT_NE(portable, nullptr);
    EXPECT_EQ(CtvrfFFTGen::destroy(portable), tvrfStatus::ok);

    ASSERT_EQ(table().createFft(fft, 2048, 1, hann), tvrfStatus::ok);
    CtvrfFFT_If* copy = fft;
    EXPECT_EQ(CtvrfFFTGen::destroy(copy), tvrfStatus::invalidArgument);
    for (const Level& other : levels)
        if (other.level != GetParam().level)
        {
            EXPECT_EQ(tvrfLevelTable(other.level)->destroyFft(copy), tvrfStatus::invalidArgument) << other.name;
        }
    EXPECT_EQ(table().destroyFft(fft), tvrfStatus::ok);
    EXPECT_EQ(fft, nullptr);
    EXPECT_EQ(table().destroyFft(fft), tvrfStatus::invalidArgument);
}

TEST_P(FftPrimitiveLevel, ExhaustionAtEveryAllocationThrowsAndLeavesNothing)
{
    for (int allowed = 0;; ++allowed)
    {
        const ScopedHookLedger ledger(allowed);
        CtvrfFFT_If* fft = nullptr;
        try
        {
            table().createFft(fft, 4096, 1, hann);
        }
        catch (const std::bad_alloc&)
        {
            EXPECT_EQ(fft, nullptr);
            EXPECT_EQ(ledger.outstanding(), 0) << "after " << allowed << " allocations";
            continue;
        }
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(table().destroyFft(fft), tvrfStatus::ok);
        EXPECT_EQ(ledger.outstanding(), 0);
        EXPECT_GE(allowed, 6); // the object, window, time buffer and three blocks
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FftPrimitiveLevel, testing::ValuesIn(levels),
                         [](const testing::TestParamInfo<Level>& info) { return std::string(info.param.name); });
} // namespace
