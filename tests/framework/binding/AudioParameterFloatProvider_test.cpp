/*
 * Checks the provider that joins an AudioParameterFloat to a binding. Host writes made on another
 * thread reach the binding later, on the message thread, as one HostParameter change carrying the
 * latest plain value. Binding changes go the other way: they are stored as plain values, flagged
 * for the audio side and announced to the host. A value the binding rejects takes the validation's
 * correction. A series from another provider becomes one host gesture. The fixture uses a -24..24
 * parameter, a watcher recording binding changes and a probe recording what the host is told.
 */
#include "framework/binding/AudioParameterFloatProvider.h"

#include "framework/binding/GenericProvider.h"
#include "framework/binding/MinMaxValidation.h"
#include "framework/binding/NormalisableRangeConverter.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/ParameterProbes.h"
#include "tests/framework/binding/RecordingProvider.h"

namespace
{
using tavrin::AudioParameterFloat;
using tavrin::MinMaxValidation;
using tavrin::NormalisableRangeConverter;
using tavrin::NullValueConverter;
using tavrin::StaticCastConverter;
using tavrin::DataBinding::AudioParameterFloatProvider;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// Float arithmetic over the -24..24 range: a few ulps of 24.
constexpr float providerPlainTolerance = 1e-5f;

class AudioParameterFloatProviderTest : public tavrin::test::MessageThreadFixture
{
protected:
    // The constructor delivers the provider's first report and takes the changed flag, then clears
    // the announcements, so every test starts with nothing pending and nothing announced.
    AudioParameterFloatProviderTest()
    {
        parameter.addListener(&host);
        binding.setValidation(new MinMaxValidation<float>(-24.0f, 24.0f, 1));
        binding.setDefaultValue(0.0f);
        provider = new AudioParameterFloatProvider<float>(parameter, new NullValueConverter<float>());
        binding.addProvider(provider, &owned, false);
        binding.addProvider(watcher, &owned, false);
        parameter.notifyListenersAsync();
        dispatchPending();
        takeChange();
        host.announced.clear();
    }

    ~AudioParameterFloatProviderTest() override { parameter.removeListener(&host); }

    // Takes the parameter's changed flag and throws the value away; returns whether a change was
    // pending.
    bool takeChange()
    {
        float ignored;
        return parameter.getPlainValueIfChanged(ignored);
    }

    // The host writes normalised values on a thread of its own.
    void hostSets(std::initializer_list<float> normalisedValues)
    {
        // Joined before returning, so every write has happened, from a thread that is not the
        // message thread, when the test goes on.
        std::thread hostThread(
            [&]
            {
                for (const auto v : normalisedValues)
                    parameter.setValue(v);
            });
        hostThread.join();
    }

