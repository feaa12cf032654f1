#include "dsp/vector/FftGen.h"

#include "ReferenceDft.h"
#include "dsp/vector/platform/AllocHooks.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

namespace
{
using namespace referenceDft;

// The hooks count every tvrfAlloc and the blocks still out, and can fail the k-th call.
struct Ledger
{
    int calls = 0;
    int outstanding = 0;
    int failAt = 0; // 1-based; 0 never
    tvrfAllocFunction alloc = nullptr;
    tvrfFreeFunction free = nullptr;
};
Ledger ledger;

void* ledgerAlloc(int size, int alignment)
{
    if (++ledger.calls == ledger.failAt)
        return nullptr;
    void* block = ledger.alloc(size, alignment);
    if (block != nullptr)
        ++ledger.outstanding;
    return block;
}

void ledgerFree(void* block)
{
    if (block != nullptr)
        --ledger.outstanding;
    ledger.free(block);
}

// Another class behind the interface, for the destroy function's class check.
class OtherFft final : public CtvrfFFT_If
{
public:
    OtherFft() : CtvrfFFT_If(4, 1) {}
    void forward(float*, const float*) override {}
    void inverse(float*, const float*) override {}
    int createSpec() override { return 0; }
    void freeSpec() override {}
    void init() override {}
};

class FftGen : public testing::Test
{
protected:
    void SetUp() override
    {
        ledger = Ledger{0, 0, 0, tvrfAllocHook, tvrfFreeHook};
        tvrfAllocHook = ledgerAlloc;
        tvrfFreeHook = ledgerFree;
    }

    void TearDown() override
    {
        tvrfAllocHook = ledger.alloc;
        tvrfFreeHook = ledger.free;
        EXPECT_EQ(ledger.outstanding, 0) << "leaked blocks";
    }

    OtherFft other;
};

TEST_F(FftGen, RefusesInvalidArgumentsWithoutAllocating)
{
    struct Case
    {
        int frameSize, padFactor, windowType;
    };
    const Case cases[] = {
        {2, 1, 0},
        {6, 1, 0},
        {12, 1, 0},
        {4, 0, 0},
        {4, 3, 0},
        {0, 1, 0},
        {-4, 1, 0},
        {4, -2, 0},
        {(1 << 30) + 4, 1, 0}, // a multiple of 4 above the largest int power of two
        // No size whose byte counts overflow an int, nor a product that does.
        {1 << 29, 1, 0},
        {1 << 28, 2, 0},
        {1 << 30, 4, 0},
        {4, 1 << 30, 0},
        // A window type that fills nothing would leave the window's memory uninitialised.
        {4, 1, -1},
        {4, 1, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frameSize << " x " << c.padFactor << " window " << c.windowType);
        CtvrfFFT_If* out = &other;
        EXPECT_EQ(CtvrfFFTGen::create(out, c.frameSize, c.padFactor, c.windowType), tvrfStatus::invalidArgument);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(ledger.calls, 0);
    }
}

TEST_F(FftGen, CreatesAndDestroys)
{
    struct Case
    {
        int frameSize, padFactor, windowType, fftSize;
    };
    const Case cases[] = {{4, 1, 0, 4}, {4, 2, 7, 8}, {2048, 1, 2, 2048}, {1 << 14, 4, 5, 1 << 16}};
    for (const auto& c : cases)
    {
        CtvrfFFT_If* fft = nullptr;
        ASSERT_EQ(CtvrfFFTGen::create(fft, c.frameSize, c.padFactor, c.windowType), tvrfStatus::ok);
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(fft->getFrameSize(), c.frameSize);
        EXPECT_EQ(fft->getFftSize(), c.fftSize);
        EXPECT_EQ(fft->getStatus(), 0);
        EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
        EXPECT_EQ(fft, nullptr);
        EXPECT_EQ(ledger.outstanding, 0);
    }
}

TEST_F(FftGen, DestroyRefusesNullAlreadyDestroyedAndForeignObjects)
{
    CtvrfFFT_If* fft = nullptr;
    EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::invalidArgument);

    ASSERT_EQ(CtvrfFFTGen::create(fft, 16, 1, 2), tvrfStatus::ok);
    ASSERT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
    EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::invalidArgument);

    CtvrfFFT_If* foreign = &other;
    EXPECT_EQ(CtvrfFFTGen::destroy(foreign), tvrfStatus::invalidArgument);
    EXPECT_EQ(foreign, &other);
}

// The object and its four arrays: a failure at any of the five allocations.
TEST_F(FftGen, ExhaustionAtEveryAllocationThrowsAndLeavesNothing)
{
    CtvrfFFT_If* fft = nullptr;
    ASSERT_EQ(CtvrfFFTGen::create(fft, 1024, 2, 2), tvrfStatus::ok);
    const int allocations = ledger.calls;
    ASSERT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
    EXPECT_EQ(allocations, 5);

    for (int k = 1; k <= allocations; ++k)
    {
        SCOPED_TRACE(k);
        ledger.calls = 0;
        ledger.failAt = k;
        CtvrfFFT_If* out = &other;
        try
        {
            CtvrfFFTGen::create(out, 1024, 2, 2);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::bad_alloc& e)
        {
            EXPECT_TRUE(typeid(e) == typeid(std::bad_alloc)) << typeid(e).name();
        }
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(ledger.outstanding, 0);
    }
}

struct RoundTripCase
{
    int frameSize, padFactor;
};

class FftGenRoundTrip : public FftGen, public testing::WithParamInterface<RoundTripCase>
{
};

