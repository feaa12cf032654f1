/*
 * Checks the rotary and linear slider look-and-feels by calling their draw methods into off-screen
 * images and probing single pixels. The four colours set by colourSlider differ enough that a
 * pixel tells which part painted it: ring, value arc, thumb or text. Positions on the knob are
 * computed from the same start and end angles the drawing is given. Renders also go into
 * RenderSheet files for a person to look at. The shift double-click reset listener and the knob's
 * double-click text box are driven with hand-built mouse events.
 */
#include "framework/binding/NumericStringConverter.h"
#include "framework/ui/LabelWithoutTextEditorPopup.h"
#include "framework/ui/LinearSliderLookAndFeel.h"
#include "framework/ui/RotarySliderLookAndFeel.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

#include <cmath>

namespace
{
namespace DrawHelpers = tavrin::DrawHelpers;
using tavrin::test::renderWith;
using tavrin::test::visibleBounds;

// Only the text colour has green above 0xc0 with red below 0x40, which textColumns relies on. Only
// the thumb has red 0xff.
const juce::Colour ringColour(0xff303030), trackColour(0xff2080ff), thumbColour(0xffffff00), textColour(0xff00ff00);

// Only the disabled highlighted outline is set, to a dark red that the disabled knob render is
// probed for at its top edge.
DrawHelpers::ConfigurationStack knobStack()
{
    DrawHelpers::Configuration configuration;
    configuration.disabled.highlightedOutlineColour = juce::Colour(0xff400000);
    return DrawHelpers::ConfigurationStack{configuration};
}

void colourSlider(juce::Slider& slider)
{
    slider.setColour(juce::Slider::backgroundColourId, ringColour);
    slider.setColour(juce::Slider::trackColourId, trackColour);
    slider.setColour(juce::Slider::thumbColourId, thumbColour);
    slider.setColour(juce::Slider::textBoxTextColourId, textColour);
}

// The rotary angles of the library's knob style: the ring spans 1.52 pi with its gap at the bottom.
constexpr float startAngle = 1.24f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.76f * juce::MathConstants<float>::pi;

// A point of the ring of a 40-pixel knob (centre 20, 20, outer radius 19.5), at 0.85 of the radius.
juce::Point<int> onRing(float angle)
{
    // The ring radius is 0.85 times 19.5 = 16.575. Angles run clockwise from the top. Taking 0.5
    // off before rounding maps a point to the pixel covering it. For example, 1.6 pi gives x = 20
    // - 15.76 - 0.5 = 3.74, rounded to 4, and y = 20 - 5.12 - 0.5 = 14.38, rounded to 14.
    const float r = 0.85f * 19.5f;
    return {juce::roundToInt(20.0f + r * std::sin(angle) - 0.5f), juce::roundToInt(20.0f - r * std::cos(angle) - 0.5f)};
}

// Equal within what anti-aliasing changes at an edge that a stroke fully covers.
void expectNear(juce::Colour actual, juce::Colour expected)
{
    // Each colour channel may differ by up to 6, and the pixel must be nearly opaque (alpha at
    // least 0xf0).
    EXPECT_NEAR(actual.getRed(), expected.getRed(), 6) << actual.toString();
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 6) << actual.toString();
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 6) << actual.toString();
    EXPECT_GE(actual.getAlpha(), 0xf0) << actual.toString();
}

class SliderLookAndFeelTest : public tavrin::test::MessageThreadFixture
{
protected:
    // The slider supplies only its size, colours, enabled state and properties. The position and
    // the angles are passed straight to drawRotarySlider, not taken from the slider's value or
    // rotary parameters.
    juce::Image drawKnob(tavrin::RotarySliderLookAndFeel& lookAndFeel, juce::Slider& slider, float position)
    {
        return renderWith(slider.getWidth(), slider.getHeight(),
                          [&](juce::Graphics& g)
                          {
                              lookAndFeel.drawRotarySlider(g, 0, 0, slider.getWidth(), slider.getHeight(), position,
                                                           startAngle, endAngle, slider);
                          });
    }
};

