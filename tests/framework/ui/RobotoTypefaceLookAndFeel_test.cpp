#include "framework/ui/RobotoTypefaceLookAndFeel.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using tavrin::RobotoTypefaceLookAndFeel;

using RobotoTypefaceLookAndFeelTest = tavrin::test::MessageThreadFixture;

// The face each font gets, named by the family and style the embedded font file itself declares.
TEST_F(RobotoTypefaceLookAndFeelTest, ChoosesTheRobotoFaceOfTheFontsStyle)
{
    RobotoTypefaceLookAndFeel lookAndFeel;

    struct Case
    {
        juce::String name;
        juce::String style;
        juce::String face; // the style of the Roboto face chosen
    };

    const juce::String sansSerif = juce::Font::getDefaultSansSerifFontName();
    const Case cases[] = {
        {sansSerif, "Light", "Light"},
        {sansSerif, "Regular", "Regular"},
        {"Roboto", "thin", "Thin"},
        {"Roboto", "BOLD", "Bold"},
        {"Roboto", "Medium", "Medium"},
        {"Roboto", "Italic", "Regular"},
        {sansSerif, "Bold Italic", "Regular"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name + " " + c.style);
        const auto face = lookAndFeel.getTypefaceForFont(juce::Font(c.name, c.style, 14.0f));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getName(), "Roboto");
        EXPECT_EQ(face->getStyle(), c.face);

        // The same embedded face every time, not a new one from the system.
        EXPECT_EQ(lookAndFeel.getTypefaceForFont(juce::Font(c.name, c.style, 20.0f)), face);
    }
}

// Any other name, Roboto in capitals included, is left to JUCE's own lookup.
TEST_F(RobotoTypefaceLookAndFeelTest, LeavesOtherFontsToTheSystem)
{
    RobotoTypefaceLookAndFeel lookAndFeel;
    const auto regular = lookAndFeel.getTypefaceForFont(juce::Font("Roboto", "Regular", 14.0f));

    for (const juce::String& name :
         juce::StringArray{"ROBOTO", "DejaVu Sans", juce::Font::getDefaultMonospacedFontName()})
    {
        SCOPED_TRACE(name);
        const auto face = lookAndFeel.getTypefaceForFont(juce::Font(name, "Regular", 14.0f));
        EXPECT_NE(face, regular);
        EXPECT_NE(lookAndFeel.getTypefaceForFont(juce::Font(name, "Regular", 14.0f)), face);
    }
}

TEST_F(RobotoTypefaceLookAndFeelTest, HoldersShareOneInstanceWhileAnyLives)
{
    auto first = std::make_unique<juce::SharedResourcePointer<RobotoTypefaceLookAndFeel>>();
    auto second = std::make_unique<juce::SharedResourcePointer<RobotoTypefaceLookAndFeel>>();
    auto* shared = &first->get();

    EXPECT_EQ(&second->get(), shared);
    EXPECT_EQ(second->getReferenceCount(), 2);

    first.reset();
    EXPECT_EQ(&second->get(), shared);
    EXPECT_EQ(second->getReferenceCount(), 1);

    second.reset();
    const juce::SharedResourcePointer<RobotoTypefaceLookAndFeel> later;
    EXPECT_EQ(later.getReferenceCount(), 1); // a new instance, made for the new first holder
}

} // namespace