// Buffers of exactly the documented lengths: the sanitizer catches a read beyond frameSize on
// the forward transform or a write beyond it on the inverse.
TEST_P(FftGenRoundTrip, ForwardIsTheDftOfTheZeroPaddedFrameAndInverseGivesFftSizeTimesIt)
{
    const auto [frameSize, padFactor] = GetParam();
    const int n = frameSize * padFactor;
    CtvrfFFT_If* fft = nullptr;
    ASSERT_EQ(CtvrfFFTGen::create(fft, frameSize, padFactor, 0), tvrfStatus::ok);

    const auto x = noise(frameSize, static_cast<unsigned>(n + padFactor));
    const auto input = x;
    std::vector<float> spectrum(n);
    fft->forward(spectrum.data(), input.data());
    EXPECT_EQ(input, x);

    auto padded = x;
    padded.resize(n, 0.0f);
    const Dft dft(padded);
    const double bound = tolerance(n) * norm(x);
    for (int k : binsToCheck(n))
        ASSERT_LE(std::abs(packedBin(spectrum.data(), n, k) - dft.bin(k)), bound) << "bin " << k;

    const auto packed = spectrum;
    std::vector<float> y(frameSize);
    fft->inverse(y.data(), spectrum.data());
    EXPECT_EQ(spectrum, packed);
    double error = 0;
    for (int j = 0; j < frameSize; ++j)
    {
        const double d = y[j] / n - x[j];
        error += d * d;
    }
    EXPECT_LE(std::sqrt(error), tolerance(n) * norm(x));

    EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FftGenRoundTrip,
                         testing::Values(RoundTripCase{4, 1}, RoundTripCase{8, 1}, RoundTripCase{64, 1},
                                         RoundTripCase{2048, 1}, RoundTripCase{32768, 1}, RoundTripCase{4, 2},
                                         RoundTripCase{1024, 2}, RoundTripCase{16, 4}),
                         [](const auto& info)
                         { return std::to_string(info.param.frameSize) + "x" + std::to_string(info.param.padFactor); });

TEST_F(FftGen, ForwardAppliesTheWindowToTheFrame)
{
    const int n = 256;
    CtvrfFFT_If* fft = nullptr;
    ASSERT_EQ(CtvrfFFTGen::create(fft, n, 1, 2), tvrfStatus::ok);
    const auto x = noise(n, 11);
    auto windowed = x;
    for (int j = 0; j < n; ++j)
        windowed[j] *= fft->getWindow()[j];
    std::vector<float> spectrum(n);
    fft->forward(spectrum.data(), x.data());

    const Dft dft(windowed);
    for (int k = 0; k <= n / 2; ++k)
        ASSERT_LE(std::abs(packedBin(spectrum.data(), n, k) - dft.bin(k)), tolerance(n) * norm(windowed)) << k;
    EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
}

// In place, the caller's buffer holds fftSize floats; whatever lies beyond the frame counts as 0.
TEST_F(FftGen, ForwardInPlaceEqualsOutOfPlace)
{
    CtvrfFFT_If* fft = nullptr;
    ASSERT_EQ(CtvrfFFTGen::create(fft, 512, 2, 1), tvrfStatus::ok);
    const auto x = noise(512, 5);
    std::vector<float> outOfPlace(1024);
    fft->forward(outOfPlace.data(), x.data());
    auto inPlace = x;
    inPlace.resize(1024, 7.0f);
    fft->forward(inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, outOfPlace);
    EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
}

// Separate buffers without padding take a path of their own, which reads the input where it lies
// instead of bit-reversing a copy; in place takes the copying one. The reads change shape at 16
// points (the first pass) and at 64 (the first two passes). Both paths must agree bit for bit.
TEST_F(FftGen, SeparateBuffersGiveTheBitsOfInPlace)
{
    const auto sameBits = [](const std::vector<float>& a, const std::vector<float>& b)
    { return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0; };
    for (int n : {8, 16, 32, 64, 4096})
    {
        SCOPED_TRACE(n);
        CtvrfFFT_If* fft = nullptr;
        ASSERT_EQ(CtvrfFFTGen::create(fft, n, 1, 2), tvrfStatus::ok);
        const auto x = noise(n, static_cast<unsigned>(n));
        std::vector<float> spectrum(n);
        fft->forward(spectrum.data(), x.data());
        auto inPlace = x;
        fft->forward(inPlace.data(), inPlace.data());
        EXPECT_TRUE(sameBits(inPlace, spectrum));

        std::vector<float> y(n);
        fft->inverse(y.data(), spectrum.data());
        fft->inverse(inPlace.data(), inPlace.data());
        EXPECT_TRUE(sameBits(inPlace, y));
        EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
    }
}

// The first transform of a fresh object may be an inverse: it builds the tables too. Neither
// direction allocates.
TEST_F(FftGen, TransformsAllocateNothingAndAnInverseMayComeFirst)
{
    const int n = 4096;
    CtvrfFFT_If* fft = nullptr;
    ASSERT_EQ(CtvrfFFTGen::create(fft, n, 1, 0), tvrfStatus::ok);
    ledger.calls = 0;

    std::vector<float> spectrum(n, 0.0f); // an impulse at sample 0: every real part 1
    spectrum[0] = spectrum[1] = 1.0f;
    for (int k = 1; k < n / 2; ++k)
        spectrum[2 * k] = 1.0f;
    std::vector<float> y(n);
    fft->inverse(y.data(), spectrum.data());
    for (int j = 0; j < n; ++j)
        ASSERT_NEAR(y[j], j == 0 ? n : 0, tolerance(n) * n) << j; // n: the output's L2 norm

    fft->forward(spectrum.data(), y.data());
    fft->inverse(y.data(), spectrum.data());
    EXPECT_EQ(ledger.calls, 0);
    EXPECT_EQ(CtvrfFFTGen::destroy(fft), tvrfStatus::ok);
}
} // namespace
