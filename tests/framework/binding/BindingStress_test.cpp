// Host, audio and message threads against one binding and one host parameter, as in a running
// plug-in, each for a fixed number of rounds. Built and run under ThreadSanitizer by
// scripts/run-tests.sh.

#include "framework/binding/AudioParameterFloatProvider.h"
#include "framework/binding/GenericProvider.h"
#include "framework/binding/MinMaxValidation.h"
#include "framework/binding/NormalisableRangeConverter.h"
#include "framework/binding/ScopedAudioThreadValue.h"
#include "tests/framework/binding/MessageThreadFixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
using tavrin::AudioParameterFloat;
using tavrin::ScopedAudioThreadValue;
using tavrin::DataBinding::AudioParameterFloatProvider;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::GenericProvider;
using tavrin::DataBinding::Provider;
using tavrin::DataBinding::ProviderBase;
using tavrin::DataBinding::ValueChangedEvent;
using Source = tavrin::DataBinding::ValueChangeSourceType;
using namespace std::chrono_literals;

// Rounds of the host, audio and restoring threads. Each keeps going until every thread has done its
// rounds and seen the others' changes, so that all of them run together to the end.
constexpr int rounds = 5000;
constexpr int restores = 1000; // each waits for the message thread
constexpr int drags = 50;
// The host and audio threads stay within this many rounds of the message thread's passes, so that
// their rounds interleave with its dispatching and the audio thread's hand-backs stay few.
constexpr int maxLead = 16;
// Generous for ThreadSanitizer on a loaded machine; only a failing run waits this long.
constexpr auto stressTimeout = 120s;

// Every thread reports how often it got through its loop.
using Progress = std::future<int>;

bool inRange(float plain)
{
    return std::isfinite(plain) && plain >= -24.0f && plain <= 24.0f;
}

// Stands in for a slider: feeds user edits in drags.
struct SliderStandIn final : Provider<float>
{
    SliderStandIn() : Provider<float>("slider", "Slider") {}
    bool isDifferent(const float& v) override { return v != shown; }
    void valueChanged(const ValueChangedEvent<float>& event) override { shown = *event.newValue; }
    float shown = 0.0f;
};

struct MessageThreadCheck
{
    std::thread::id messageThread = std::this_thread::get_id();
    std::atomic<int> offThreadCalls{0};
    int calls[3] = {}; // by source type: program code (restores, hand-backs), the slider, the host

    void changed(const ValueChangedEvent<float>& event)
    {
        if (std::this_thread::get_id() != messageThread || !inRange(*event.newValue))
            ++offThreadCalls;
        ++calls[event.sourceType];
    }
};

using BindingStress = tavrin::test::MessageThreadFixture;

