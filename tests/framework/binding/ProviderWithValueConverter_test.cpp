/*
 * Tests a provider that shows an int binding as text and feeds edited text back. It checks what
 * the field displays, what reaches the binding, and which hooks fire when an edit fails to
 * convert, is corrected, is rejected or matches the stored value. The binding accepts -24..24,
 * proposing the nearest bound for a value outside it, and starts at 5. A second, recording
 * provider shows what the other providers are told.
 */
#include "framework/binding/ProviderWithValueConverter.h"

#include "framework/binding/MinMaxValidation.h"
#include "framework/binding/StringConverter.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/binding/RecordingProvider.h"

namespace
{
using tavrin::MinMaxValidation;
using tavrin::StringConverter;
using tavrin::ValueConverter;
using tavrin::DataBinding::Binding;
using tavrin::DataBinding::ProviderBase;
using tavrin::DataBinding::ProviderWithValueConverter;
using tavrin::DataBinding::ValueChangedEvent;
using Source = tavrin::DataBinding::ValueChangeSourceType;

// A text field bound to an int, with a log of what it was shown and told.
class TextFieldProvider final : public ProviderWithValueConverter<int, std::string, TextFieldProvider>
{
public:
    TextFieldProvider()
        : ProviderWithValueConverter("field", "TextField", Source::Component, new StringConverter<int>(true))
    {
    }

    using ProviderWithValueConverter::componentValueChanged;

    std::string text;
    std::vector<std::string> hooks;

protected:
    bool componentDiffers(const int&, const std::string& shown) override { return shown != text; }
    void setComponentValue(const ValueChangedEvent<int>&, const std::string& shown) override
    {
        text = shown;
        hooks.push_back("shown " + shown);
    }
    void onConversionFailed(const std::string& shown) override { hooks.push_back("failed " + shown); }
    void onCorrectionApplied(const std::string& shown) override { hooks.push_back("corrected " + shown); }
    void onValueAccepted(const std::string& shown) override { hooks.push_back("accepted " + shown); }
};

// Writes values with a unit, reads them back without it.
struct IntSemitoneConverter final : ValueConverter<std::string, int>
{
    bool convert(const std::string& text, int& value) const override
    {
        // Reads through a StringConverter built with false, which takes 5 out of "5 semitones" in
        // the test below.
        return StringConverter<int>(false).convert(text, value);
    }
    bool convertBack(const int& value, std::string& text) const override
    {
        text = std::to_string(value) + " st";
        return true;
    }
};

class ProviderWithValueConverterTest : public tavrin::test::MessageThreadFixture
{
protected:
    ProviderWithValueConverterTest()
    {
        binding.setValidation(new MinMaxValidation<int>(-24, 24, 1));
        binding.setValue(5, Source::Internal);
        binding.addProvider(field, &owned, true);
        binding.addProvider(observer, &owned, false);
        // Adding the field already showed it 5 and logged that, so clearing leaves each test only
        // the hooks it causes.
        field->hooks.clear();
    }

