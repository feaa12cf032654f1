/*
 * Renders ToggleButton with each of its three painters (horizontal switch, vertical switch and
 * box) and checks by pixel where captions, track and knob land for each state. It also checks how
 * disabling dims the colours and how the corner-radius and shadow properties change the track. The
 * fixture's 200 by 30 switch carries both captions, a caption colour and those properties, and
 * other tests build bare buttons beside it. findFirstSpecifiedColour is checked for its lookup
 * order and fallback.
 */
#include "framework/ui/Palette.h"
#include "framework/ui/ToggleButton.h"
#include "framework/ui/ToggleSwitchPainters.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
using tavrin::Components::ToggleButton;
using tavrin::test::renderComponent;
using tavrin::test::visibleBounds;

const juce::Colour captionColour(0xffa5d2ff);

class ToggleButtonTest : public tavrin::test::MessageThreadFixture
{
protected:
    ToggleButtonTest()
    {
        button.setSize(200, 30);
        button.setColour(0x200100, captionColour); // what the editor's factory sets
        // Radius and shadow width live in the component properties, and the bare-button test
        // leaves them unset to get square, flat edges.
        button.getProperties().set(tvr::roundedOutlineCornerRadiusInPx, 4.0);
        button.getProperties().set(tvr::ShadowWidthInPxId, 5.0);
    }

    // The first caption also becomes the button's name and text, as the first test checks.
    ToggleButton button{&tavrin::paintToggleSwitch, "on", "off"};
    tavrin::test::RenderSheet sheet{"ToggleSwitch"};
};

// 200 x 30: captions in (0, 0, 50, 30) and (150, 0, 50, 30), track (60, 6, 80, 18), inner
// (62, 8, 76, 14), knob 30 wide at x 62 when off and 108 when on.
TEST_F(ToggleButtonTest, SwitchPlacesCaptionsTrackAndKnobByState)
{
    EXPECT_EQ(button.getName(), "on");
    EXPECT_EQ(button.getButtonText(), "on");
    EXPECT_TRUE(button.getClickingTogglesState());

    const auto off = sheet.add("off", renderComponent(button));
    button.setToggleState(true, juce::dontSendNotification);
    const auto on = sheet.add("on", renderComponent(button));

    // Captions and track do not move with the state, so both images get the same checks.
    for (const auto& image : {off, on})
    {
        const auto offCaption = visibleBounds(image, {0, 0, 50, 30});
        const auto onCaption = visibleBounds(image, {150, 0, 50, 30});
        ASSERT_FALSE(offCaption.isEmpty());
        ASSERT_FALSE(onCaption.isEmpty());
        EXPECT_EQ(offCaption.getRight(), 50); // right-aligned against the track's side
        EXPECT_EQ(onCaption.getX(), 150);
        // The 10 pixels between the off caption's area and the track at x 60 stay empty.
        EXPECT_TRUE(visibleBounds(image, {50, 0, 10, 30}).isEmpty());
        EXPECT_EQ(image.getPixelAt(100, 6), juce::Colour(0xff9c9c9c)); // track outline, top edge
    }

    // The knob: white, inside the inner area, at the state's end.
    EXPECT_EQ(off.getPixelAt(77, 15), juce::Colours::white);
    // x 77 is the off knob's centre (62 + 30 / 2) and x 123 is the on knob's centre (108 + 15),
    // while y 15 is mid-height of the inner area (8 + 14 / 2).
    EXPECT_NE(off.getPixelAt(123, 15), juce::Colours::white);
    EXPECT_EQ(on.getPixelAt(123, 15), juce::Colours::white);
    EXPECT_NE(on.getPixelAt(77, 15), juce::Colours::white);
    EXPECT_EQ(visibleBounds(off, {61, 7, 78, 16}).getX(), 61); // the outline; the knob starts at 62
    // The on knob's first column, 108, and last column, 137, are both white, so it ends flush with
    // the inner area's right edge at 62 + 76 = 138.
    EXPECT_EQ(on.getPixelAt(108, 15), juce::Colours::white);
    EXPECT_EQ(on.getPixelAt(137, 15), juce::Colours::white);
}

TEST_F(ToggleButtonTest, DisabledSwitchDrawsEveryColourAtHalfBrightness)
{
    const auto enabled = renderComponent(button);
    button.setEnabled(false);
    const auto disabled = sheet.add("off, disabled", renderComponent(button));

    const auto halfWhite = juce::Colours::white.withMultipliedBrightness(0.5f);
    // Halving white's brightness leaves a red channel near half of 255, and the tolerance of 1
    // absorbs rounding.
    EXPECT_NEAR(disabled.getPixelAt(77, 15).getRed(), halfWhite.getRed(), 1);
    EXPECT_NEAR(disabled.getPixelAt(100, 6).getRed(), juce::Colour(0xff9c9c9c).withMultipliedBrightness(0.5f).getRed(),
                1);

    // The brightest caption pixel: the caption colour, dimmed.
    juce::Colour strongest;
    // The most opaque pixel in the off caption's area is the one least blended with the
    // transparent background, so its brightness stands for the caption colour's.
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 30; ++y)
            if (disabled.getPixelAt(x, y).getAlpha() > strongest.getAlpha())
                strongest = disabled.getPixelAt(x, y);
    EXPECT_NEAR(strongest.getBrightness(), captionColour.getBrightness() * 0.5f, 0.01f);

    // The transparent track fill stays transparent.
    EXPECT_EQ(disabled.getPixelAt(100, 22).getAlpha(), enabled.getPixelAt(100, 22).getAlpha());
}

