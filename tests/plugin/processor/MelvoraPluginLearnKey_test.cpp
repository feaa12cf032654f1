#include "plugin/processor/MelvoraPlugin.h"

#include "plugin/processor/KeyDetectionStates.h"
#include "tests/dsp/keydetect/KeyMaterial.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using Source = tavrin::DataBinding::ValueChangeSourceType;
namespace KeyDetectionStates = tavrin::melvora::KeyDetectionStates;

constexpr double learnRate = 44100.0;
constexpr int learnBlockSize = 512;

class MelvoraPluginLearnKeyTest : public tavrin::test::MessageThreadFixture
{
protected:
    MelvoraPluginLearnKeyTest()
    {
        plugin->prepareToPlay(learnRate, learnBlockSize);
        dispatchPending();
    }

    // Plays the signal block by block, handling what is posted after every block, until the state
    // model shows a result (state 2) or the signal ends. Returns the samples played.
    long playUntilResult(const keyMaterial::Signal& signal)
    {
        long played = 0;
        for (size_t start = 0; start + learnBlockSize <= signal[0].size(); start += learnBlockSize)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, signal[static_cast<size_t>(c)].data() + start, learnBlockSize);
            plugin->processBlock(buffer, midi);
            played += learnBlockSize;
            dispatchPending();
            if (model.keyDetectionState.getValue() == KeyDetectionStates::ready)
                break;
        }
        return played;
    }

    void setState(int state) { model.keyDetectionState.setValue(state, Source::Component); }

    std::unique_ptr<MelvoraPlugin> plugin = std::make_unique<MelvoraPlugin>();
    tavrin::melvora::StateModel& model = plugin->getStateModel();
    juce::AudioBuffer<float> buffer{2, learnBlockSize};
    juce::MidiBuffer midi;
};

keyMaterial::Signal pianoCadence(keyMaterial::Key key, double seconds)
{
    return keyMaterial::render(keyMaterial::cadence(key, seconds), keyMaterial::Instrument::piano, learnRate, 2,
                               seconds);
}

// Start, result posted (root, scale, then state 2), apply: the input root and scale take the result
// and the state returns to idle.
TEST_F(MelvoraPluginLearnKeyTest, LearnsAMinorAndAppliesIt)
{
    setState(KeyDetectionStates::detecting);
    const long played = playUntilResult(pianoCadence({9, false}, 12.0));
    ASSERT_EQ(model.keyDetectionState.getValue(), KeyDetectionStates::ready);
    EXPECT_LT(played, static_cast<long>(10.0 * learnRate)); // settled: ended before the cap
    EXPECT_EQ(model.keyDetectionResultRoot.getValue(), 9);
    EXPECT_EQ(model.keyDetectionResultScale.getValue(), plugin->getScaleList().indexOfName("minor"));

    setState(KeyDetectionStates::apply);
    ASSERT_TRUE(runUntil([this] { return model.keyDetectionState.getValue() == KeyDetectionStates::idle; }));
    EXPECT_EQ(model.inputScaleRoot.getValue(), 9);
    EXPECT_EQ(model.inputScale.getValue(), 5);
}

// Taking the instance and feeding it: nothing is allocated on the audio thread (the first block
// and the second, after the engine's set-up, are steady too).
TEST_F(MelvoraPluginLearnKeyTest, DetectingAllocatesNothingOnTheAudioThread)
{
    setState(KeyDetectionStates::detecting);
    const auto material = pianoCadence({5, true}, 1.0);
    ScopedAllocationCount allocations;
    for (size_t start = 0; start + learnBlockSize <= material[0].size(); start += learnBlockSize)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, material[static_cast<size_t>(c)].data() + start, learnBlockSize);
        plugin->processBlock(buffer, midi);
    }
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(model.keyDetectionState.getValue(), KeyDetectionStates::detecting);
}

TEST_F(MelvoraPluginLearnKeyTest, SilentInputNeverEndsADetection)
{
    setState(KeyDetectionStates::detecting);
    const keyMaterial::Signal silence(2, std::vector<float>(static_cast<size_t>(12.0 * learnRate), 0.0f));
    playUntilResult(silence);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(model.keyDetectionState.getValue(), KeyDetectionStates::detecting);
    for (const float intensity : plugin->getChromaDisplay())
        EXPECT_EQ(intensity, 0.0f);
}

// Noise never settles: the detection ends after 10 s of non-silent audio, at the first block past it.
TEST_F(MelvoraPluginLearnKeyTest, EndsAtTheTenSecondCap)
{
    setState(KeyDetectionStates::detecting);
    keyMaterial::Signal noise(2, std::vector<float>(static_cast<size_t>(11.0 * learnRate)));
    std::uint32_t state = 7;
    for (size_t k = 0; k < noise[0].size(); ++k)
    {
        state = state * 1664525u + 1013904223u;
        noise[0][k] = noise[1][k] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    const long played = playUntilResult(noise);
    ASSERT_EQ(model.keyDetectionState.getValue(), KeyDetectionStates::ready);
    EXPECT_EQ(played, (441000 / learnBlockSize + 1) * learnBlockSize);
}

TEST_F(MelvoraPluginLearnKeyTest, ApplyingNoKeyChangesNothingButTheState)
{
    const auto root = model.inputScaleRoot.getValue();
    const auto scale = model.inputScale.getValue();
    model.keyDetectionResultRoot.setValue(-1, Source::Internal);
    model.keyDetectionResultScale.setValue(0, Source::Internal);
    setState(KeyDetectionStates::ready);
    setState(KeyDetectionStates::apply);
    ASSERT_TRUE(runUntil([this] { return model.keyDetectionState.getValue() == KeyDetectionStates::idle; }));
    EXPECT_EQ(model.inputScaleRoot.getValue(), root);
    EXPECT_EQ(model.inputScale.getValue(), scale);
}

// Released and prepared again in the middle of a detection: the detection goes on with a fresh
// instance for the new preparation and still finds the key.
TEST_F(MelvoraPluginLearnKeyTest, PreparingAgainMidwayStillFindsTheKey)
{
    setState(KeyDetectionStates::detecting);
    playUntilResult(pianoCadence({3, true}, 2.0));
    plugin->releaseResources();
    plugin->prepareToPlay(48000.0, learnBlockSize);
    const auto material =
        keyMaterial::render(keyMaterial::cadence({3, true}, 12.0), keyMaterial::Instrument::organ, 48000.0, 2, 12.0);
    playUntilResult(material);
    ASSERT_EQ(model.keyDetectionState.getValue(), KeyDetectionStates::ready);
    EXPECT_EQ(model.keyDetectionResultRoot.getValue(), 3);
    EXPECT_EQ(model.keyDetectionResultScale.getValue(), plugin->getScaleList().indexOfName("major"));
}
} // namespace