    juce::OwnedArray<ProviderBase> owned;
    Binding<int> binding{"Transpose"};
    TextFieldProvider* field = new TextFieldProvider();
    tavrin::test::RecordingProvider<int>* observer = new tavrin::test::RecordingProvider<int>("observer");
};

TEST_F(ProviderWithValueConverterTest, ShowsBindingChangesAndFeedsEditsBack)
{
    EXPECT_EQ(field->text, "5");

    binding.setValue(-3, Source::Internal);
    EXPECT_EQ(field->text, "-3");

    const auto result = field->componentValueChanged("12");
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(binding.getValue(), 12);
    // Two changes reach the observer: the internal -3 and the field's 12, the latter with the
    // field as its source.
    ASSERT_EQ(observer->calls.size(), 2u);
    EXPECT_EQ(observer->calls.back().sourceType, Source::Component);
    EXPECT_EQ(observer->calls.back().source, field);
    EXPECT_EQ(field->hooks, std::vector<std::string>{"shown -3"}); // not told of its own edit
}

TEST_F(ProviderWithValueConverterTest, TextThatCannotBeConvertedLeavesTheBindingAlone)
{
    const auto result = field->componentValueChanged("12abc");
    // The int converter built with true refuses text with trailing characters, so nothing is set,
    // and with revert off no hook fires.
    EXPECT_FALSE(result.valid);
    EXPECT_FALSE(result.hasCorrection);
    EXPECT_TRUE(field->hooks.empty());

    field->setRevertOnFailedConversion(true)->componentValueChanged("abc");
    // With revert on, a failed conversion hands the hook the stored value written as text, not the
    // entry.
    EXPECT_EQ(field->hooks, std::vector<std::string>{"failed 5"});
    EXPECT_EQ(binding.getValue(), 5);
    EXPECT_TRUE(observer->calls.empty());
}

TEST_F(ProviderWithValueConverterTest, RejectedEditWithCorrectionStoresTheCorrection)
{
    const auto result = field->componentValueChanged("30");

    EXPECT_FALSE(result.valid); // the first, rejecting result
    EXPECT_EQ(result.corrected, 24);
    // The correction of 30 to 24 is stored, and it is the only change the observer hears of.
    EXPECT_EQ(binding.getValue(), 24);
    EXPECT_EQ(field->hooks, std::vector<std::string>{"corrected 24"});
    ASSERT_EQ(observer->calls.size(), 1u);
    EXPECT_EQ(observer->calls[0].newValue, 24);
}

TEST_F(ProviderWithValueConverterTest, WithoutCorrectionTheEntryIsReformattedWhenAsked)
{
    field->setApplyCorrection(false);
    // With correction off, a rejected 30 leaves 5 in place, and without reformatting no hook
    // fires.
    field->componentValueChanged("30");
    EXPECT_EQ(binding.getValue(), 5);
    EXPECT_TRUE(field->hooks.empty());

    field->setReformatAfterSet(true)->componentValueChanged("30");
    // With reformatting on, the accepted hook fires for the rejected 30 as well.
    EXPECT_EQ(field->hooks, std::vector<std::string>{"accepted 30"});

    field->componentValueChanged("7");
    EXPECT_EQ(binding.getValue(), 7);
    EXPECT_EQ(field->hooks.back(), "accepted 7");
}

TEST_F(ProviderWithValueConverterTest, EnteringTheStoredValueOnlyShowsItInTheConvertersFormat)
{
    field->setValueConverter(new IntSemitoneConverter());
    field->hooks.clear();

    // The lenient reader gets 5, the stored value, so nothing changes and the observer hears
    // nothing, yet the field is shown "5 st" without reformatting having been turned on.
    const auto result = field->componentValueChanged("5 semitones");

    EXPECT_TRUE(result.valid);
    EXPECT_EQ(field->hooks, std::vector<std::string>{"accepted 5 st"});
    EXPECT_TRUE(observer->calls.empty());
}

TEST_F(ProviderWithValueConverterTest, NewConverterRedisplaysAtOnceAndNullReturnsToTheDefault)
{
    // Setting a converter redisplays the stored 5 through it at once; null falls back to a
    // converter that writes a plain 5.
    field->setValueConverter(new IntSemitoneConverter());
    EXPECT_EQ(field->text, "5 st");

    field->setValueConverter(nullptr);
    EXPECT_EQ(field->text, "5");
}

TEST_F(ProviderWithValueConverterTest, DetachedProviderTouchesNothing)
{
    binding.removeProvider(field);
    // Once removed, the provider has no binding to write to, so the edit reports invalid and no
    // hook fires.
    const auto result = field->componentValueChanged("9");
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(binding.getValue(), 5);
    EXPECT_TRUE(field->hooks.empty());
}
} // namespace
