// The module driven from several host threads at once, the way a DAW drives it while it exports and
// saves a project: blocks on an audio thread; the component switched off and on again (setActive)
// between blocks from another real-time thread; the state saved from a third thread while audio
// runs; state restored and parameters automated on the host's message thread. Every thread runs a
// bounded number of rounds. Under the sanitizers this finds any of them touching memory another one
// has freed or is changing.

#include "tests/built-plugin/HostedMelvora.h"
#include "tools/host/MessageLoop.h"

#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
// JUCE 7.0.5's VST3 wrapper keeps "a state is being restored" in a plain bool, written on the
// message thread and read when the processor notifies from the audio thread (as the map points do
// while MIDI holds notes). That race is JUCE's own. It is named by the readers and by the writer (a
// ScopedValueSetter, which the project never uses): when the reader's stack is too old to restore,
// only the writer's names the race.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:juce::JuceVST3EditController::audioProcessorParameterChangeGestureBegin\n"
           "race:juce::JuceVST3EditController::audioProcessorParameterChangeGestureEnd\n"
           "race:juce::JuceVST3EditController::paramChanged\n"
           "race:juce::ScopedValueSetter<bool>::ScopedValueSetter\n"
           "race:juce::ScopedValueSetter<bool>::~ScopedValueSetter\n";
}
#endif

namespace melvora::test
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 1024;
constexpr int audioRounds = 240;
constexpr int activationRounds = 24;
constexpr int stateSaveRounds = 60;
constexpr int messageThreadRounds = 30;

bool allFinite(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer(c);
        if (!std::all_of(samples, samples + buffer.getNumSamples(), [](float x) { return std::isfinite(x); }))
            return false;
    }
    return true;
}

using HostedMelvoraThreads = HostedMelvora;

TEST_F(HostedMelvoraThreads, AudioActivationStateAndParameterThreadsTogether)
{
    prepareWithLatency(sampleRate, blockSize);
    setParameter("PitchCorrect", 1.0f);
    const auto savedBefore = stateOf(*plugin);

    auto* component = vst3ComponentOf(*plugin);
    ASSERT_NE(component, nullptr);

    const auto signal = stereoTestSignal(sampleRate, 1.0);
    // A host never runs a block while it switches the component: the two real-time threads take
    // turns, as a DAW's process threads do.
    std::mutex processTurn;
    std::atomic<int> audioDone{0}, activationsDone{0}, statesSaved{0}, emptyStates{0}, nonFiniteBlocks{0};
    std::atomic<bool> activationFailed{false};

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> block(2, blockSize);
            juce::MidiBuffer midi;
            for (int round = 0; round < audioRounds; ++round)
            {
                const int start = (round * blockSize) % (signal.getNumSamples() - blockSize);
                for (int c = 0; c < 2; ++c)
                    block.copyFrom(c, 0, signal, c, start, blockSize);
                {
                    const std::scoped_lock turn(processTurn);
                    plugin->processBlock(block, midi);
                }
                if (!allFinite(block))
                    ++nonFiniteBlocks;
                ++audioDone;
            }
        });

    std::thread activation(
        [&]
        {
            for (int round = 0; round < activationRounds && audioDone.load() < audioRounds; ++round)
            {
                {
                    const std::scoped_lock turn(processTurn);
                    if (component->setActive(0) != Steinberg::kResultOk ||
                        component->setActive(1) != Steinberg::kResultOk)
                        activationFailed = true;
                }
                ++activationsDone;
                // Some audio between two switches, without waiting on a clock.
                const int resumeAt = audioDone.load() + 4;
                while (audioDone.load() < std::min(resumeAt, audioRounds))
                    std::this_thread::yield();
            }
        });

    std::thread saver(
        [&]
        {
            for (int round = 0; round < stateSaveRounds; ++round)
            {
                if (stateOf(*plugin).getSize() == 0)
                    ++emptyStates;
                ++statesSaved;
            }
        });

    // The message thread: restores and automation, and the dispatching that both need.
    for (int round = 0; round < messageThreadRounds; ++round)
    {
        plugin->setStateInformation(savedBefore.getData(), static_cast<int>(savedBefore.getSize()));
        setParameter("Transpose", (round % 5) / 4.0f);
        setParameter("MapPoint" + juce::String(round % 12), (round % 11) / 11.0f);
        melvora::host::runMessageLoop(1);
    }

    // The host's side of a state save waits for its message thread: keep it running until the other
    // threads are through.
    std::atomic<bool> workersDone{false};
    std::thread joiner(
        [&]
        {
            audio.join();
            activation.join();
            saver.join();
            workersDone = true;
        });
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 120000;
    while (!workersDone.load() && juce::Time::getMillisecondCounter() < giveUpAt)
        melvora::host::runMessageLoop(5);
    EXPECT_TRUE(workersDone.load()) << "a host thread did not finish its rounds";
    if (!workersDone.load())
        std::abort(); // stuck threads would only hang the run
    joiner.join();

    EXPECT_EQ(audioDone.load(), audioRounds);
    EXPECT_GT(activationsDone.load(), 0);
    EXPECT_FALSE(activationFailed.load());
    EXPECT_EQ(statesSaved.load(), stateSaveRounds);
    EXPECT_EQ(emptyStates.load(), 0);
    EXPECT_EQ(nonFiniteBlocks.load(), 0);

    // Still whole afterwards: a restored state reads back unchanged, and a second of audio comes out.
    setParameter("Transpose", 0.5f);
    plugin->setStateInformation(savedBefore.getData(), static_cast<int>(savedBefore.getSize()));
    // The restored values reach the host's side through the message thread.
    const auto restoredBy = juce::Time::getMillisecondCounter() + 10000;
    while (stateOf(*plugin) != savedBefore && juce::Time::getMillisecondCounter() < restoredBy)
        melvora::host::runMessageLoop(10);
    EXPECT_EQ(stateOf(*plugin), savedBefore);
    const auto output = process(signal, blockSize);
    EXPECT_GT(output.getRMSLevel(0, 0, output.getNumSamples()), 0.01f);
}
} // namespace
} // namespace melvora::test
