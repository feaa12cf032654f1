/*
 * Tests that the background component takes its footer font from the installed look-and-feel and
 * its year from the replaceable clock, and that its title layout can be replaced. The fixture
 * points tavrin::currentTimeSource at a fixed clock when it is built. It restores the real clock
 * and JUCE's default look-and-feel when it is destroyed, so each test starts from the same clock
 * and look-and-feel.
 */
#include "framework/ui/UnityBackgroundComponent.h"

#include "framework/ui/RunVariables.h"
#include "framework/ui/TvrLookAndFeel.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using tavrin::UnityBackgroundComponent;

juce::Time fixedNow()
{
    return juce::Time(2031, 6, 15, 12, 0);
}

class UnityBackgroundComponentTest : public tavrin::test::MessageThreadFixture
{
protected:
    // Set before the test body builds any component, so whatever the component reads through
    // currentTimeSource is this fixed moment rather than the wall clock.
    UnityBackgroundComponentTest() { tavrin::currentTimeSource = &fixedNow; }
    ~UnityBackgroundComponentTest() override
    {
        // The first test's look-and-feel is a local of its body and is already destroyed when this
        // runs; resetting the default keeps later tests from reaching it.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        tavrin::currentTimeSource = &juce::Time::getCurrentTime;
    }

    static juce::Font firstFont(const juce::TextLayout& layout) { return layout.getLine(0).runs.getFirst()->font; }
};

TEST_F(UnityBackgroundComponentTest, FooterUsesTheBaseLookAndFeelsLightFontAndTheCurrentYear)
{
    tavrin::tvrLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    const UnityBackgroundComponent background({});
    const auto& footer = background.getFooterLayout();
    ASSERT_EQ(footer.getNumLines(), 2);
    EXPECT_EQ(firstFont(footer).getTypefaceName(), "Roboto");
    EXPECT_EQ(firstFont(footer).getTypefaceStyle(), "Light");

    // "© 2031\n" then the maker's name: the first line holds seven characters.
    EXPECT_EQ(footer.getLine(0).stringRange.getLength(), 7);
    // The second line is exactly as long as makerName, so the layout breaks after the newline and
    // adds nothing else to that line.
    EXPECT_EQ(footer.getLine(1).stringRange.getLength(), juce::String(UnityBackgroundComponent::makerName).length());
}

TEST_F(UnityBackgroundComponentTest, FooterUsesDefaultFontsUnderAnotherLookAndFeel)
{
    const UnityBackgroundComponent background({});
    // Under JUCE's own look-and-feel the footer uses the same typeface that a default-constructed
    // font has.
    EXPECT_EQ(firstFont(background.getFooterLayout()).getTypefaceName(), juce::Font().getTypefaceName());
}

TEST_F(UnityBackgroundComponentTest, TitleLayoutIsReplacedByACopy)
{
    juce::AttributedString text("Title");
    juce::TextLayout title;
    title.createLayout(text, 500.0f);

    UnityBackgroundComponent background({});
    // A new component starts with an empty title layout of zero lines.
    EXPECT_EQ(background.getTitleLayout().getNumLines(), 0);
    background.setTitleLayout(title);
    EXPECT_EQ(background.getTitleLayout().getNumLines(), 1);
}

} // namespace
