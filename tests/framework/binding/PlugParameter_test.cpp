/*
 * Tests a PlugParameter through its PlugHostParameter: where its value comes from, which writes it
 * ignores, how its listeners hear of changes on the message thread, and what a host sees as
 * normalised values, texts and gestures. Each test holds a Transpose parameter over -24..24 whose
 * source starts at 12, with a change log on the parameter and a host probe on the host side.
 */
#include "framework/binding/PlugHostParameter.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/ParameterProbes.h"

#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using tavrin::AbstractValue;
using tavrin::PlugHostParameter;
using tavrin::PlugParameter;
using tavrin::ScaleDescription;
using tavrin::SimpleValue;

constexpr float tolerance = 1e-5f;

ScaleDescription transposeScale()
{
    // Plain -24, 0 and 24 sit at 0, 0.5 and 1, so over this scale normalised = (plain + 24) / 48.
    return ScaleDescription({{-24.0f, 0.0f}, {0.0f, 0.5f}, {24.0f, 1.0f}}, "Transpose");
}

struct ChangeLog final : PlugParameter::Listener
{
    void plugParameterChanged(PlugParameter& parameter) override
    {
        values.push_back(parameter.getValue());
        // The thread is recorded so a test can check that the call came on the message thread.
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<float> values;
    std::vector<std::thread::id> threads;
};

class PlugParameterTest : public tavrin::test::MessageThreadFixture
{
protected:
    PlugParameterTest()
    {
        parameter->addListener(&log);
        hostParameter.addListener(&host);
    }

    ~PlugParameterTest() override
    {
        hostParameter.removeListener(&host);
        parameter->removeListener(&log);
    }

