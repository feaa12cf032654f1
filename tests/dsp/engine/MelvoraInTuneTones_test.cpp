#include "dsp/engine/Melvora.h"

#include "tests/dsp/engine/EngineRun.h"
#include "tests/dsp/engine/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

// Steady tones at full correction with the default scales (C major to C major), against the same
// tones through the identity path (PitchCorrect 0), measured by estimators independent of the
// engine (TestSignals.h): purity is the energy within 8 bins of each partial of a Blackman-windowed
// 16384-point DFT against the rest, where the identity path leaves its overlap-add ripple (about
// 54 dB); pitch is the fundamental's line.
namespace
{
using engineRun::Audio;
using engineRun::EngineHandle;
using engineRun::run;

constexpr int hostBlock = 1024;
constexpr int measured = 16384;
constexpr int purityHalfWidth = 8;          // bins
constexpr double inTuneSettleSeconds = 0.3; // after the latency: tracks formed, the smoother settled

struct Kind
{
    float rate;
    int partials; // 1: a sine of amplitude 0.5; otherwise amplitudes 0.3 / h
};

void PrintTo(const Kind& k, std::ostream* os)
{
    *os << k.partials << " partials at " << k.rate << " Hz";
}

double note(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

using testSignals::cents;

std::vector<double> partialsOf(double f0, int count)
{
    std::vector<double> hz;
    for (int h = 1; h <= count; ++h)
        hz.push_back(f0 * h);
    return hz;
}

std::vector<float> tone(const Kind& kind, double f0, int length)
{
    std::vector<testSignals::Partial> partials;
    for (const double hz : partialsOf(f0, kind.partials))
        partials.push_back({hz, kind.partials == 1 ? 0.5 : 0.3 / (hz / f0)});
    return testSignals::sumOfSines(length, kind.rate, partials);
}

struct Rendered
{
    std::vector<float> out;
    int start; // of the measured stretch, after the latency and the settling
};

Rendered render(const Kind& kind, const std::vector<float>& in, float pitchCorrect)
{
    EngineHandle e(hostBlock, kind.rate, 1);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e->setPitchCorrect(pitchCorrect), 0);
    Rendered r{run(*e, Audio{in}, hostBlock).out[0], 0};
    r.start = e->getLatency() + static_cast<int>(inTuneSettleSeconds * kind.rate);
    EXPECT_GE(static_cast<int>(r.out.size()), r.start + measured);
    return r;
}

int lengthFor(const Kind& kind)
{
    const EngineHandle e(hostBlock, kind.rate, 1);
    return e->getLatency() + static_cast<int>(inTuneSettleSeconds * kind.rate) + measured + hostBlock;
}

class InTuneTones : public testing::TestWithParam<Kind>
{
};

// A tone already on a note of the scale needs no correction: at PitchCorrect 100 % it must come out
// as the identity path lets it through, not disturbed by a ratio that differs from 1 by rounding or
// by the wavering of the frequencies it is estimated from. Every note from C2 to C6.
TEST_P(InTuneTones, ComeOutAsThroughTheIdentityPath)
{
    const Kind kind = GetParam();
    const int length = lengthFor(kind);
    for (int midi = 36; midi <= 84; ++midi)
    {
        SCOPED_TRACE("MIDI note " + std::to_string(midi));
        const double f0 = note(midi);
        const std::vector<float> in = tone(kind, f0, length);
        const Rendered identity = render(kind, in, 0.0f);
        const Rendered corrected = render(kind, in, 1.0f);
        const std::vector<double> centres = partialsOf(f0, kind.partials);
        const double identityPurity =
            testSignals::purityDb(identity.out.data() + identity.start, measured, kind.rate, centres, purityHalfWidth);
        const double purity = testSignals::purityDb(corrected.out.data() + corrected.start, measured, kind.rate,
                                                    centres, purityHalfWidth);
        EXPECT_GE(purity, identityPurity - 0.5) << "dB, against the identity path";
        const double pitch =
            testSignals::lineFrequency(corrected.out.data() + corrected.start, measured, kind.rate, f0);
        EXPECT_NEAR(cents(pitch, f0), 0.0, 0.1) << "cents";
    }
}

class DetunedTones : public testing::TestWithParam<Kind>
{
};

// Tones 10 to 45 cents off a note still reach it, as clean as a shifted tone comes out: within
// 4 dB of the identity path's purity (a shifted region takes one phase in all its bins, which costs
// up to about 3.4 dB here; measured around the target partials and, for those above every note
// region, which stay where they are, around the input's), the fundamental within 0.1 cent of the
// note.
TEST_P(DetunedTones, ReachTheirNotes)
{
    const Kind kind = GetParam();
    constexpr double offsets[] = {-45.0, -25.0, -10.0, 10.0, 25.0, 45.0};
    const int length = lengthFor(kind);
    int turn = 0;
    for (int midi = 36; midi <= 84; midi += 4)
    {
        const double offset = offsets[turn++ % 6];
        SCOPED_TRACE("MIDI note " + std::to_string(midi) + ", " + std::to_string(offset) + " cents");
        const double target = note(midi);
        const double f0 = target * std::pow(2.0, offset / 1200.0);
        const std::vector<float> in = tone(kind, f0, length);
        const Rendered identity = render(kind, in, 0.0f);
        const Rendered corrected = render(kind, in, 1.0f);
        std::vector<double> centres = partialsOf(target, kind.partials);
        const std::vector<double> unmoved = partialsOf(f0, kind.partials);
        centres.insert(centres.end(), unmoved.begin(), unmoved.end());
        const double identityPurity =
            testSignals::purityDb(identity.out.data() + identity.start, measured, kind.rate, unmoved, purityHalfWidth);
        const double purity = testSignals::purityDb(corrected.out.data() + corrected.start, measured, kind.rate,
                                                    centres, purityHalfWidth);
        EXPECT_GE(purity, identityPurity - 4.0) << "dB, against the identity path";
        const double pitch =
            testSignals::lineFrequency(corrected.out.data() + corrected.start, measured, kind.rate, target);
        EXPECT_NEAR(cents(pitch, target), 0.0, 0.1) << "cents";
    }
}

// A tone whose partials follow f0(t) = f0 swung `cents` either way at 5.5 Hz (phase summed per sample
// in double precision), amplitudes 0.3 / h.
std::vector<float> vibratoTone(const Kind& kind, double f0, double depthCents, int length)
{
    std::vector<float> x(static_cast<std::size_t>(length));
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= kind.partials; ++h)
            v += 0.3 / h * std::sin(h * phase);
        x[static_cast<std::size_t>(i)] = static_cast<float>(v);
        const double swing = depthCents / 1200.0 * std::sin(2.0 * std::numbers::pi * 5.5 * i / kind.rate);
        phase += 2.0 * std::numbers::pi * f0 * std::pow(2.0, swing) / kind.rate;
    }
    return x;
}

