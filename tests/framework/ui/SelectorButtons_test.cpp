/*
 * Tests the two selector buttons through recorders that append a line to one shared Log for every
 * state call and listener call, so each test checks both which calls happen and their order.
 * MultiStateButton is checked for range checks on setState, for the order of deactivation,
 * activation and listener notices, for animated states that defer a change until their timer sees
 * the transition end, and for clicks without states. CyclingTextButton is checked for wrapping,
 * exact-text selection and width fitting. Mouse events are built by hand and passed straight to
 * mouseUp, so no window is needed.
 */
#include "framework/ui/CyclingTextButton.h"
#include "framework/ui/MultiStateButton.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
using tavrin::CyclingTextButton;
using tavrin::MultiStateButton;

// Shared by the states and listeners of a test, so one array holds the order of all their calls.
struct Log
{
    juce::StringArray entries;
};

// Each call is logged as the state's name plus what happened. The frame rate defaults to 0, which
// the first test treats as a state that does not animate. The test sets progress itself to end a
// transition.
struct RecordingState : MultiStateButton::State
{
    RecordingState(Log& l, juce::String n, int rate = 0) : log(l), name(std::move(n)), frameRate(rate) {}
    void paint(juce::Graphics& g, juce::Rectangle<float> area, bool, bool) override
    {
        g.setColour(juce::Colours::white);
        g.drawText(name, area, juce::Justification::centred);
    }
    int getFrameRate() const override { return frameRate; }
    float getTransitionProgress() const override { return progress; }
    void startTransition() override { log.entries.add(name + " transition"); }
    void activate() override { log.entries.add(name + " on"); }
    void deactivate() override { log.entries.add(name + " off"); }

    Log& log;
    juce::String name;
    int frameRate;
    float progress = 0.0f;
};

// One recorder serves both button types, so the listener name comes first in each log line.
struct RecordingListener : MultiStateButton::Listener, CyclingTextButton::Listener
{
    RecordingListener(Log& l, juce::String n) : log(l), name(std::move(n)) {}
    void clicked(MultiStateButton&) override { log.entries.add(name + " clicked"); }
    void stateChanged(MultiStateButton& b) override
    {
        log.entries.add(name + " state " + juce::String(b.getCurrentState()));
    }
    void textChanged(CyclingTextButton& b) override { log.entries.add(name + " text " + b.getCurrentText()); }
    Log& log;
    juce::String name;
};

// A single click (count 1) at 1,1 whose event and original component are both the button.
juce::MouseEvent mouseUpOn(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &component, &component, juce::Time(), {1.0f, 1.0f}, juce::Time(), 1, false);
}

class SelectorButtonsTest : public tavrin::test::MessageThreadFixture
{
protected:
    Log log;
    // Declared after log because both listeners keep a reference to it.
    RecordingListener first{log, "first"}, second{log, "second"};
};

TEST_F(SelectorButtonsTest, StateChangesSwapActivationAndTellListenersLastFirst)
{
    MultiStateButton button;
    button.addState(std::make_unique<RecordingState>(log, "a"));
    button.addState(std::make_unique<RecordingState>(log, "b"));
    button.addListener(&first);
    button.addListener(&second);

    // Index 2 is past the two states, -1 is negative, and 0 is already current, so none of the
    // three reaches a state or a listener.
    button.setState(2, false);
    button.setState(-1, false);
    button.setState(0, false);
    EXPECT_TRUE(log.entries.isEmpty());

    button.setState(1, true); // state a does not animate, so the change is immediate
    EXPECT_EQ(button.getCurrentState(), 1);
    // The old state is deactivated before the new one is activated. Listeners hear afterwards, the
    // one added last first.
    EXPECT_EQ(log.entries, juce::StringArray({"a off", "b on", "second state 1", "first state 1"}));
}

TEST_F(SelectorButtonsTest, AnimatedStateDefersTheChangeAndIgnoresClicksMeanwhile)
{
    MultiStateButton button;
    auto animated = std::make_unique<RecordingState>(log, "a", 50);
    auto* a = animated.get();
    button.addState(std::move(animated));
    button.addState(std::make_unique<RecordingState>(log, "b"));
    // Activating a starts its timer (every 20 ms at 50 frames a second).
    button.setState(1, false);
    button.setState(0, false);
    log.entries.clear();
    button.setAdvancesOnClick(true);
    button.addListener(&first);

    button.mouseUp(mouseUpOn(button));
    // With an animated current state, a click only starts its transition and reports the click;
    // the state index does not move yet.
    EXPECT_EQ(log.entries, juce::StringArray({"a transition", "first clicked"}));
    EXPECT_EQ(button.getCurrentState(), 0);

    log.entries.clear();
    button.mouseUp(mouseUpOn(button)); // pending: ignored
    EXPECT_TRUE(log.entries.isEmpty());

    // The timer makes the change once a's transition is over.
    a->progress = 1.0f;
    ASSERT_TRUE(runUntil([&] { return button.getCurrentState() == 1; }));
    EXPECT_EQ(log.entries, juce::StringArray({"a off", "b on", "first state 1"}));
}

TEST_F(SelectorButtonsTest, ButtonWithoutStatesPaintsNothingAndStillReportsClicks)
{
    MultiStateButton button;
    button.setSize(20, 20);
    button.setAdvancesOnClick(true);
    button.addListener(&first);
    button.mouseUp(mouseUpOn(button));
    EXPECT_EQ(log.entries, juce::StringArray({"first clicked"}));
    // A 20 by 20 render with no fully transparent pixel missing: visibleBounds finds nothing.
    EXPECT_TRUE(tavrin::test::visibleBounds(tavrin::test::renderComponent(button), {0, 0, 20, 20}).isEmpty());
}

TEST_F(SelectorButtonsTest, CyclingButtonWrapsAndSelectsByExactText)
{
    CyclingTextButton button;
    EXPECT_EQ(button.getCurrentText(), "");
    // With no texts the fitting width is a bare 16 pixels.
    EXPECT_EQ(button.getWidthToFitTexts(), 16);

    button.addListener(&first);
    button.setTexts({"major", "minor", "dorian"});
    EXPECT_EQ(button.getButtonText(), "major");

    button.showNext();
    button.showNext();
    button.showNext();
    button.selectText("Minor"); // case matters: ignored
    button.selectText("minor");
    button.select(1); // already shown: ignored
    button.select(7);
    // setTexts announces major. Three showNext calls give minor, dorian and major again, wrapping
    // after the last text. The exact "minor" selects it. "Minor", re-selecting the shown index 1
    // and the out-of-range index 7 log nothing.
    EXPECT_EQ(log.entries, juce::StringArray({"first text major", "first text minor", "first text dorian",
                                              "first text major", "first text minor"}));

    button.removeListener(&first);
    button.setSize(10, 24);
    const auto font = button.getLookAndFeel().getTextButtonFont(button, 24);
    // The width is 16 plus the widest text, here "dorian", measured in the look-and-feel's button
    // font for the 24-pixel height set just before.
    EXPECT_EQ(button.getWidthToFitTexts(), 16 + static_cast<int>(font.getStringWidthFloat("dorian")));
}

} // namespace