TEST_F(SliderLookAndFeelTest, KnobLayoutPutsTheTextBoxInsideTheRing)
{
    tavrin::RotarySliderLookAndFeel lookAndFeel(knobStack());
    EXPECT_FLOAT_EQ(DrawHelpers::getStyle(lookAndFeel.getConfigurationStack(), true).cornerSize, 2.5f);

    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setSize(40, 50);
    const auto layout = lookAndFeel.getSliderLayout(slider);
    EXPECT_EQ(layout.sliderBounds, juce::Rectangle<int>(0, 0, 40, 40));
    // The 40 by 50 slider keeps a square 40 by 40 knob at the top. The 20 by 18 text box is
    // centred on the knob's centre 20, 20 (x 10 to 30, y 11 to 29) instead of taking the rows
    // below.
    EXPECT_EQ(layout.textBoxBounds, juce::Rectangle<int>(10, 11, 20, 18));

    std::unique_ptr<juce::Label> textBox(lookAndFeel.createSliderTextBox(slider));
    EXPECT_NE(dynamic_cast<tavrin::LabelWithoutTextEditorPopup*>(textBox.get()), nullptr);
    EXPECT_EQ(textBox->getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_EQ(textBox->getJustificationType(), juce::Justification::centred);
    // Both flags start opposite to the expected result, so the checks show that
    // getInterceptsMouseClicks wrote each one. The label passes clicks on itself through to the
    // slider but not those on its children.
    bool self = true, children = false;
    textBox->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

// Probes on the ring left and right of the top: the value arc runs clockwise from the start angle.
TEST_F(SliderLookAndFeelTest, KnobShowsTheValueArcAndItsOutlineByState)
{
    tavrin::RotarySliderLookAndFeel lookAndFeel(knobStack());
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize(40, 40);
    colourSlider(slider);
    tavrin::test::RenderSheet sheet("RotarySliderLookAndFeel");

    // These work out to 4, 14 and 35, 14, mirror images left and right of the top.
    const auto leftOfTop = onRing(1.6f * juce::MathConstants<float>::pi);
    const auto rightOfTop = onRing(2.4f * juce::MathConstants<float>::pi);

    struct Case
    {
        float position;
        juce::Colour left, right;
    };
    // The midpoint of 1.24 pi to 2.76 pi is 2 pi, the top. At 0.5 the arc therefore covers the
    // left probe (1.6 pi) but not the right one (2.4 pi). At 0 neither is covered, at 1 both are.
    for (const auto& c : {Case{0.0f, ringColour, ringColour}, Case{0.5f, trackColour, ringColour},
                          Case{1.0f, trackColour, trackColour}})
    {
        SCOPED_TRACE(c.position);
        const auto image = sheet.add("at " + juce::String(c.position), drawKnob(lookAndFeel, slider, c.position));
        EXPECT_EQ(image.getPixelAt(leftOfTop.x, leftOfTop.y), c.left);
        EXPECT_EQ(image.getPixelAt(rightOfTop.x, rightOfTop.y), c.right);
        expectNear(image.getPixelAt(20, 0), juce::Colour(0xffa5a5a5)); // outline, pointer elsewhere
        EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0);             // the centre stays empty
    }

    // At the start the thumb is a 0.05 radian segment (under a pixel wide there) in its own colour;
    // at the end it has no width, and the arc reaches the end.
    const auto thumb = onRing(startAngle + 0.025f);
    // Red above 0x80 can only come from the yellow thumb; the ring and track have red 0x30 and
    // 0x20.
    EXPECT_GT(drawKnob(lookAndFeel, slider, 0.0f).getPixelAt(thumb.x, thumb.y).getRed(), 0x80);
    const auto atEnd = drawKnob(lookAndFeel, slider, 1.0f);
    slider.setColour(juce::Slider::thumbColourId, juce::Colours::red);
    const auto redThumbAtEnd = drawKnob(lookAndFeel, slider, 1.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(atEnd.getPixelAt(x, y), redThumbAtEnd.getPixelAt(x, y)) << x << ", " << y;

    slider.setEnabled(false);
    const auto disabled = sheet.add("disabled", drawKnob(lookAndFeel, slider, 0.5f));
    // Disabled, the top of the outline takes the colour knobStack set for the disabled state.
    expectNear(disabled.getPixelAt(20, 0), juce::Colour(0xff400000));
}

TEST_F(SliderLookAndFeelTest, KnobUnitCaptionSitsAtTheBottom)
{
    tavrin::RotarySliderLookAndFeel lookAndFeel(knobStack());
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize(40, 56);
    colourSlider(slider);

    // Rows 41 to 55 lie below the 40-pixel knob. They stay empty until the slider has a "unit"
    // property.
    EXPECT_TRUE(visibleBounds(drawKnob(lookAndFeel, slider, 0.5f), {0, 41, 40, 15}).isEmpty());
    slider.getProperties().set("unit", "Hz");
    EXPECT_FALSE(visibleBounds(drawKnob(lookAndFeel, slider, 0.5f), {0, 41, 40, 15}).isEmpty());
}

juce::MouseEvent doubleClickOn(juce::Component& component, juce::ModifierKeys mods)
{
    // Built like mouseUpOn but with click count 2 and the given modifier keys.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, juce::Time(), {1.0f, 1.0f}, juce::Time(), 2, false);
}

TEST_F(SliderLookAndFeelTest, ShiftDoubleClickRestoresTheDefaultValueWhenThereIsOne)
{
    juce::Slider slider;
    slider.setRange(0.0, 10.0);
    slider.setValue(7.0);

    tavrin::ResetSliderMouseListener listener;
    listener.mouseDoubleClick(doubleClickOn(slider, juce::ModifierKeys::shiftModifier));
    dispatchPending();
    // Shift is held, but no default has been attached, so the value stays.
    EXPECT_EQ(slider.getValue(), 7.0); // no "defaultValue" property

    // Stores 2.5 as the slider's "defaultValue" property. Passing nullopt later removes it again.
    tavrin::attachResetSliderMouseListener(slider, 2.5);
    listener.mouseDoubleClick(doubleClickOn(slider, {}));
    dispatchPending();
    EXPECT_EQ(slider.getValue(), 7.0); // Shift not held

    listener.mouseDoubleClick(doubleClickOn(slider, juce::ModifierKeys::shiftModifier));
    // The reset is awaited with runUntil rather than checked right after dispatchPending.
    EXPECT_TRUE(runUntil([&] { return slider.getValue() == 2.5; }));

    tavrin::attachResetSliderMouseListener(slider, std::nullopt);
    EXPECT_TRUE(slider.getProperties()["defaultValue"].isVoid());
}

TEST_F(SliderLookAndFeelTest, PlainDoubleClickOpensTheKnobsValueTextBox)
{
    tavrin::RotarySliderLookAndFeel lookAndFeel(knobStack());
    // The listener comes from the look-and-feel itself, cast to the rotary listener type the test
    // drives.
    tavrin::RotarySliderLookAndFeelCustomMouseListener& listener =
        *dynamic_cast<tavrin::RotarySliderLookAndFeelCustomMouseListener*>(lookAndFeel.getCustomMouseListener());

    juce::Slider withoutTextBox(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // A slider without a text box has nothing to open; the call must just return.
    listener.mouseDoubleClick(doubleClickOn(withoutTextBox, {})); // nothing to open

    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    // Assigning the look-and-feel makes the slider build its text box through createSliderTextBox,
    // which becomes child 0 once the slider has a size.
    slider.setLookAndFeel(&lookAndFeel);
    slider.setSize(40, 50);
    auto* textBox = dynamic_cast<juce::Label*>(slider.getChildComponent(0));
    ASSERT_NE(textBox, nullptr);

    listener.mouseDoubleClick(doubleClickOn(slider, juce::ModifierKeys::shiftModifier));
    // A double-click with Shift held is left to the reset listener and opens no editor.
    EXPECT_EQ(textBox->getCurrentTextEditor(), nullptr);
    listener.mouseDoubleClick(doubleClickOn(slider, {}));
    ASSERT_NE(textBox->getCurrentTextEditor(), nullptr);
    // The editor that opens has its popup menu turned off.
    EXPECT_FALSE(textBox->getCurrentTextEditor()->isPopupMenuEnabled());
    slider.setLookAndFeel(nullptr);
}

class LinearSliderTest : public SliderLookAndFeelTest
{
protected:
    LinearSliderTest()
    {
        DrawHelpers::Configuration configuration;
        configuration.enabled.fillColour = juce::Colour(0xff202020);
        configuration.disabled = configuration.enabled;
        // The 0.5 puts the zero point in the middle of the track. The converter yields the signed
        // one-decimal texts checked below ("-50.0", "+50.0"). The same dark fill is used in both
        // states, so the disabled bar is measured over a known body.
        tavrin::LinearSliderStyle style({}, true, 0.5f, {}, {});
        lookAndFeel = std::make_unique<tavrin::LinearSliderLookAndFeel>(
            DrawHelpers::ConfigurationStack{configuration}, style,
            std::make_unique<tavrin::NumericStringConverter<double>>(1, true, 5, false));
        slider.setSize(200, 20);
        slider.setRange(-100.0, 100.0);
        colourSlider(slider);
    }

    juce::Image draw(float sliderPos)
    {
        // The track area runs from x 2 over 196 pixels, and the minimum and maximum positions are
        // 2 and 198. sliderPos is in pixels, not values.
        return renderWith(
            200, 20,
            [&](juce::Graphics& g)
            { lookAndFeel->drawLinearSlider(g, 2, 0, 196, 20, sliderPos, 2, 198, juce::Slider::LinearBar, slider); });
    }

    // The columns holding the text's own colour.
    juce::Range<int> textColumns(const juce::Image& image)
    {
        // Starts empty and grows to span every column where a pixel matches the text colour. It
        // stays empty if no text pixel is found.
        juce::Range<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getGreen() > 0xc0 && image.getPixelAt(x, y).getRed() < 0x40)
                    columns = columns.isEmpty() ? juce::Range<int>(x, x + 1) : columns.getUnionWith(x);
        return columns;
    }

    std::unique_ptr<tavrin::LinearSliderLookAndFeel> lookAndFeel;
    juce::Slider slider{juce::Slider::LinearBar, juce::Slider::NoTextBox};
};

TEST_F(LinearSliderTest, TextGoesToTheSideOfTheZeroPointAwayFromTheBar)
{
    tavrin::test::RenderSheet sheet("LinearSliderLookAndFeel");
    EXPECT_EQ(lookAndFeel->getSliderLayout(slider).sliderBounds, juce::Rectangle<int>(2, 0, 196, 20));
    // The bar keeps a 2-pixel margin each side. There is no text box: the value text is drawn by
    // drawLinearSlider over the bar.
    EXPECT_TRUE(lookAndFeel->getSliderLayout(slider).textBoxBounds.isEmpty());

    // The zero point: 198 x 0.5 + 1 = 100.
    slider.setValue(-50.0);
    const auto leftBar = sheet.add("-50", draw(50.0f));
    EXPECT_EQ(lookAndFeel->getStyle().valueText, "-50.0");
    // At -50 the bar runs left from the zero point at column 100, so the text must begin at or
    // right of it.
    EXPECT_GE(textColumns(leftBar).getStart(), 100);
    EXPECT_EQ(leftBar.getPixelAt(75, 10), trackColour);
    // Column 75 lies inside the bar between 50 and 100. At column 50 the yellow thumb line gives
    // red 0xff, which the track and body lack.
    EXPECT_EQ(leftBar.getPixelAt(50, 10).getRed(), 0xff); // the thumb line

    slider.setValue(50.0);
    const auto rightBar = sheet.add("+50", draw(150.0f));
    EXPECT_EQ(lookAndFeel->getStyle().valueText, "+50.0");
    // At +50 the bar runs right of the zero point, so the text must end by column 101, on its
    // left.
    EXPECT_LE(textColumns(rightBar).getEnd(), 101);
    EXPECT_EQ(rightBar.getPixelAt(125, 10), trackColour);

    slider.setEnabled(false);
    const auto disabled = sheet.add("disabled", draw(150.0f));
    // The bar faded to alpha 0.2 and saturation 0.1, over the body.
    const auto expected = juce::Colour(0xff202020).overlaidWith(trackColour.withAlpha(0.2f).withSaturation(0.1f));
    const auto actual = disabled.getPixelAt(125, 10);
    EXPECT_NEAR(actual.getRed(), expected.getRed(), 2);
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 2);
}

} // namespace