// A tone with a slight vibrato around its note passes through the note twice a cycle without
// resting there: at full correction and Smoothing 0 it must come out steady on the note, not
// switched frame by frame between being left alone and being shifted. Its purity stays within
// 6 dB of the steady note's through the identity path (it comes to about 2.5 dB below; switching
// costs 9 to 10 dB).
TEST(VibratoAroundTheNote, ComesOutSteadyOnTheNote)
{
    for (const float rate : {44100.0f, 48000.0f})
    {
        for (const double depth : {2.0, 5.0})
        {
            SCOPED_TRACE(std::to_string(depth) + " cents at " + std::to_string(static_cast<int>(rate)) + " Hz");
            const Kind kind{rate, 6};
            const int length = lengthFor(kind);
            const Rendered steady = render(kind, tone(kind, 220.0, length), 0.0f);
            EngineHandle e(hostBlock, rate, 1);
            ASSERT_EQ(e->setPitchCorrect(1.0f), 0);
            ASSERT_EQ(e->setSmoothing(0.0f), 0);
            const std::vector<float> out = run(*e, Audio{vibratoTone(kind, 220.0, depth, length)}, hostBlock).out[0];
            const std::vector<double> centres = partialsOf(220.0, kind.partials);
            const double identityPurity =
                testSignals::purityDb(steady.out.data() + steady.start, measured, rate, centres, purityHalfWidth);
            const double purity =
                testSignals::purityDb(out.data() + steady.start, measured, rate, centres, purityHalfWidth);
            EXPECT_GE(purity, identityPurity - 6.0) << "dB, against the steady note through the identity path";
        }
    }
}

const Kind kinds[] = {{44100.0f, 1}, {44100.0f, 8}, {48000.0f, 1}, {48000.0f, 8}};

std::string kindName(const testing::TestParamInfo<Kind>& info)
{
    return (info.param.partials == 1 ? std::string("Sine") : std::to_string(info.param.partials) + "Partials") + "At" +
           std::to_string(static_cast<int>(info.param.rate));
}

INSTANTIATE_TEST_SUITE_P(Engine, InTuneTones, testing::ValuesIn(kinds), kindName);
INSTANTIATE_TEST_SUITE_P(Engine, DetunedTones, testing::ValuesIn(kinds), kindName);

} // namespace
