/*
 * Checks AudioParameterFloat, which stores a normalised value in 0..1 and turns it into a plain
 * value through its converter. Each stored change raises a flag that the audio side takes once,
 * either as a normalised or as a plain value. Listeners hear of a burst of changes once, later, on
 * the message thread, last added first. The parameter can drop the next nine setValue calls and
 * reports whether a stored value is still awaited by its listeners. Texts go through the
 * converter, and every change reaches a polling reader exactly once however the threads
 * interleave.
 */
#include "framework/binding/AudioParameterFloat.h"

#include "framework/binding/NormalisableRangeConverter.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/ParameterProbes.h"

#include <climits>
#include <limits>
#include <thread>

namespace
{
using tavrin::AudioParameterFloat;
using tavrin::NormalisableRangeConverter;
using tavrin::NullValueConverter;

// Float arithmetic over the -24..24 range: a few ulps of 24.
constexpr float plainTolerance = 1e-5f;

// Over -24..24 a plain value p is normalised as (p + 24) / 48, so the default 0 is 0.5 and 12 is
// 0.75.
std::unique_ptr<AudioParameterFloat> transposeParameter(float defaultPlain = 0.0f)
{
    return std::make_unique<AudioParameterFloat>(
        "Transpose", defaultPlain, "st",
        new NormalisableRangeConverter<float>(juce::NormalisableRange<float>(-24.0f, 24.0f)));
}

class AudioParameterFloatTest : public tavrin::test::MessageThreadFixture
{
protected:
    AudioParameterFloatTest() { parameter->addListener(&listener); }

    // Takes the changed flag (a new parameter raises it), so that what follows starts without a change.
    void consumeChange()
    {
        float ignored;
        parameter->getNormalisedValueIfChanged(ignored);
    }

    std::unique_ptr<AudioParameterFloat> parameter = transposeParameter();
    tavrin::test::ParameterListenerProbe listener;
};

TEST_F(AudioParameterFloatTest, NewParameterReportsItsDefaultOnceAndIsContinuous)
{
    auto value = -1.0f;
    EXPECT_TRUE(parameter->getNormalisedValueIfChanged(value));
    // The default, plain 0, is 0.5 of the range.
    EXPECT_EQ(value, 0.5f);
    value = -1.0f;
    EXPECT_FALSE(parameter->getNormalisedValueIfChanged(value));
    EXPECT_FALSE(parameter->getPlainValueIfChanged(value));
    EXPECT_EQ(value, -1.0f); // untouched without a change

    // INT_MAX steps marks the parameter as continuous.
    EXPECT_EQ(parameter->getNumSteps(), INT_MAX);
    EXPECT_TRUE(parameter->isAutomatable());
    EXPECT_EQ(parameter->getName(3), "Transpose"); // the length limit is ignored
    EXPECT_EQ(parameter->getLabel(), "st");
}

TEST_F(AudioParameterFloatTest, DefaultOutsideTheRangeIsClampedToTheUnitInterval)
{
    // Plain 30 and -30 lie outside -24..24 and clamp to 1 and 0; plain 12 maps to 0.75.
    EXPECT_EQ(transposeParameter(30.0f)->getDefaultValue(), 1.0f);
    EXPECT_EQ(transposeParameter(-30.0f)->getDefaultValue(), 0.0f);
    EXPECT_NEAR(transposeParameter(12.0f)->getDefaultValue(), 0.75f, plainTolerance);
}

TEST_F(AudioParameterFloatTest, SetValueClampsIgnoresNonFiniteValuesAndSkipsRepeats)
{
    // Clears the new parameter's flag, so the first case's change is the only one counted.
    consumeChange();
    struct Case
    {
        float given;
        bool changes;
        float stored;
    };
    // Clamped values count only if they differ from the stored one: 2 becomes 1 and changes, then
    // 1.5 also becomes 1 and does not. Non-finite values are dropped and leave 1 stored.
    const Case cases[] = {
        {0.25f, true, 0.25f},
        {0.25f, false, 0.25f}, // already stored: no flag, no update
        {-0.5f, true, 0.0f},
        {2.0f, true, 1.0f},
        {1.5f, false, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), false, 1.0f},
        {-std::numeric_limits<float>::infinity(), false, 1.0f},
        {std::numeric_limits<float>::infinity(), false, 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        listener.calls.clear();
        parameter->setValue(c.given);
        EXPECT_EQ(parameter->getValue(), c.stored);

        auto taken = -1.0f;
        EXPECT_EQ(parameter->getNormalisedValueIfChanged(taken), c.changes);
        // Lets any notification arrive before the listener's calls are counted: one per change,
        // none otherwise.
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(listener.calls.size(), c.changes ? 1u : 0u);
    }
}

TEST_F(AudioParameterFloatTest, IgnoringDropsTheNextNineValuesAndAppliesTheTenth)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        consumeChange();
        // After this call the next nine values, 0.1 to 0.9, are dropped without a flag or a
        // notification; round two shows the count restarts with each call.
        parameter->ignoreNextValueChanges();
        const auto before = parameter->getValue();

