/*
 * Checks LabelProvider: text entered in a label is parsed into the binding's type and validated,
 * then either stored or replaced by the stored value. The label is rewritten from the result. The
 * fixture attaches a watcher without a push, and attach() adds a label provider with a push, so
 * the label shows the current value at once. A ValueConverter set on the provider takes over
 * formatting the displayed text.
 */
#include "framework/binding/LabelProvider.h"

#include "framework/binding/MinMaxValidation.h"
#include "tests/framework/binding/RecordingProvider.h"
#include "tests/framework/binding/WidgetFixture.h"

namespace
{
using tavrin::MinMaxValidation;
using tavrin::ValueConverter;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::LabelProvider;
using tavrin::DataBinding::ProviderBase;
using Source = tavrin::DataBinding::ValueChangeSourceType;

struct SemitoneConverter final : ValueConverter<std::string, float>
{
    // Parsing through this converter always fails; the test uses it only to format the display.
    bool convert(const std::string&, float&) const override { return false; }
    bool convertBack(const float& value, std::string& text) const override
    {
        // Two decimals and the unit: 24 is shown as "24.00 st".
        text = juce::String(value, 2).toStdString() + " st";
        return true;
    }
};

class LabelProviderTest : public tavrin::test::WidgetFixture
{
protected:
    // The watcher is added without a push, so it records only the entries made later.
    LabelProviderTest() { binding.addProvider(watcher, &owned, false); }

    template <typename T>
    LabelProvider<T>* attach(Binding<T>& target)
    {
        auto* provider = new LabelProvider<T>(label);
        // The push writes the current value into the label, so 3 appears as "3".
        target.addProvider(provider, &owned, true);
        return provider;
    }

    // What the user's editor hands the label when an entry is confirmed.
    void enter(const juce::String& text) { label.setText(text, juce::sendNotificationSync); }

    juce::Label label{"OutputScaleRootLabel"};
    juce::OwnedArray<ProviderBase> owned;
    Binding<int> binding{"Root"};
    tavrin::test::RecordingProvider<int>* watcher = new tavrin::test::RecordingProvider<int>("watcher");
};

TEST_F(LabelProviderTest, IntegerEntriesAcceptedCorrectedAndRejected)
{
    binding.setValue(3, Source::Internal);
    const auto* provider = attach(binding);
    EXPECT_EQ(provider->getName(), "OutputScaleRootLabel");
    EXPECT_EQ(provider->getTypeName(), "Label");
    EXPECT_EQ(label.getText(), "3");

    struct Case
    {
        const char* entered;
        int mode; // of the 0..11 validation
        int stored;
        const char* shown;
    };
    // Traced: "7x" does not parse, so 3 stays and is shown; " 3" parses to 3 and is shown as "3";
    // mode 1 clamps 15 to 11; mode 2 turns -1 into 11; in mode 0, 15 leaves 3 stored while the
    // label shows "15".
    const Case cases[] = {
        {"7", 1, 7, "7"},    // accepted
        {"7x", 1, 3, "3"},   // does not parse: the binding's value again
        {" 3", 1, 3, "3"},   // the stored value, in the converter's format
        {"15", 1, 11, "11"}, // corrected to the bound
        {"-1", 2, 11, "11"}, // corrected to the opposite bound
        {"15", 0, 3, "15"},  // rejected: the entry reformatted, the binding unchanged
    };
    for (const auto& c : cases)
    {
        // Each case starts at 3 with its own validation, so the cases do not depend on each other.
        binding.setValue(3, Source::Internal);
        binding.setValidation(new MinMaxValidation<int>(0, 11, c.mode));

        enter(c.entered);

        EXPECT_EQ(binding.getValue(), c.stored) << c.entered;
        EXPECT_EQ(label.getText(), c.shown) << c.entered;
    }
}

TEST_F(LabelProviderTest, EntryReachesTheOtherProvidersAsAComponentChange)
{
    const auto* provider = attach(binding);

    enter("9");

    ASSERT_EQ(watcher->calls.size(), 1u);
    EXPECT_EQ(watcher->calls[0].newValue, 9);
    EXPECT_EQ(watcher->calls[0].sourceType, Source::Component);
    // The change is credited to the label's provider as its source.
    EXPECT_EQ(watcher->calls[0].source, provider);
}

TEST_F(LabelProviderTest, FloatEntriesAndAConverterOfTheEditor)
{
    Binding<float> transpose{"Transpose"};
    transpose.setValidation(new MinMaxValidation<float>(-24.0f, 24.0f, 1));
    auto* provider = attach(transpose);

    enter("2.5");
    EXPECT_EQ(transpose.getValue(), 2.5f);
    EXPECT_EQ(label.getText(), "2.5");

    // 30 is clamped to 24, and the label shows the stored value, not what was typed.
    enter("30");
    EXPECT_EQ(transpose.getValue(), 24.0f);
    EXPECT_EQ(label.getText(), "24");

    provider->setValueConverter(new SemitoneConverter());
    // Setting a converter reformats the current value at once.
    EXPECT_EQ(label.getText(), "24.00 st");

    transpose.setValue(-1.5f, Source::Internal);
    // Later internal changes are shown through the converter as well.
    EXPECT_EQ(label.getText(), "-1.50 st");
}
} // namespace
