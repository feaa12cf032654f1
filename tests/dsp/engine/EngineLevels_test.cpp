// The engine at the best processor level this machine offers against the engine at level 0 (a
// processor without identification presented): the levels differ only in rounding.

#include "dsp/engine/MelvoraIf.h"
#include "dsp/vector/Dispatch.h"
#include "tests/dsp/engine/HookLedger.h"
#include "tests/dsp/engine/TestSignals.h"
#include "tests/dsp/vector/platform/FakeProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int engineRate = 48000;
constexpr int blockSize = 1024;
constexpr int seconds = 3;
// Relative RMS difference between the levels' outputs. Every level kernel rounds within about 1e-6
// of its result (FFTs within FLT_EPSILON log2 N, magnitude and phase from 22-bit estimates), and
// resynthesis integrates phases hop after hop, so differences grow over the signal: about 1.5e-5
// over these 3 s. A wrong bin, sign, scale or window gives differences of order 1.
constexpr double levelAgreement = 1e-4;

using Channels = std::vector<std::vector<float>>;

// Two sung-like voices a fifth apart, with a little noise, so that peaks, fundamentals and the side
// channel all carry signal.
Channels stereoVoices()
{
    const int n = seconds * engineRate;
    const auto falling = [](int h) { return 0.2 / h; };
    Channels in{testSignals::sumOfSines(n, engineRate, testSignals::harmonics(220.0, 1, 10, falling)),
                testSignals::sumOfSines(n, engineRate, testSignals::harmonics(330.0, 1, 8, falling))};
    testSignals::addWhiteNoise(in[0], 1e-3, 1u);
    testSignals::addWhiteNoise(in[1], 1e-3, 2u);
    return in;
}

// The engine created, run and destroyed at the published level, every note shifted.
Channels process(const Channels& in)
{
    MelvoraIf* e = nullptr;
    EXPECT_EQ(MelvoraIf::CreateInstance(e, blockSize, static_cast<float>(engineRate), 2), 0);
    if (e == nullptr)
        return {};
    e->setPitchCorrect(1.0f);
    for (int note = 0; note < 12; ++note)
        e->setNoteShift(note, note % 2 == 0 ? 1.0f : -0.5f);
    Channels out(2, std::vector<float>(in[0].size()));
    for (std::size_t at = 0; at + blockSize <= in[0].size(); at += blockSize)
    {
        const float* inPointers[2] = {in[0].data() + at, in[1].data() + at};
        float* outPointers[2] = {out[0].data() + at, out[1].data() + at};
        EXPECT_GE(e->process(inPointers, blockSize, outPointers), 0);
    }
    MelvoraIf::DestroyInstance(e);
    return out;
}

class EngineLevels : public FakeProcessorTest
{
};

TEST_F(EngineLevels, OutputAtThisMachinesLevelAgreesWithLevel0)
{
    tvrfInitDispatch(-1);
    const int level = tvrfDispatchLevel();
    if (level == cpuLevelPortable)
        GTEST_SKIP() << "this machine runs level 0 only";
    const Channels in = stereoVoices();
    const Channels atLevel = process(in);

    cpu.hasCpuid = false;
    present();
    tvrfInitDispatch(-1);
    ASSERT_EQ(tvrfDispatchLevel(), cpuLevelPortable);
    const Channels atLevel0 = process(in);

    for (int c = 0; c < 2; ++c)
    {
        double signal = 0;
        double difference = 0;
        for (std::size_t i = 0; i < in[0].size(); ++i)
        {
            signal += double(atLevel0[c][i]) * atLevel0[c][i];
            difference += std::pow(double(atLevel[c][i]) - atLevel0[c][i], 2);
        }
        ASSERT_GT(signal, 0.0);
        EXPECT_LE(std::sqrt(difference / signal), levelAgreement) << "channel " << c;
    }
}
// Each FFT goes back to the level that made it, whichever table is published when the engine goes.
TEST_F(EngineLevels, EngineMadeAtOneLevelReleasesEverythingAtAnother)
{
    tvrfInitDispatch(-1);
    if (tvrfDispatchLevel() == cpuLevelPortable)
        GTEST_SKIP() << "this machine runs level 0 only";
    const ScopedHookLedger ledger;
    MelvoraIf* e = nullptr;
    ASSERT_EQ(MelvoraIf::CreateInstance(e, blockSize, static_cast<float>(engineRate), 2), 0);
    cpu.hasCpuid = false;
    present();
    tvrfInitDispatch(-1);
    MelvoraIf::DestroyInstance(e);
    EXPECT_EQ(ledger.outstanding(), 0);
}
} // namespace
