/*
 * Draws a knob as a ring painted in layers: background, a value arc, a thin thumb, two radial
 * shadow gradients and an open outline, then the unit caption under it. The text box and layout
 * put the value text inside the ring.
 */
#include "framework/ui/RotarySliderLookAndFeel.h"

#include "framework/ui/LabelWithoutTextEditorPopup.h"

#include <cmath>

namespace tavrin
{
namespace
{
// Inner radius of the ring as a proportion of its outer radius, and the thumb's angular width.
constexpr float ringProportion = 0.7f;
// In radians, like the slider's rotary angles.
constexpr float thumbAngle = 0.05f;

// A piece of the annulus between two angles, with its hole at ringProportion of the box's radius.
juce::Path ringSegment(juce::Rectangle<float> box, float from, float to)
{
    juce::Path segment;
    segment.addPieSegment(box, from, to, ringProportion);
    return segment;
}

// With angle zero at twelve o'clock and angles growing clockwise: angle 0 with radius 10 gives
// (c.x, c.y - 7).
juce::Point<float> onInnerCircle(juce::Point<float> centre, float radius, float angle)
{
    return {centre.x + ringProportion * radius * std::sin(angle), centre.y - ringProportion * radius * std::cos(angle)};
}
} // namespace

RotarySliderLookAndFeel::RotarySliderLookAndFeel(const DrawHelpers::ConfigurationStack& stack)
    : DrawHelperLookAndFeel(stack)
{
    configurationStack.back().enabled.cornerSize -= 1.5f;
}

void RotarySliderLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& cfg = DrawHelpers::getConfiguration(configurationStack);
    // The largest square inside the bounds, one pixel smaller and never negative: 60 x 50 gives d
    // = 49.
    const float d = static_cast<float>(juce::jmax(0, juce::jmin(width, height) - 1));
    const float left = static_cast<float>(x) + 0.5f;
    const float top = static_cast<float>(y) + 0.5f;
    const juce::Point<float> c(left + d / 2.0f, top + d / 2.0f);
    const float r = d / 2.0f;
    const juce::Rectangle<float> box(left, top, d, d);

    const bool hover = slider.isMouseOver(false) && slider.isEnabled();
    // Linear in sliderPos: a start of -2.5, an end of 2.5 and a position of 0.5 give 0.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    // The whole track. It is kept so that both shadow layers can be clipped to the same ring.
    const auto ring = ringSegment(box, rotaryStartAngle, rotaryEndAngle);
    g.setColour(slider.findColour(juce::Slider::backgroundColourId));
    g.fillPath(ring);
    g.setColour(slider.findColour(juce::Slider::trackColourId));
    g.fillPath(ringSegment(box, rotaryStartAngle, angle));
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // Clamped at the end, so at sliderPos 1 the thumb runs from the end to the end and draws
    // nothing.
    g.fillPath(ringSegment(box, angle, juce::jmin(rotaryEndAngle, angle + thumbAngle)));

    const auto shadow = cfg.enabled.topShadowColour;
    // The gradient's radius is r. It holds the shadow colour out to 0.7 r, which is the ring's
    // inner edge, then fades out by 0.757 r, so only a thin band along the inner edge darkens.
    juce::ColourGradient inner(shadow, c, juce::Colours::transparentBlack, {left, c.y}, true);
    inner.addColour(0.7, shadow);
    inner.addColour(0.757, juce::Colours::transparentBlack);
    g.setGradientFill(inner);
    g.fillPath(ring);

    // The gradient is centred 2 px below the knob's centre and has a radius of r + 1. With r = 24,
    // the top of the outer rim lies 26 px away, past the end of the gradient, so it takes the full
    // shadow. The bottom of the rim is 22/25 = 0.88 out, still inside the transparent part.
    juce::ColourGradient lower(juce::Colours::transparentBlack, {c.x, c.y + 2.0f}, shadow, {left - 1.0f, c.y + 2.0f},
                               true);
    lower.addColour(0.886, juce::Colours::transparentBlack);
    g.setGradientFill(lower);
    g.fillPath(ring);

    juce::Path outline;
    // The path runs from the inner edge at the start angle, along the outer circle, and back to
    // the inner edge at the end angle; it is left open along the inner edge.
    outline.startNewSubPath(onInnerCircle(c, r, rotaryStartAngle));
    outline.addCentredArc(c.x, c.y, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, false);
    outline.lineTo(onInnerCircle(c, r, rotaryEndAngle));
    g.setColour(slider.isEnabled() ? (hover ? cfg.enabled.onOutlineColour : cfg.enabled.highlightedOutlineColour)
                                   : cfg.disabled.highlightedOutlineColour);
    // The thickness is the enabled one even for a disabled slider. Butt caps stop the ends at the
    // inner edge.
    g.strokePath(outline, juce::PathStrokeType(cfg.enabled.outlineThickness, juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));

    g.setColour(slider.findColour(juce::Slider::textBoxTextColourId));
    // A slider without a "unit" property gets empty text here.
    g.drawText(slider.getProperties()["unit"].toString(),
               juce::Rectangle<float>(0.5f, 0.0f, static_cast<float>(slider.getWidth()),
                                      static_cast<float>(slider.getHeight())),
               juce::Justification::centredBottom, true);
}

juce::Label* RotarySliderLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = new LabelWithoutTextEditorPopup({}, {});
    label->setBorderSize(juce::BorderSize<int>(0));
    label->setColour(juce::Label::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    label->setJustificationType(juce::Justification::centred);
    // Clicks on the text go to the knob; an open editor still takes its own.
    label->setInterceptsMouseClicks(false, true);
    return label;
}

juce::Slider::SliderLayout RotarySliderLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    // The knob is a square of side min(width, height). The text box is inset by fractions of the
    // height: a 60 x 60 slider gets {12, 13, 36, 34}. A 40 x 100 slider gets insets larger than
    // the square, and the text box is clamped to 0 x 0.
    const int size = juce::jmin(slider.getWidth(), slider.getHeight());
    const int dx = static_cast<int>(0.2 * slider.getHeight());
    const int dy = static_cast<int>(0.23 * slider.getHeight());

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = {0, 0, size, size};
    layout.textBoxBounds = {dx, dy, juce::jmax(0, size - 2 * dx), juce::jmax(0, size - 2 * dy)};
    return layout;
}

} // namespace tavrin