    PlugParameter::Ptr parameter =
        new PlugParameter("Transpose", 0.0f, transposeScale(), true, std::make_unique<SimpleValue<float>>(12.0f));
    PlugHostParameter hostParameter{*parameter};
    ChangeLog log;
    tavrin::test::HostProbe host;
};

TEST_F(PlugParameterTest, ValueComesFromTheSourceUntilOneIsSet)
{
    EXPECT_EQ(parameter->getValue(), 12.0f);

    // Setting 0 takes effect even though it equals the default, because it differs from the
    // current value, 12 from the source.
    parameter->setValue(0.0f); // the default, but not what the source shows
    EXPECT_EQ(parameter->getValue(), 0.0f);

    const PlugParameter::Ptr withoutSource = new PlugParameter("Gain", 3.0f, transposeScale(), false);
    EXPECT_EQ(withoutSource->getValue(), 3.0f);
}

TEST_F(PlugParameterTest, ChangesBelowTheThirdDecimalAndNonNumbersAreIgnored)
{
    parameter->setValue(1.0f);
    for (const float ignored :
         {1.0004f, 1.0009f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        parameter->setValue(ignored);
        EXPECT_EQ(parameter->getValue(), 1.0f) << ignored;
    }

    // 1.001 reaches the third decimal, so unlike 1.0004 and 1.0009 it is taken.
    parameter->setValue(1.001f);
    EXPECT_EQ(parameter->getValue(), 1.001f);
}

TEST_F(PlugParameterTest, ListenersHearOnceOnTheMessageThread)
{
    std::thread writer(
        [this]
        {
            for (const float v : {1.0f, 2.0f, 3.0f})
                parameter->setValue(v);
        });
    // All three writes end before the loop runs, so a single call carrying 3 shows that pending
    // notifications merge into one with the latest value.
    writer.join();

    ASSERT_TRUE(runUntil([&] { return !log.values.empty(); }));
    EXPECT_EQ(log.values, std::vector<float>{3.0f});
    // The fixture's message manager was created on this thread, so the call came through the
    // message loop and not from the writer.
    EXPECT_EQ(log.threads[0], std::this_thread::get_id());
}

TEST_F(PlugParameterTest, HostSeesTheScaledValue)
{
    parameter->setValue(6.0f);
    // 6 semitones give (6 + 24) / 48 = 0.625; the default 0 gives 0.5.
    EXPECT_NEAR(hostParameter.getValue(), 0.625f, tolerance);
    EXPECT_NEAR(hostParameter.getDefaultValue(), 0.5f, tolerance);

    std::thread hostThread([this] { hostParameter.setValue(0.25f); });
    hostThread.join();
    EXPECT_NEAR(parameter->getValue(), -12.0f, tolerance);
    EXPECT_TRUE(host.announced.empty()); // the host is not told back

    hostParameter.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(parameter->getValue(), -12.0f, tolerance);

    EXPECT_EQ(hostParameter.getName(100), "Transpose");
    // A length limit of 5 keeps the first five characters of the name.
    EXPECT_EQ(hostParameter.getName(5), "Trans");
    EXPECT_EQ(hostParameter.getLabel(), "");
    EXPECT_TRUE(hostParameter.isAutomatable());
}

// What a host sees through JUCE's parameter interface: texts in semitones, values in 0..1, and a
// text read back gives the value it was written from.
TEST_F(PlugParameterTest, HostTextsArePlainAndTheirValuesNormalised)
{
    juce::AudioProcessorParameter& host = hostParameter;
    const auto normalisedOf = [](float semitones) { return (semitones + 24.0f) / 48.0f; };

    // Texts are read as semitones and limited to -24..24. A trailing unit is skipped, the empty
    // text reads as 0 semitones, nan gives 0 and inf gives 1.
    const std::pair<const char*, float> texts[] = {
        {"-24", 0.0f}, {"0", 0.5f},    {"12.5", normalisedOf(12.5f)}, {"24", 1.0f},
        {"30", 1.0f},  {"-100", 0.0f}, {"7 st", normalisedOf(7.0f)},  {"", 0.5f},
        {"nan", 0.0f}, {"inf", 1.0f}};
    for (const auto& [text, normalised] : texts)
        EXPECT_NEAR(host.getValueForText(text), normalised, tolerance) << '"' << text << '"';

    for (const float normalised : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
    {
        EXPECT_NEAR(host.getText(normalised, 100).getFloatValue(), normalised * 48.0f - 24.0f, 1e-3f) << normalised;
        EXPECT_NEAR(host.getValueForText(host.getText(normalised, 100)), normalised, tolerance) << normalised;
    }

    parameter->setValue(-6.0f);
    EXPECT_EQ(host.getCurrentValueAsText(), juce::String(-6.0f));
    EXPECT_NEAR(host.getValueForText(host.getCurrentValueAsText()), host.getValue(), tolerance);
    // A length of 2 keeps only the first two characters of the text for -24, while 0 leaves it
    // whole.
    EXPECT_EQ(host.getText(0.0f, 2), "-2");
    EXPECT_EQ(host.getText(0.0f, 0), juce::String(-24.0f));
}

TEST_F(PlugParameterTest, GestureAnnouncesPlugInChangesAndIgnoresTheHost)
{
    {
        const PlugParameter::ScopedGesture gesture(*parameter);
        EXPECT_TRUE(parameter->isGestureActive());
        EXPECT_EQ(host.gestureBegins, 1);

        parameter->setValue(6.0f);
        // The host's write during the plug-in's own gesture is dropped, so the value stays 6 and
        // only the plug-in's change is announced.
        hostParameter.setValue(0.0f);

        EXPECT_EQ(parameter->getValue(), 6.0f);
        ASSERT_EQ(host.announced.size(), 1u);
        EXPECT_NEAR(host.announced[0], 0.625f, tolerance);
    }
    EXPECT_FALSE(parameter->isGestureActive());
    EXPECT_EQ(host.gestureEnds, 1);

    parameter->setValue(7.0f); // outside a gesture the host is not told
    EXPECT_EQ(host.announced.size(), 1u);
}

TEST_F(PlugParameterTest, ParameterThatIsNotAutomatableKeepsTheHostOutOfIt)
{
    const PlugParameter::Ptr local = new PlugParameter("Zoom", 0.0f, transposeScale(), false);
    PlugHostParameter localHost(*local);
    tavrin::test::HostProbe probe;
    localHost.addListener(&probe);

    {
        const PlugParameter::ScopedGesture gesture(*local);
        local->setValue(6.0f);
    }

    EXPECT_FALSE(localHost.isAutomatable());
    // A parameter built with false as its automatable flag sends neither the gesture nor the value
    // to the host listener.
    EXPECT_EQ(probe.gestureBegins + probe.gestureEnds, 0);
    EXPECT_TRUE(probe.announced.empty());
    localHost.removeListener(&probe);
}
} // namespace