TEST_F(BindingStress, HostAudioAndMessageThreadsShareOneBindingAndOneParameter)
{
    AudioParameterFloat parameter(
        "Transpose", 0.0f, "st",
        new tavrin::NormalisableRangeConverter<float>(juce::NormalisableRange<float>(-24.0f, 24.0f)));
    MessageThreadCheck check;
    juce::OwnedArray<ProviderBase> providers; // deleted before the parameter
    Binding<float> binding("Transpose");
    binding.setValidation(new tavrin::MinMaxValidation<float>(-24.0f, 24.0f, 1));
    binding.setDefaultValue(0.0f);
    auto* slider = new SliderStandIn();
    binding.addProvider(new AudioParameterFloatProvider<float>(parameter, new tavrin::NullValueConverter<float>()),
                        &providers, false);
    binding.addProvider(
        new GenericProvider<float>("MelvoraPlugin::transposeChanged", &check, &MessageThreadCheck::changed), &providers,
        false);
    binding.addProvider(slider, &providers, true);
    parameter.notifyListenersAsync();

    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0}, hostRounds{0}, audioBlocks{0}, restorerSets{0}, passes{0};
    std::atomic<int> audioSawChanges{0};

    // Waits while `round` is too far ahead of the message thread; false once the run is over.
    const auto keepPace = [&](int round)
    {
        while (round > passes.load() + maxLead)
        {
            if (stop.load())
                return false;
            std::this_thread::yield();
        }
        return !stop.load();
    };

    // The host automates the parameter, now and then with values no host should send.
    Progress host = startWorker(
        [&]
        {
            std::minstd_rand random(1);
            std::uniform_real_distribution<float> normalised(-0.25f, 1.25f);
            int round = 0;
            for (; keepPace(round); hostRounds.store(++round))
            {
                const auto v = round % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : normalised(random);
                parameter.setValue(v);
                if (!(parameter.getValue() >= 0.0f && parameter.getValue() <= 1.0f))
                    ++badReads;
            }
            return round;
        });

    // The audio thread polls the parameter and works on a scoped copy of the binding each block.
    Progress audio = startWorker(
        [&]
        {
            std::minstd_rand random(2);
            std::uniform_real_distribution<float> plain(-30.0f, 30.0f);
            int block = 0;
            for (; keepPace(block); audioBlocks.store(++block))
            {
                auto polled = 0.0f;
                if (parameter.getPlainValueIfChanged(polled))
                {
                    ++audioSawChanges;
                    if (!inRange(polled))
                        ++badReads;
                }

                ScopedAudioThreadValue<float> copy(binding);
                if (!inRange(copy.get()))
                    ++badReads;
                if (block % 4 == 0)
                    copy.set(plain(random));
            }
            return block;
        });

    // Another host thread restores state: a blocking set that waits for the message thread.
    Progress restorer = startWorker(
        [&]
        {
            std::minstd_rand random(3);
            std::uniform_real_distribution<float> plain(-30.0f, 30.0f);
            int sets = 0;
            for (; !stop.load(); restorerSets.store(++sets))
            {
                const auto wanted = plain(random);
                const auto result = binding.setValue(wanted, Source::Internal);
                if (result.valid != (wanted >= -24.0f && wanted <= 24.0f))
                    ++badReads;
            }
            return sets;
        });

    // The message thread dispatches and lets the user drag the slider every tenth pass, until every
    // thread has done its rounds and each kind of change has reached the binding.
    std::minstd_rand random(4);
    std::uniform_real_distribution<float> plain(-24.0f, 24.0f);
    int dragsDone = 0;
    const auto done = [&]
    {
        return hostRounds.load() >= rounds && audioBlocks.load() >= rounds && restorerSets.load() >= restores &&
               dragsDone >= drags && audioSawChanges.load() > 0 && check.calls[Source::Internal] > 0 &&
               check.calls[Source::Component] > 0 && check.calls[Source::HostParameter] > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + stressTimeout;
    bool finished = false;
    while (!(finished = done()) && std::chrono::steady_clock::now() < deadline)
    {
        dispatchPending();
        if (passes.load() % 10 == 0)
        {
            slider->startValueChangeSeries();
            slider->setValue(plain(random), Source::Component);
            slider->endValueChangeSeries();
            ++dragsDone;
        }
        ++passes;
        std::this_thread::yield();
    }

    stop = true;
    EXPECT_TRUE(finished) << "after " << stressTimeout.count() << " s: host " << hostRounds.load() << ", audio "
                          << audioBlocks.load() << ", restorer " << restorerSets.load() << ", drags " << dragsDone
                          << ", audio saw " << audioSawChanges.load() << " changes, binding calls "
                          << check.calls[Source::Internal] << "/" << check.calls[Source::Component] << "/"
                          << check.calls[Source::HostParameter];
    ASSERT_TRUE(runUntil(
        [&]
        {
            return host.wait_for(0s) == std::future_status::ready && audio.wait_for(0s) == std::future_status::ready &&
                   restorer.wait_for(0s) == std::future_status::ready;
        }));
    dispatchPending();

    EXPECT_GE(host.get(), rounds);
    EXPECT_GE(audio.get(), rounds);
    EXPECT_GE(restorer.get(), restores);
    EXPECT_EQ(check.offThreadCalls.load(), 0);
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_TRUE(inRange(binding.getValue()));
    EXPECT_TRUE(parameter.getValue() >= 0.0f && parameter.getValue() <= 1.0f);
}
} // namespace
