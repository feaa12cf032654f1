/*
 * Checks the two-way couplings between the Peer's controls and the state model's bindings:
 * sliders, the transposition editor and arrows, root boxes and arrows, the pitch matrix's roots,
 * the scale boxes, the view buttons and the names of registered callbacks. Each test sets a
 * binding with an Internal source and reads the control, then drives the control with a
 * synchronous notification or a click and reads the binding back. Clicks are posted by JUCE, so
 * their effect is checked only after runUntilIdle has pumped the message loop.
 */
#include "plugin/processor/SelectedViews.h"
#include "tests/plugin/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using PeerTest = tavrin::test::EditorFixture;
using Source = tavrin::DataBinding::ValueChangeSourceType;
namespace SelectedViews = tavrin::melvora::SelectedViews;

// A binding's value reaches its controls: the five knobs and sliders.
TEST_F(PeerTest, SlidersFollowTheirBindingsBothWays)
{
    // Each case gives one value to push through the binding and a different one to push through
    // the slider, so each direction shows a change.
    struct Case
    {
        tavrin::DataBinding::Binding<float>& binding;
        const char* slider;
        float shown, moved;
    };
    auto& m = model();
    const Case cases[]{
        {m.sensitivity, "SensitivitySlider", 30.0f, 25.0f},   {m.transients, "TransientsSlider", 120.0f, 80.0f},
        {m.smoothing, "SmoothingSlider", 200.0f, 10.0f},      {m.dryWet, "DryWetSlider", 40.0f, 60.0f},
        {m.pitchCorrect, "PitchCorrectSlider", 70.0f, 12.5f},
    };
    for (const auto& c : cases)
    {
        auto& slider = controlAs<juce::Slider>(c.slider);
        c.binding.setValue(c.shown, Source::Internal);
        // Slider values are doubles, hence the double comparison.
        EXPECT_DOUBLE_EQ(slider.getValue(), c.shown) << c.slider;
        slider.setValue(c.moved, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(c.binding.getValue(), c.moved) << c.slider;
    }
}

// The transposition: typed text, the unit alone, a value beyond the range, and the arrow buttons,
// which step to the next whole semitone and are disabled at the ends.
TEST_F(PeerTest, TranspositionEditorAndArrows)
{
    auto& transpose = model().transpose;
    auto& text = controlAs<juce::Label>("TransposeEditor");
    auto& up = controlAs<juce::Button>("TransposeUpButton");
    auto& down = controlAs<juce::Button>("TransposeDownButton");

    struct Typed
    {
        const char* text;
        float value;
        const char* shown;
    };
    // Typing "st" alone keeps the previous 7 and shows it formatted. The value -30 is clamped to
    // the range's end, -24.
    for (const auto& c :
         {Typed{"7", 7.0f, "+7.00 st"}, Typed{"+7.00 st", 7.0f, "+7.00 st"}, Typed{"st", 7.0f, "+7.00 st"},
          Typed{"-30", -24.0f, "-24.00 st"}, Typed{"-12.5", -12.5f, "-12.50 st"}})
    {
        text.setText(c.text, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(transpose.getValue(), c.value) << c.text;
        EXPECT_EQ(text.getText(), c.shown) << c.text;
    }

    struct Stepped
    {
        float from;
        bool goUp;
        float to;
    };
    // The arrows step to the next whole semitone in their direction, not by 1: 0.5 goes down to 0,
    // -0.5 goes down to -1 and 2.5 goes up to 3.
    for (const auto& c : {Stepped{0.5f, false, 0.0f}, Stepped{-0.5f, false, -1.0f}, Stepped{2.5f, true, 3.0f}})
    {
        transpose.setValue(c.from, Source::Internal);
        (c.goUp ? up : down).triggerClick();
        EXPECT_TRUE(runUntilIdle());
        EXPECT_FLOAT_EQ(transpose.getValue(), c.to) << c.from;
    }

    // At +24 only the up arrow is disabled; at -24 only the down arrow is.
    transpose.setValue(24.0f, Source::Internal);
    EXPECT_FALSE(up.isEnabled());
    EXPECT_TRUE(down.isEnabled());
    transpose.setValue(-24.0f, Source::Internal);
    EXPECT_TRUE(up.isEnabled());
    EXPECT_FALSE(down.isEnabled());
}

// Roots: the input root's box, its arrows (wrapping from B to C and back) and the matrix; the output
// root's name and the matrix.
TEST_F(PeerTest, RootsReachTheirBoxesArrowsNamesAndTheMatrix)
{
    auto& inputRoot = model().inputScaleRoot;
    auto& box = controlAs<juce::ComboBox>("InputScaleRootComboBox");
    // One item for each of the twelve pitch classes.
    ASSERT_EQ(box.getNumItems(), 12);

    inputRoot.setValue(9, Source::Internal);
    EXPECT_EQ(box.getText(), "A");
    EXPECT_EQ(peer().getPitchMatrix().getInputRoot(), 9);

    // From 11 (B), up wraps to 0 (C), and down from 0 wraps back to 11.
    inputRoot.setValue(11, Source::Internal);
    controlAs<juce::Button>("InputScaleRootUpButton").triggerClick();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(inputRoot.getValue(), 0);
    controlAs<juce::Button>("InputScaleRootDownButton").triggerClick();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(inputRoot.getValue(), 11);

    // Item IDs run one above the root index, so ID 3 selects root 2.
    box.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(inputRoot.getValue(), 2);

    model().outputScaleRoot.setValue(4, Source::Internal);
    EXPECT_EQ(controlAs<juce::Label>("OutputScaleRootLabel").getText(), "E");
    EXPECT_EQ(peer().getPitchMatrix().getOutputRoot(), 4);
}

// Both scale boxes list the processor's scales in order and select by position.
TEST_F(PeerTest, ScaleBoxesListTheScalesAndSelectByPosition)
{
    const auto& scales = processor->getScaleList();
    struct Case
    {
        tavrin::DataBinding::Binding<int>& binding;
        const char* box;
    };
    for (const auto& c :
         {Case{model().inputScale, "InputScaleComboBox"}, Case{model().outputScale, "OutputScaleComboBox"}})
    {
        auto& box = controlAs<juce::ComboBox>(c.box);
        ASSERT_EQ(box.getNumItems(), scales.size()) << c.box;
        for (int j = 0; j < scales.size(); ++j)
            EXPECT_EQ(box.getItemText(j), scales.getName(j)) << c.box << " " << j;

        // Selection is by position in the processor's list, so a scale's index is also its item
        // index.
        c.binding.setValue(scales.indexOfName("lydian"), Source::Internal);
        EXPECT_EQ(box.getText(), "lydian") << c.box;
        box.setSelectedItemIndex(scales.indexOfName("dorian"), juce::sendNotificationSync);
        EXPECT_EQ(c.binding.getValue(), scales.indexOfName("dorian")) << c.box;
        // An index of -1 leaves nothing selected, and the box reports ID 0.
        c.binding.setValue(-1, Source::Internal);
        EXPECT_EQ(box.getSelectedId(), 0) << c.box;
    }
}

// The view buttons set their views; the microtuning view is left through the advanced button.
TEST_F(PeerTest, ViewButtonsSetTheView)
{
    for (const auto& [button, view] :
         {std::pair{"SimpleViewButton", SelectedViews::simple}, std::pair{"NormalViewButton", SelectedViews::normal},
          std::pair{"AdvancedViewButton", SelectedViews::advanced}})
    {
        // Each case starts from the microtuning view, so each button is shown to leave it.
        setView(SelectedViews::microtuning);
        controlAs<juce::Button>(button).triggerClick();
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(model().selectedView.getValue(), view) << button;
    }
}

// The Peer's three state callbacks, each on its binding under the name of the Peer's member.
TEST_F(PeerTest, StateCallbacksAreRegisteredUnderTheirNames)
{
    // Counting exact matches makes a missing name or a duplicate registration fail the equality
    // with 1.
    const auto count = [](const std::vector<std::string>& names, const std::string& name)
    { return std::count(names.begin(), names.end(), name); };

    EXPECT_EQ(count(model().selectedView.getProviderNames(), "Peer::selectedViewChanged"), 1);
    EXPECT_EQ(count(model().keyDetectionState.getProviderNames(), "Peer::keyDetectionStateChanged"), 1);
    EXPECT_EQ(count(model().sampleRateWarningState.getProviderNames(), "Peer::sampleRateChanged"), 1);
}

} // namespace