        for (int call = 1; call <= 9; ++call)
            parameter->setValue(0.1f * static_cast<float>(call));

        auto taken = -1.0f;
        EXPECT_EQ(parameter->getValue(), before);
        EXPECT_FALSE(parameter->getNormalisedValueIfChanged(taken));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_TRUE(listener.calls.empty());

        // The tenth value is applied; it differs from every dropped one, so seeing it proves it is
        // not a leftover.
        parameter->setValue(round == 0 ? 0.95f : 0.05f);
        EXPECT_TRUE(parameter->getNormalisedValueIfChanged(taken));
        EXPECT_EQ(taken, round == 0 ? 0.95f : 0.05f);

        // An eleventh value is applied normally and notified, so the listener is cleared before
        // the next round.
        parameter->setValue(0.5f); // the count is over: applied
        EXPECT_EQ(parameter->getValue(), 0.5f);
        ASSERT_TRUE(runUntil([&] { return !listener.calls.empty(); }));
        listener.calls.clear();
    }
}

TEST_F(AudioParameterFloatTest, BurstOfChangesReachesTheListenersOnceWithTheLatestValue)
{
    tavrin::test::ParameterListenerProbe second;
    parameter->addListener(&second);
    parameter->addListener(&second);                                              // no duplicates
    parameter->addListener(static_cast<AudioParameterFloat::Listener*>(nullptr)); // ignored

    // Both writes happen on another thread before the message loop runs, so the listeners can only
    // see the second.
    std::thread host(
        [&]
        {
            parameter->setValue(0.25f);
            parameter->setValue(0.75f);
        });
    host.join();
    EXPECT_TRUE(listener.calls.empty()); // not before the message thread runs

    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].normalised, 0.75f);
    // Normalised 0.75 over -24..24 is plain 12.
    EXPECT_NEAR(listener.calls[0].plain, 12.0f, plainTolerance);
    EXPECT_EQ(second.calls.size(), 1u);

    // Only the probe added here is removed; the fixture's listener stays for the rest of the test.
    parameter->removeListener(&second);
}

// A saver uses it to choose between the parameter and what its listeners hold.
TEST_F(AudioParameterFloatTest, AValueIsAwaitedFromTheSetUntilTheListenersHaveHeardOfIt)
{
    // Drains any notification already pending, so the check starts from nothing awaited.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_FALSE(parameter->isAwaitingListeners());

    std::thread host([&] { parameter->setValue(0.25f); });
    host.join();
    // Awaited from the host's write until delivery, although nothing has run on the message thread
    // yet.
    EXPECT_TRUE(parameter->isAwaitingListeners());

    // Still awaited while the listeners are being told: what they hold may not have changed yet.
    struct AwaitedProbe final : AudioParameterFloat::Listener
    {
        // Records the state while the callback runs.
        void parameterValueChanged(AudioParameterFloat* changed, float, float) override
        {
            awaited = changed->isAwaitingListeners();
        }

        bool awaited = false;
    } probe;
    parameter->addListener(&probe);
    ASSERT_TRUE(runUntilIdle());
    parameter->removeListener(&probe);
    ASSERT_EQ(listener.calls.size(), 1u);
    // Awaited during the callback, cleared only once every listener has been told.
    EXPECT_TRUE(probe.awaited);
    EXPECT_FALSE(parameter->isAwaitingListeners());

    // Nothing awaits a repeat, a dropped value or a non-finite one.
    parameter->setValue(0.25f);
    // 0.25 repeats the stored value, NaN is dropped, and 0.5 is the first of the nine ignored
    // values, so none raises the awaited state.
    parameter->setValue(std::numeric_limits<float>::quiet_NaN());
    parameter->ignoreNextValueChanges();
    parameter->setValue(0.5f);
    EXPECT_FALSE(parameter->isAwaitingListeners());
}

TEST_F(AudioParameterFloatTest, ListenersAreCalledLastAddedFirst)
{
    std::vector<int> order;
    struct Ordered final : AudioParameterFloat::Listener
    {
        Ordered(std::vector<int>& log, int label) : calls(log), id(label) {}
        void parameterValueChanged(AudioParameterFloat*, float, float) override { calls.push_back(id); }
        std::vector<int>& calls;
        int id;
    } first(order, 1), second(order, 2);
    parameter->addListener(&first);
    parameter->addListener(&second);

    // Notifies even without a new value, so each listener is called once and the order can be
    // read.
    parameter->notifyListenersAsync();
    ASSERT_TRUE(runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{2, 1}));

    parameter->removeListener(&first);
    parameter->removeListener(&second);
}

