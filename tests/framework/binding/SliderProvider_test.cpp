/*
 * Tests SliderProvider, which connects a juce::Slider to a Binding<float>. When the binding
 * changes, the slider is moved without its listeners being told. When the user moves the slider,
 * the binding gets a Component change, and a drag is wrapped as one change series for the other
 * providers. The fixture attaches a recording watcher and then the slider provider to one binding.
 * One test adds an AudioParameterFloatProvider and checks that the same drag reaches the host as
 * one gesture. Other tests check that a repeat of the held value is ignored, and that a corrected
 * value leaves the slider where the user put it.
 */
#include "framework/binding/SliderProvider.h"

#include "framework/binding/AudioParameterFloatProvider.h"
#include "framework/binding/MinMaxValidation.h"
#include "framework/binding/NormalisableRangeConverter.h"
#include "tests/framework/binding/ParameterProbes.h"
#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

namespace
{
using tavrin::AudioParameterFloat;
using tavrin::MinMaxValidation;
using tavrin::NormalisableRangeConverter;
using tavrin::NullValueConverter;
using tavrin::DataBinding::AudioParameterFloatProvider;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::Provider;
using tavrin::DataBinding::ProviderBase;
using tavrin::DataBinding::SliderProvider;
using Source = tavrin::DataBinding::ValueChangeSourceType;

struct ValueChangeCounter final : juce::Slider::Listener
{
    // Counts slider notifications, showing whether updates that come from the binding reach slider
    // listeners.
    void sliderValueChanged(juce::Slider*) override { ++changes; }
    int changes = 0;
};

class SliderProviderTest : public tavrin::test::WidgetFixture
{
protected:
    SliderProviderTest()
    {
        // A 0..2 range lets the slider reach 1.5, beyond the 0..1 validation used later.
        slider.setRange(0.0, 2.0);
        binding.addProvider(watcher, &owned, false);
        provider = new SliderProvider<float>(slider);
        binding.addProvider(provider, &owned, true);
    }

    juce::Slider slider{"SensitivitySlider"};
    juce::OwnedArray<ProviderBase> owned;
    Binding<float> binding{"Sensitivity"};
    tavrin::test::RecordingProvider<float>* watcher = new tavrin::test::RecordingProvider<float>("watcher");
    SliderProvider<float>* provider = nullptr;
};

TEST_F(SliderProviderTest, ShowsTheBindingWithoutNotifying)
{
    // The provider takes its name from the slider and reports its type as "Slider".
    EXPECT_EQ(provider->getName(), "SensitivitySlider");
    EXPECT_EQ(provider->getTypeName(), "Slider");
    ValueChangeCounter counter;
    slider.addListener(&counter);

    binding.setValue(0.75f, Source::Internal);

    EXPECT_EQ(slider.getValue(), 0.75);
    // The slider moved to 0.75, yet its listeners heard nothing.
    EXPECT_EQ(counter.changes, 0);
    slider.removeListener(&counter);
}

TEST_F(SliderProviderTest, DragIsOneSeriesForEveryOtherProviderAndOneHostGesture)
{
    // Same 0..2 range as the slider, so positions pass through unchanged.
    AudioParameterFloat parameter{"Sensitivity", 0.0f, "",
                                  new NormalisableRangeConverter<float>(juce::NormalisableRange<float>(0.0f, 2.0f))};
    tavrin::test::HostProbe host;
    parameter.addListener(&host);
    auto* parameterProvider = new AudioParameterFloatProvider<float>(parameter, new NullValueConverter<float>());
    binding.addProvider(parameterProvider, &owned, false);

    {
        // Brackets the three moves as one drag: one series start and end for the watcher, and one
        // begin and end gesture for the host.
        const juce::Slider::ScopedDragNotification drag(slider);
        for (const double position : {0.5, 1.0, 1.5})
            slider.setValue(position, juce::sendNotificationSync);
    }

    EXPECT_EQ(watcher->seriesStarts, std::vector<Provider<float>*>{provider});
    EXPECT_EQ(watcher->seriesEnds, std::vector<Provider<float>*>{provider});
    ASSERT_EQ(watcher->calls.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Values 0.5, 1.0 and 1.5 in order, each with the Component source.
        EXPECT_EQ(watcher->calls[i].newValue, 0.5f * static_cast<float>(i + 1));
        EXPECT_EQ(watcher->calls[i].sourceType, Source::Component);
    }
    EXPECT_EQ(host.gestureBegins, 1);
    EXPECT_EQ(host.gestureEnds, 1);
    EXPECT_EQ(host.announced.size(), 3u);

    // Deleted now because the local parameter is destroyed at the end of this test, while the
    // fixture's owned array lives longer.
    owned.removeObject(parameterProvider, true); // before the parameter goes
    parameter.removeListener(&host);
}

TEST_F(SliderProviderTest, MovingToTheHeldValueNotifiesNobody)
{
    binding.setValue(1.0f, Source::Internal);
    watcher->calls.clear();

    // The slider already shows 1.0, so this sends no notification.
    slider.setValue(1.0, juce::sendNotificationSync); // unchanged: the slider stays silent
    provider->setValue(1.0f, Source::Component);      // and the binding ignores a repeat

    EXPECT_TRUE(watcher->calls.empty());
}

TEST_F(SliderProviderTest, CorrectedValueLeavesTheSliderWhereTheUserPutIt)
{
    // Caps the binding at 1.0.
    binding.setValidation(new MinMaxValidation<float>(0.0f, 1.0f, 1));

    slider.setValue(1.5, juce::sendNotificationSync);

    // The binding stores the corrected 1.0, but the slider is not moved back to it.
    EXPECT_EQ(binding.getValue(), 1.0f);
    EXPECT_EQ(slider.getValue(), 1.5);

    // A later binding change still moves the slider.
    binding.setValue(0.25f, Source::Internal);
    EXPECT_EQ(slider.getValue(), 0.25);
}
} // namespace
