/*
 * Checks IncrementDecrementButtonProvider: an up and a down button, each with its own stepper, are
 * attached to one binding. For int bindings a step goes through the binding's MinMaxValidation.
 * The cases show mode 2 wrapping at the ends, mode 1 clamping and mode 0 leaving the value
 * unchanged. For float bindings a step lands on the next integer, and a button is disabled while
 * its next step would leave the range. The provider's name falls back from the component ID to the
 * component name.
 */
#include "framework/binding/IncrementDecrementButtonProvider.h"

#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

namespace
{
using tavrin::MinMaxValidation;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::IncrementDecrementButtonProvider;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

class IncrementDecrementButtonProviderTest : public tavrin::test::WidgetFixture
{
protected:
    template <typename T>
    void attach(Binding<T>& binding)
    {
        using Stepper = IncrementDecrementButtonProvider<T>;
        // Both steppers go into the owned array and push the current value at attachment.
        binding.addProvider(new Stepper(up, Stepper::Increment), &owned, true);
        binding.addProvider(new Stepper(down, Stepper::Decrement), &owned, true);
    }

    juce::TextButton up{"up"};
    juce::TextButton down{"down"};
    juce::OwnedArray<ProviderBase> owned;
};

TEST_F(IncrementDecrementButtonProviderTest, IntegerStepsThroughTheValidationsCorrection)
{
    struct Case
    {
        int mode; // of the 0..11 validation
        int from;
        bool increment;
        int expected;
    };
    // Traced: mode 2 wraps, so 11 up gives 0 and 0 down gives 11; 5 steps by one either way.
    const Case cases[] = {
        {2, 11, true, 0},  {2, 0, false, 11}, {2, 5, true, 6},
        {2, 5, false, 4},  {0, 11, true, 11}, // rejected without a correction: nothing changes
        {1, 11, true, 11},                    // clamped
    };
    for (const auto& c : cases)
    {
        Binding<int> root{"InputScaleRoot"};
        root.setValidation(new MinMaxValidation<int>(0, 11, c.mode));
        root.setValue(c.from, Source::Internal);
        // The steppers are attached after the starting value is set, so their push already sees
        // it.
        attach(root);
        auto* watcher = new tavrin::test::RecordingProvider<int>("watcher");
        root.addProvider(watcher, &owned, false);

        click(c.increment ? up : down);

        EXPECT_EQ(root.getValue(), c.expected) << "mode " << c.mode << " from " << c.from;
        // The watcher is added without a push, so it records a call only when the click really
        // changed the value.
        EXPECT_EQ(watcher->calls.size(), c.expected == c.from ? 0u : 1u);
        if (!watcher->calls.empty())
        {
            EXPECT_EQ(watcher->calls[0].sourceType, Source::Component);
        }
        EXPECT_TRUE(up.isEnabled() && down.isEnabled()); // the int buttons are never disabled
        // Clearing deletes this case's steppers and watcher while their binding still exists. It
        // also stops them listening to up and down, which the next case reuses.
        owned.clear();
    }
}

TEST_F(IncrementDecrementButtonProviderTest, FloatButtonsAreEnabledWhileTheirNextStepIsAccepted)
{
    Binding<float> transpose{"Transpose"};
    transpose.setValidation(new MinMaxValidation<float>(-24.0f, 24.0f, 1));
    transpose.setValue(24.0f, Source::Internal);
    attach(transpose);

    // At 24 the next up step, 25, is outside -24..24, so up starts disabled and down stays
    // enabled.
    EXPECT_FALSE(up.isEnabled());
    EXPECT_TRUE(down.isEnabled());

    click(up); // disabled: no click
    EXPECT_EQ(transpose.getValue(), 24.0f);

    transpose.setValue(23.0f, Source::Internal);
    EXPECT_TRUE(up.isEnabled());
    click(up);
    // 23 steps to 24, and the same check then disables up.
    EXPECT_EQ(transpose.getValue(), 24.0f);
    EXPECT_FALSE(up.isEnabled());

    transpose.setValue(-23.0f, Source::Internal);
    click(down);
    // -23 steps to -24, which disables down and enables up again.
    EXPECT_EQ(transpose.getValue(), -24.0f);
    EXPECT_FALSE(down.isEnabled());
    EXPECT_TRUE(up.isEnabled());

    transpose.setValue(0.0f, Source::Internal);
    // An internal change to 0 updates both buttons' enabled state.
    EXPECT_TRUE(up.isEnabled());
    EXPECT_TRUE(down.isEnabled());
}

TEST_F(IncrementDecrementButtonProviderTest, FloatStepsLandOnTheNextInteger)
{
    struct Case
    {
        float from;
        bool increment;
        float expected;
    };
    // Traced: 2.5 up gives 3 and down gives 2; -2.5 up gives -2 and down gives -3; 23.5 up gives
    // 24; 7.0, already an integer, moves a full step to 8.
    for (const auto c : {Case{2.5f, true, 3.0f}, Case{2.5f, false, 2.0f}, Case{-2.5f, true, -2.0f},
                         Case{-2.5f, false, -3.0f}, Case{23.5f, true, 24.0f}, Case{7.0f, true, 8.0f}})
    {
        Binding<float> transpose{"Transpose"};
        transpose.setValidation(new MinMaxValidation<float>(-24.0f, 24.0f, 1));
        transpose.setValue(c.from, Source::Internal);
        attach(transpose);
        // Even at 23.5 the up button is enabled, because its next step, 24, is inside the range.
        EXPECT_TRUE((c.increment ? up : down).isEnabled()) << c.from;

        click(c.increment ? up : down);

        EXPECT_EQ(transpose.getValue(), c.expected) << c.from;
        owned.clear();
    }
}

TEST_F(IncrementDecrementButtonProviderTest, NamedAfterTheComponentIdElseTheName)
{
    juce::TextButton both("TransposeUpButton");
    both.setComponentID("UpId");
    using FloatStepper = IncrementDecrementButtonProvider<float>;
    // With both an ID and a name set, the ID is used; the down button has no ID, so its name is
    // used.
    EXPECT_EQ(FloatStepper(both, FloatStepper::Increment).getName(), "UpId");
    EXPECT_EQ(IncrementDecrementButtonProvider<int>(down, IncrementDecrementButtonProvider<int>::Decrement).getName(),
              "down");
}
} // namespace