TEST_F(AudioParameterFloatTest, TextsGoThroughTheConverterAndGiveTheHostValuesInsideZeroToOne)
{
    // Normalised 0.75 is plain 12 both ways.
    EXPECT_EQ(parameter->getText(0.75f, 2), juce::String(12.0f));
    EXPECT_NEAR(parameter->getValueForText("12"), 0.75f, plainTolerance);

    // A host reads getValueForText as a normalised value, whatever the converter does.
    const AudioParameterFloat unbounded("Gain", 0.0f, "", new NullValueConverter<float>());
    // Without a range the text value 2.5 and -3 clamp to 1 and 0, but getText shows the unclamped
    // -3.
    EXPECT_EQ(unbounded.getValueForText("2.5"), 1.0f);
    EXPECT_EQ(unbounded.getValueForText("-3"), 0.0f);
    EXPECT_EQ(unbounded.getText(-3.0f, 10), juce::String(-3.0f));

    // The default, 0 semitones, is 0.5 of the -24..24 range.
    for (const auto* notANumber : {"nan", "-nan", "NaN dB"})
        EXPECT_EQ(parameter->getValueForText(notANumber), 0.5f) << notANumber;
    // Infinities clamp to the ends of the unit interval.
    EXPECT_EQ(parameter->getValueForText("inf"), 1.0f);
    EXPECT_EQ(parameter->getValueForText("-inf"), 0.0f);
}

TEST_F(AudioParameterFloatTest, SetPlainValueNotifyingHostAnnouncesEvenADroppedValue)
{
    tavrin::test::HostProbe host;
    parameter->addListener(&host);
    consumeChange();

    // Plain 12 is stored as 0.75 and raises the flag like any other change.
    parameter->setPlainValueNotifyingHost(12.0f);
    EXPECT_NEAR(parameter->getValue(), 0.75f, plainTolerance);
    EXPECT_NEAR(parameter->getPlainValue(), 12.0f, plainTolerance);
    auto taken = 0.0f;
    EXPECT_TRUE(parameter->getPlainValueIfChanged(taken));
    EXPECT_NEAR(taken, 12.0f, plainTolerance);

    parameter->ignoreNextValueChanges();
    // The value is dropped because of the ignore count, yet the host is still told normalised 0,
    // which is plain -24.
    parameter->setPlainValueNotifyingHost(-24.0f);
    EXPECT_NEAR(parameter->getValue(), 0.75f, plainTolerance);
    ASSERT_EQ(host.announced.size(), 2u);
    EXPECT_EQ(host.announced[1], 0.0f);

    // A plain NaN reaches neither the value nor the host.
    AudioParameterFloat unbounded("Gain", 0.0f, "", new NullValueConverter<float>());
    unbounded.addListener(&host);
    unbounded.setPlainValueNotifyingHost(std::numeric_limits<float>::quiet_NaN());
    // With a NaN the stored value stays at the default 0 and nothing is announced.
    EXPECT_EQ(unbounded.getValue(), 0.0f);
    EXPECT_EQ(host.announced.size(), 2u);
    unbounded.removeListener(&host);
    parameter->removeListener(&host);
}

// The audio thread sees every change exactly once, however the two threads interleave: the host
// waits after each change until the reader has taken something.
TEST_F(AudioParameterFloatTest, EachChangeReachesTheAudioThreadExactlyOnce)
{
    // Each value i / 2000 differs from the others, so the order of the values seen shows whether
    // any change was lost or repeated.
    constexpr int changes = 2000;
    consumeChange();
    std::atomic<int> taken{0};
    std::atomic<bool> done{false};
    std::vector<float> seen;

    std::thread audio(
        [&]
        {
            auto value = 0.0f;
            for (;;)
            {
                // Read before the check for a change, so the reader stops only after a check made
                // once done was visible, and so no change set before done can be missed.
                const auto finished = done.load();

                if (parameter->getNormalisedValueIfChanged(value))
                {
                    seen.push_back(value);
                    taken.fetch_add(1);
                }
                else if (finished)
                {
                    break;
                }
            }
        });

    // A lost change ends the wait at the deadline instead of hanging, and the count check then
    // fails.
    const auto deadline = std::chrono::steady_clock::now() + tavrin::test::messageTimeout;
    for (int i = 1; i <= changes; ++i)
    {
        parameter->setValue(static_cast<float>(i) / changes);
        // Waits until the reader has taken value i, so the next write cannot overwrite a value
        // that has not yet been read.
        while (taken.load() < i && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    done = true;
    audio.join();

    // One value seen per change, in the order written, with no value twice.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(changes));
    for (int i = 1; i <= changes; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i - 1)], static_cast<float>(i) / changes) << i;
}
} // namespace