TEST_F(ToggleButtonTest, WithoutCaptionsRadiusOrShadowTheTrackFillsTheBodySquareAndFlat)
{
    ToggleButton bare(&tavrin::paintToggleSwitch, {}, {});
    // With no captions, the whole width goes to the track, centred at x (100 - 80) / 2 = 10 and y
    // (30 - 18) / 2 = 6.
    bare.setSize(100, 30);
    const auto image = sheet.add("no captions, radius or shadow", renderComponent(bare));

    // Track (10, 6, 80, 18) with square corners and no shadow below its top edge.
    EXPECT_EQ(visibleBounds(image, image.getBounds()), juce::Rectangle<int>(10, 6, 80, 18));
    EXPECT_EQ(image.getPixelAt(10, 6), juce::Colour(0xff9c9c9c));
    EXPECT_EQ(image.getPixelAt(50, 8).getAlpha(), 0);

    // The fixture button, with radius 4 and shadow width 5, gives the contrast at the same spots
    // on its own track.
    const auto rounded = renderComponent(button);
    EXPECT_LT(rounded.getPixelAt(60, 6).getAlpha(), 0xff); // rounded corner
    EXPECT_GT(rounded.getPixelAt(100, 8).getAlpha(), 0);   // inner shadow
}

TEST_F(ToggleButtonTest, ColourListTakesTheFirstIdSpecifiedOnTheComponentThenItsLookAndFeel)
{
    juce::LookAndFeel_V4 lookAndFeel;
    lookAndFeel.setColour(0x200002, juce::Colours::green);
    juce::Component component;
    component.setLookAndFeel(&lookAndFeel);
    component.setColour(0x200107, juce::Colours::red);

    // Taking a weak reference lets the lookup see a deleted component, which must give the
    // fallback, as checked at the end.
    const juce::WeakReference<juce::Component> weak(&component);
    EXPECT_EQ(tavrin::findFirstSpecifiedColour(weak, {0x200107, 0x200002}, juce::Colours::blue), juce::Colours::red);
    // The first id is set on neither the component nor the look-and-feel, so the second id is
    // found on the look-and-feel.
    EXPECT_EQ(tavrin::findFirstSpecifiedColour(weak, {0x200102, 0x200002}, juce::Colours::blue), juce::Colours::green);
    EXPECT_EQ(tavrin::findFirstSpecifiedColour(weak, {0x200102}, juce::Colours::blue), juce::Colours::blue);
    component.setLookAndFeel(nullptr);

    juce::WeakReference<juce::Component> gone;
    {
        juce::Component temporary;
        gone = &temporary;
    }
    EXPECT_EQ(tavrin::findFirstSpecifiedColour(gone, {0x200107}, juce::Colours::blue), juce::Colours::blue);
}

// The family's other two painters, which no control of the editor installs.
TEST_F(ToggleButtonTest, VerticalSwitchMovesItsKnobUpWhenOnAndCaptionsGoBesideIt)
{
    ToggleButton tall(&tavrin::paintVerticalToggleSwitch, {}, {});
    tall.setSize(40, 100);
    // Track (0, 0, 40, 100); knob 2 pixels in, 38 high (0.4 of 96).
    const auto off = sheet.add("vertical, off", renderComponent(tall));
    EXPECT_EQ(off.getPixelAt(20, 80), juce::Colours::white);
    EXPECT_NE(off.getPixelAt(20, 20), juce::Colours::white);
    // The off knob rests at the bottom (2 + 96 - 38 = 60), and nothing else in the inner area is
    // visible above it.
    EXPECT_EQ(visibleBounds(off, {2, 2, 36, 96}).getY(), 60);
    tall.setToggleState(true, juce::dontSendNotification);
    const auto on = sheet.add("vertical, on", renderComponent(tall));
    EXPECT_EQ(on.getPixelAt(20, 20), juce::Colours::white);
    EXPECT_NE(on.getPixelAt(20, 80), juce::Colours::white);

    ToggleButton wide(&tavrin::paintVerticalToggleSwitch, "on", "off");
    wide.setSize(120, 30);
    const auto captions = sheet.add("vertical with captions", renderComponent(wide));
    // Track 12 wide, a gap of 5, then "on" in the top 12 pixels and "off" in the bottom 12.
    EXPECT_TRUE(visibleBounds(captions, {12, 0, 5, 30}).isEmpty());
    // The on caption starts right after the gap, at 12 + 5 = 17, and the off caption reaches the
    // bottom row.
    EXPECT_EQ(visibleBounds(captions, {17, 0, 103, 12}).getX(), 17);
    EXPECT_EQ(visibleBounds(captions, {17, 18, 103, 12}).getBottom(), 30);
}

TEST_F(ToggleButtonTest, BoxShowsTheCaptionOfItsState)
{
    ToggleButton box(&tavrin::paintToggleBox, "on", "off");
    box.setSize(80, 24);
    const auto off = sheet.add("box, off", renderComponent(box));
    box.setToggleState(true, juce::dontSendNotification);
    const auto on = sheet.add("box, on", renderComponent(box));

    EXPECT_EQ(off.getPixelAt(40, 23), juce::Colour(0xff9c9c9c));
    const auto offText = visibleBounds(off, {2, 2, 76, 20});
    const auto onText = visibleBounds(on, {2, 2, 76, 20});
    ASSERT_FALSE(offText.isEmpty());
    ASSERT_FALSE(onText.isEmpty());
    EXPECT_GT(offText.getWidth(), onText.getWidth()); // "off" is the wider word
    // The shorter on caption is centred within 2 pixels of 80 / 2.
    EXPECT_NEAR(onText.getCentreX(), 40, 2);
}

} // namespace