    // Declared first, destroyed last: the parameter outlives its providers.
    AudioParameterFloat parameter{"Transpose", 0.0f, "st",
                                  new NormalisableRangeConverter<float>(juce::NormalisableRange<float>(-24.0f, 24.0f))};
    // Records each normalised value announced to the host and counts gesture begins and ends.
    tavrin::test::HostProbe host;
    juce::OwnedArray<ProviderBase> owned;
    Binding<float> binding{"Transpose"};
    // Kept so tests can compare it with a change's source and remove it from the binding.
    AudioParameterFloatProvider<float>* provider = nullptr;
    tavrin::test::RecordingProvider<float>* watcher = new tavrin::test::RecordingProvider<float>("watcher");
};

TEST_F(AudioParameterFloatProviderTest, NamedAfterTheParameter)
{
    struct Case
    {
        const char* parameterName;
        const char* providerName;
    };
    const Case cases[] = {
        {"PitchCorrect", "PitchCorrectParameter"},
        {"GainParameter", "GainParameter"},
        {"Gainparameter", "GainparameterParameter"}, // the comparison is case-sensitive
    };
    for (const auto& c : cases)
    {
        // Declared before its provider, so the parameter outlives it within each loop pass.
        AudioParameterFloat named(c.parameterName, 0.0f, "", new NullValueConverter<float>());
        const AudioParameterFloatProvider<float> namedProvider(named, new NullValueConverter<float>());
        EXPECT_EQ(namedProvider.getName(), c.providerName);
        EXPECT_EQ(namedProvider.getTypeName(), "AudioParameterFloat");
    }
}

TEST_F(AudioParameterFloatProviderTest, HostChangeReachesTheBindingOnTheMessageThread)
{
    hostSets({0.25f, 0.75f});
    // Still the default: nothing reaches the binding until the message loop runs.
    EXPECT_EQ(binding.getValue(), 0.0f);

    // Waits for the first update, then lets the loop go idle so that a second update would be
    // seen.
    ASSERT_TRUE(runUntil([&] { return !watcher->calls.empty(); }));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(watcher->calls.size(), 1u); // one update for the burst, with the latest value
    // Normalised 0.75 over -24..24 is -24 + 0.75 * 48 = 12 semitones.
    EXPECT_NEAR(watcher->calls[0].newValue, 12.0f, providerPlainTolerance);
    EXPECT_EQ(watcher->calls[0].sourceType, Source::HostParameter);
    EXPECT_EQ(watcher->calls[0].source, provider);
    // The test thread runs the message loop, so this shows the binding was set there and not on
    // the host's thread.
    EXPECT_EQ(watcher->calls[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(host.announced.empty()); // the provider is not told of its own change
}

TEST_F(AudioParameterFloatProviderTest, SamePlainValueReportedTwiceSetsTheBindingOnce)
{
    hostSets({0.75f});
    ASSERT_TRUE(runUntil([&] { return watcher->calls.size() == 1; }));

    // Reports the same plain value 12 again; the binding already holds it, so the watcher gets no
    // second call.
    parameter.notifyListenersAsync();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(watcher->calls.size(), 1u);
}

TEST_F(AudioParameterFloatProviderTest, BindingChangeIsWrittenToTheParameterAndAnnouncedToTheHost)
{
    // Plain 6 over -24..24 is (6 + 24) / 48 = 0.625 normalised, the value the host is told.
    binding.setValue(6.0f, Source::Component);

    EXPECT_NEAR(parameter.getPlainValue(), 6.0f, providerPlainTolerance);
    auto audioValue = 0.0f;
    // The changed flag is raised as well, so the audio side also sees the edit.
    EXPECT_TRUE(parameter.getPlainValueIfChanged(audioValue));
    EXPECT_NEAR(audioValue, 6.0f, providerPlainTolerance);
    ASSERT_EQ(host.announced.size(), 1u);
    EXPECT_NEAR(host.announced[0], 0.625f, providerPlainTolerance);

    // The parameter's update comes back to the provider, which finds the binding already there.
    ASSERT_TRUE(runUntilIdle());
    // Still one watcher call and one announcement: the echo neither sets the binding again nor
    // tells the host twice.
    EXPECT_EQ(binding.getValue(), 6.0f);
    EXPECT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(host.announced.size(), 1u);
}

TEST_F(AudioParameterFloatProviderTest, AnotherProvidersSeriesIsOneHostGesture)
{
    // The series is begun and ended once around three values, so the host gets one begin, one end
    // and three announcements.
    watcher->startValueChangeSeries();
    for (const float step : {1.0f, 2.0f, 3.0f})
        watcher->setValue(step, Source::Component);
    watcher->endValueChangeSeries();

    EXPECT_EQ(host.gestureBegins, 1);
    EXPECT_EQ(host.gestureEnds, 1);
    EXPECT_EQ(host.announced.size(), 3u);
}

TEST_F(AudioParameterFloatProviderTest, RejectedHostValueTakesTheCorrectionOrNothing)
{
    // -30..30 on the host's side, -24..24 in the binding.
    AudioParameterFloat wide("Wide", 0.0f, "",
                             new NormalisableRangeConverter<float>(juce::NormalisableRange<float>(-30.0f, 30.0f)));
    juce::OwnedArray<ProviderBase> wideProviders; // deleted before the parameter
    // A second provider on the same binding, whose parameter's range reaches past the binding's
    // limits.
    binding.addProvider(new AudioParameterFloatProvider<float>(wide, new NullValueConverter<float>()), &wideProviders,
                        false);

    // Normalised 1 is plain 30, above the binding's 24, so the binding takes the correction 24.
    std::thread([&] { wide.setValue(1.0f); }).join();
    ASSERT_TRUE(runUntil([&] { return binding.getValue() == 24.0f; }));
    EXPECT_EQ(wide.getPlainValue(), 30.0f); // the host keeps its value

    // With 0 as the third argument, the next rejected host value (normalised 0, plain -30) is not
    // applied and the binding keeps 24.
    binding.setValidation(new MinMaxValidation<float>(-24.0f, 24.0f, 0));
    std::thread([&] { wide.setValue(0.0f); }).join();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(binding.getValue(), 24.0f);
}

// A user edit and a host change in the same turn of the message loop: the parameter's one update
// carries the host's value, which must not be mistaken for a repeat and dropped.
TEST_F(AudioParameterFloatProviderTest, HostChangeRightAfterAUserEditIsNotLost)
{
    binding.setValue(3.0f, Source::Component);
    hostSets({0.5f}); // plain 0, where both were before the edit

    ASSERT_TRUE(runUntilIdle());
    // The binding ends with the host's 0 although the edit had just set 3.
    EXPECT_EQ(binding.getValue(), 0.0f);
    EXPECT_NEAR(parameter.getPlainValue(), 0.0f, providerPlainTolerance);
}

TEST_F(AudioParameterFloatProviderTest, FirstReportReachesTheBindingEvenWhenItIsZero)
{
    // No range conversion here, so the plain value is the normalised one, 0 by default; the
    // provider casts it to int.
    AudioParameterFloat gain("Gain", 0.0f, "", new NullValueConverter<float>());
    Binding<int> steps("Steps");
    // The binding starts at 5, so a first report of 0 is a real change that must be applied, not
    // taken for a repeat.
    steps.setValue(5, Source::Internal);
    juce::OwnedArray<ProviderBase> stepsProviders;
    steps.addProvider(new AudioParameterFloatProvider<int>(gain, new StaticCastConverter<float, int>()),
                      &stepsProviders, false);

    gain.notifyListenersAsync();
    ASSERT_TRUE(runUntil([&] { return steps.getValue() == 0; }));

    // Cast to int, 0.9 is 0, the value the binding already holds.
    std::thread([&] { gain.setValue(0.9f); }).join();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(steps.getValue(), 0); // 0.9 truncates to 0
}

TEST_F(AudioParameterFloatProviderTest, DeletedProviderNoLongerListens)
{
    // Removing the provider must also remove it as the parameter's listener before the host
    // writes.
    binding.removeProvider(provider);
    hostSets({0.9f});

    // Under AddressSanitizer a listener left registered would be caught here.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(binding.getValue(), 0.0f);
}
} // namespace
