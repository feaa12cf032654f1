/*
 * Checks several small UI pieces on the message-thread fixture. It covers the search for a
 * BasePeer below a component, the sample-rate notice's text, visibility, bounds and background,
 * and ColoredBox falling back from its own colour to its look-and-feel's. It also checks that the
 * label's editor opens without a popup menu. Rendered images go into a RenderSheet under a caption
 * and are probed pixel by pixel.
 */
#include "framework/ui/BasePeer.h"
#include "framework/layout/ColoredBox.h"
#include "framework/ui/LabelWithoutTextEditorPopup.h"
#include "framework/ui/SampleRateWarningPage.h"
#include "framework/ui/TvrLookAndFeel.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
using tavrin::test::renderComponent;
using tavrin::test::visibleBounds;

using SmallComponentsTest = tavrin::test::MessageThreadFixture;

TEST_F(SmallComponentsTest, BasePeerIsFoundDepthFirstBelowAComponent)
{
    tavrin::BasePeer plain;
    EXPECT_EQ(plain.getAudioProcessor(), nullptr);
    EXPECT_EQ(plain.getName(), "BasePeer");

    // root holds first and then shallow, while first holds nested, which holds deep. So deep sits
    // three levels down in the first branch and shallow is root's direct second child, which means
    // a level-by-level search would return shallow instead.
    juce::Component root, first, nested;
    tavrin::BasePeer deep, shallow;
    root.addChildComponent(first);
    first.addChildComponent(nested);
    nested.addChildComponent(deep);
    root.addChildComponent(shallow);

    // The first child's subtree is searched before the second child.
    EXPECT_EQ(tavrin::findBasePeerBelow(root), &deep);
    EXPECT_EQ(tavrin::findBasePeerBelow(nested), &deep);
    // The search covers only descendants, so deep, having no children, does not find itself and
    // yields null.
    EXPECT_EQ(tavrin::findBasePeerBelow(deep), nullptr);
}

TEST_F(SmallComponentsTest, SampleRateNoticeShowsTheRateWithoutDecimals)
{
    tavrin::tvrLookAndFeel lookAndFeel;
    // A whole-number rate passed as a float checks that the text shows 11025 with no decimal part.
    tavrin::SampleRateWarningPage page(11025.0f);
    page.setLookAndFeel(&lookAndFeel);
    EXPECT_EQ(page.getText(), "Please choose \n a sampling frequency \nabove 11025Hz\n");
    EXPECT_FALSE(page.isOpaque());

    page.setShown(false, 50, 50);
    EXPECT_FALSE(page.isVisible());
    // Showing the page also sizes it from the origin with the given width and height.
    page.setShown(true, 150, 120);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.getBounds(), juce::Rectangle<int>(0, 0, 150, 120));

    tavrin::test::RenderSheet sheet("SampleRateWarningPage");
    const auto image = sheet.add("150 x 120", renderComponent(page));
    EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), 0xd9363636u); // the background at alpha 0xd9
    page.setSize(90, 160);
    sheet.add("narrow", renderComponent(page));
    page.setLookAndFeel(nullptr);
}

TEST_F(SmallComponentsTest, ColoredBoxFillsWithItsColourElseItsLookAndFeels)
{
    tavrin::ColoredBox box(juce::Colours::orange);
    box.setSize(10, 10);
    EXPECT_EQ(renderComponent(box).getPixelAt(5, 5), juce::Colours::orange);

    juce::LookAndFeel_V4 lookAndFeel;
    lookAndFeel.setColour(tavrin::ColoredBox::colourId, juce::Colours::teal);
    box.setLookAndFeel(&lookAndFeel);
    // With the box's own colour removed, findColour falls through to the look-and-feel's teal.
    box.removeColour(tavrin::ColoredBox::colourId);
    EXPECT_EQ(renderComponent(box).getPixelAt(5, 5), juce::Colours::teal);
    box.setLookAndFeel(nullptr);
}

TEST_F(SmallComponentsTest, LabelEditorHasNoContextMenu)
{
    tavrin::LabelWithoutTextEditorPopup label("name", "text");
    label.setSize(60, 20);
    label.showEditor();
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    EXPECT_FALSE(label.getCurrentTextEditor()->isPopupMenuEnabled());
    EXPECT_EQ(label.getText(), "text");
}

} // namespace
