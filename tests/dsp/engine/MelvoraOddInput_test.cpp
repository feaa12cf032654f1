#include "dsp/engine/Melvora.h"

#include "tests/dsp/engine/EngineRun.h"
#include "tests/dsp/engine/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Input no recording holds: samples near the float range's end, and single samples that are not
// numbers. Whatever the engine is fed, what it returns is finite, and an odd sample changes no
// more than the hops whose frames hold it.
namespace oddInput
{
using engineRun::Audio;
using engineRun::EngineHandle;
using engineRun::run;

constexpr int block = 1024;

struct Setting
{
    float rate;
    int channels;
    bool shifted; // every note moved and pulled fully to its target
};

void apply(MelvoraIf& engine, const Setting& s)
{
    if (!s.shifted)
        return;
    engine.setPitchCorrect(1.0f);
    for (int note = 0; note < 12; ++note)
        engine.setNoteShift(note, note % 3 == 0 ? 7.0f : -5.0f);
}

Audio process(const Setting& s, const Audio& in)
{
    EngineHandle engine(block, s.rate, s.channels);
    EXPECT_EQ(engine.status, 0);
    if (engine.engine == nullptr)
        return {};
    apply(*engine, s);
    return run(*engine, in, block).out;
}

// A voice of three partials at half scale, each channel its own phases, for `seconds`.
Audio voice(const Setting& s, double seconds)
{
    const int n = static_cast<int>(seconds * s.rate) / block * block;
    Audio in;
    for (int c = 0; c < s.channels; ++c)
        in.push_back(
            testSignals::sumOfSines(n, s.rate, {{233.0, 0.25, 0.0}, {466.5, 0.15, 1.0 + c}, {701.0, 0.1, 2.0 * c}}));
    return in;
}

long nonFinite(const Audio& out)
{
    long count = 0;
    for (const auto& channel : out)
        count += std::count_if(channel.begin(), channel.end(), [](float v) { return !std::isfinite(v); });
    return count;
}

struct LoudCase
{
    const char* name;
    Setting setting;
    float level;
    int samples; // the loud stretch; the whole signal when 0
};

// Bursts inside a voice, beyond FLT_MAX / N (of mid, in stereo): the inverse transform, which
// does not scale, returns N times the frame. And a loud square wave whose notes are moved at the
// largest frame (N = 32768): its spectrum holds values whose float squares overflow (1.8e19).
const LoudCase loudCases[] = {
    {"BurstAtFltMaxMono", {44100.0f, 1, false}, FLT_MAX, 64},
    {"BurstAt5e34StereoShifted", {44100.0f, 2, true}, 5e34f, 64},
    {"BurstAt4e34AtFrame16384", {192000.0f, 1, false}, 4e34f, 64},
    {"SquareAt1e23ShiftedAtFrame32768", {768000.0f, 2, true}, 1e23f, 0},
};

class LoudInput : public testing::TestWithParam<LoudCase>
{
};

TEST_P(LoudInput, ComesOutFinite)
{
    const LoudCase& c = GetParam();
    Audio in = voice(c.setting, 0.5);
    const int length = static_cast<int>(in[0].size());
    for (auto& channel : in)
    {
        if (c.samples == 0)
            for (int i = 0; i < length; ++i)
                channel[i] = (i / 37) % 2 == 0 ? c.level : -c.level;
        for (int i = 0; i < c.samples; ++i)
            channel[length / 4 + i] = i % 2 == 0 ? c.level : -c.level;
    }
    const Audio out = process(c.setting, in);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(nonFinite(out), 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, LoudInput, testing::ValuesIn(loudCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sample that is not a number, in a voice two seconds long. Its frames (output positions within
// N of its own, at the latency) are the most it may change. Unshifted, the output beyond them is
// the clean run's, bit for bit; shifted, the locked phases differ from there on, as after any
// change to the input, so the level is compared.
struct OddCase
{
    const char* name;
    float value;
    bool shifted;
};

const OddCase oddCases[] = {
    {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
    {"NaNShifted", std::numeric_limits<float>::quiet_NaN(), true},
    {"PlusInfinity", std::numeric_limits<float>::infinity(), false},
    {"MinusInfinityShifted", -std::numeric_limits<float>::infinity(), true},
};

class OddSample : public testing::TestWithParam<OddCase>
{
};

double rms(const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / (to - from));
}

TEST_P(OddSample, ChangesNothingBeyondTheFramesThatHoldIt)
{
    const OddCase& c = GetParam();
    const Setting setting{44100.0f, 2, c.shifted};
    constexpr int frame = 4096;
    constexpr int latency = 6656;
    constexpr int at = 22050;
    Audio in = voice(setting, 2.0);
    const Audio clean = process(setting, in);
    in[0][at] = c.value;
    const Audio odd = process(setting, in);
    ASSERT_EQ(odd.size(), clean.size());

    EXPECT_EQ(nonFinite(odd), 0);
    const int after = at + latency + frame;
    const int length = static_cast<int>(odd[0].size());
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE("channel " + std::to_string(ch));
        if (!c.shifted)
        {
            for (int i = 0; i < length; ++i)
            {
                if (i < at + latency - frame || i >= after)
                {
                    ASSERT_EQ(odd[ch][i], clean[ch][i]) << "sample " << i;
                }
            }
            continue;
        }
        for (int from = after; from + 4410 <= length; from += 4410)
            EXPECT_NEAR(rms(odd[ch], from, from + 4410) / rms(clean[ch], from, from + 4410), 1.0, 0.02)
                << "0.1 s from " << from;
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, OddSample, testing::ValuesIn(oddCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace oddInput
