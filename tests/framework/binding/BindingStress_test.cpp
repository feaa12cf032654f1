// Host, audio and message threads against one binding and one host parameter, as in a running
// plug-in, for a few seconds. Built and run under ThreadSanitizer by scripts/run-tests.sh.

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

// Long enough for many thousands of interleavings, short enough for every CI run.
constexpr auto stressDuration = 3s;

// Every thread keeps going until told, then reports how often it got through its loop.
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
    int calls = 0;

    void changed(const ValueChangedEvent<float>& event)
    {
        if (std::this_thread::get_id() != messageThread || !inRange(*event.newValue))
            ++offThreadCalls;
        ++calls;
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
    std::atomic<int> badReads{0};

    // The host automates the parameter, now and then with values no host should send.
    Progress host = startWorker(
        [&]
        {
            std::minstd_rand random(1);
            std::uniform_real_distribution<float> normalised(-0.25f, 1.25f);
            int rounds = 0;
            for (; !stop; ++rounds)
            {
                const auto v = rounds % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : normalised(random);
                parameter.setValue(v);
                if (!(parameter.getValue() >= 0.0f && parameter.getValue() <= 1.0f))
                    ++badReads;
                std::this_thread::sleep_for(50us);
            }
            return rounds;
        });

    // The audio thread polls the parameter and works on a scoped copy of the binding each block.
    Progress audio = startWorker(
        [&]
        {
            std::minstd_rand random(2);
            std::uniform_real_distribution<float> plain(-30.0f, 30.0f);
            int blocks = 0;
            for (; !stop; ++blocks)
            {
                auto polled = 0.0f;
                if (parameter.getPlainValueIfChanged(polled) && !inRange(polled))
                    ++badReads;

                ScopedAudioThreadValue<float> copy(binding);
                if (!inRange(copy.get()))
                    ++badReads;
                if (blocks % 4 == 0)
                    copy.set(plain(random));

                std::this_thread::sleep_for(1ms);
            }
            return blocks;
        });

    // Another host thread restores state: a blocking set that waits for the message thread.
    Progress restorer = startWorker(
        [&]
        {
            std::minstd_rand random(3);
            std::uniform_real_distribution<float> plain(-30.0f, 30.0f);
            int sets = 0;
            for (; !stop; ++sets)
            {
                const auto wanted = plain(random);
                const auto result = binding.setValue(wanted, Source::Internal);
                if (result.valid != (wanted >= -24.0f && wanted <= 24.0f))
                    ++badReads;
            }
            return sets;
        });

    // The message thread dispatches and lets the user drag the slider now and then.
    std::minstd_rand random(4);
    std::uniform_real_distribution<float> plain(-24.0f, 24.0f);
    const auto end = std::chrono::steady_clock::now() + stressDuration;
    int passes = 0;
    runUntil(
        [&]
        {
            if (++passes % 10 == 0)
            {
                slider->startValueChangeSeries();
                slider->setValue(plain(random), Source::Component);
                slider->endValueChangeSeries();
            }
            return std::chrono::steady_clock::now() >= end;
        },
        stressDuration + 1s);

    stop = true;
    ASSERT_TRUE(runUntil(
        [&]
        {
            return host.wait_for(0s) == std::future_status::ready && audio.wait_for(0s) == std::future_status::ready &&
                   restorer.wait_for(0s) == std::future_status::ready;
        }));
    dispatchPending();

    EXPECT_GT(host.get(), 100);
    EXPECT_GT(audio.get(), 100);
    EXPECT_GT(restorer.get(), 100);
    EXPECT_GT(check.calls, 100);
    EXPECT_EQ(check.offThreadCalls.load(), 0);
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_TRUE(inRange(binding.getValue()));
    EXPECT_TRUE(parameter.getValue() >= 0.0f && parameter.getValue() <= 1.0f);
}
} // namespace
