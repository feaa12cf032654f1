/*
 * Paints the slider in layers. First come the body, the value text, the value bar and the thumb
 * line, then the shading and outline over them. Next the text is drawn again, clipped to the bar,
 * then the icons in a lighter shade, and last the icons again in a darker shade left of the thumb.
 * getSliderLayout insets the track by the thumb width on each side, which sets the range sliderPos
 * arrives in.
 */
#include "framework/ui/LinearSliderLookAndFeel.h"

namespace tavrin
{
namespace
{
constexpr float iconMargin = 5.0f;

void drawValueText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.drawFittedText(text, area.toNearestInt(), juce::Justification::centred, 1, 0.0f);
}
} // namespace

LinearSliderLookAndFeel::LinearSliderLookAndFeel(const DrawHelpers::ConfigurationStack& stack, LinearSliderStyle s,
                                                 std::unique_ptr<Converter> converter)
    : DrawHelperLookAndFeel(stack),
      style(std::move(s)),
      valueConverter(std::move(converter))
{
}

void LinearSliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int, int, int, int height, float sliderPos, float,
                                               float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& cfg = DrawHelpers::getConfiguration(configurationStack);
    const float W = static_cast<float>(slider.getWidth());
    const float H = static_cast<float>(slider.getHeight());
    const bool enabled = slider.isEnabled();
    // The outline thickness and the icons' base colour follow the current state; the body fill
    // does not.
    const auto& st = enabled ? cfg.enabled : cfg.disabled;

    const auto track = slider.findColour(juce::Slider::trackColourId);
    // Disabled, the bar keeps its hue at 20% alpha and 0.1 saturation.
    const auto barColour = enabled ? track : track.withAlpha(0.2f).withSaturation(0.1f);

    // The enabled style's fill in both states.
    const auto body = DrawHelpers::createRoundedRectanglePath({0.0f, 0.0f, W, H}, cfg.enabled.cornerSize);
    g.setColour(cfg.enabled.fillColour);
    g.fillPath(body);

    // The outline thickness is truncated to whole pixels and the track is inset by it on each
    // side. For example, W 200 and thickness 1.5 give m 1 and a track width of 198.
    const int m = static_cast<int>(st.outlineThickness);
    const float trackWidth = static_cast<float>(juce::jmax(0, static_cast<int>(W) - 2 * m));
    const float trackHeight = static_cast<float>(juce::jmax(0, static_cast<int>(H) - 2 * m));
    // The track proportion is offset by the unrounded thickness: proportion 0.5, track 198 and
    // thickness 1.5 give a zeroX of 100.5.
    const float zeroX = trackWidth * juce::jlimit(0.0f, 1.0f, style.zeroProportion) + st.outlineThickness;

    juce::Rectangle<float> textArea(static_cast<float>(m), static_cast<float>(m), trackWidth, trackHeight);
    if (style.textOppositeBar)
    {
        const int z = static_cast<int>(zeroX);
        // A bar right of zero puts the text left of zero, otherwise right of it. With z 100, m 1
        // and a track of 198, the left area is x 1, width 99, and the right area is x 100, width
        // 99.
        textArea = sliderPos > zeroX
                       ? juce::Rectangle<int>(juce::jmin(z, m), m, juce::jmax(0, z - m), static_cast<int>(trackHeight))
                             .toFloat()
                       : juce::Rectangle<int>(z, m, juce::jmax(0, static_cast<int>(trackWidth) - z + m),
                                              static_cast<int>(trackHeight))
                             .toFloat();
    }

    if (valueConverter != nullptr)
    {
        std::string text;
        // A failed conversion keeps the text from the previous paint.
        if (valueConverter->convertBack(slider.getValue(), text))
            style.valueText = juce::String(text) + slider.getTextValueSuffix();
    }

    if (style.valueText.isNotEmpty())
    {
        g.setColour(slider.findColour(juce::Slider::textBoxTextColourId));
        drawValueText(g, style.valueText, textArea);
    }

    // The bar runs from zero to the thumb on whichever side the thumb lies, so its width is never
    // negative.
    const int lo = juce::roundToInt(juce::jmin(sliderPos, zeroX));
    const int hi = juce::roundToInt(juce::jmax(sliderPos, zeroX));
    const juce::Rectangle<int> bar(lo, m, juce::jmax(0, hi - lo), static_cast<int>(trackHeight));
    if (style.drawValueBar)
    {
        g.setColour(barColour);
        g.fillRect(bar);
    }

    const auto thumb = slider.findColour(juce::Slider::thumbColourId);
    g.setColour(enabled ? thumb : thumb.withAlpha(0.2f));
    // The thumb's x is truncated to a whole pixel. It runs from the top inset to the height less
    // the outline thickness, as thick as thumbWidth.
    const float thumbX = static_cast<float>(static_cast<int>(sliderPos));
    g.drawLine(thumbX, static_cast<float>(m), thumbX,
               static_cast<float>(static_cast<int>(height - st.outlineThickness)),
               static_cast<float>(style.thumbWidth));

    // Drawn after the bar and the thumb so the shading and outline lie over them.
    DrawHelpers::shadeTopAndSides(configurationStack, g, body, enabled);
    DrawHelpers::drawPathInBox(configurationStack, g, body, false, slider.isMouseOver(true) && enabled, enabled);

    // The text again over the bar, in a colour that reads on it. The clip stays reduced to the end.
    if (style.valueText.isNotEmpty())
    {
        const auto clip = g.getClipBounds();
        // The clip now covers only the bar's span, so the icon passes below are confined to it
        // too.
        g.reduceClipRegion(lo, clip.getY(), hi - lo, clip.getHeight());
        g.setColour(barColour.contrasting(1.0f));
        drawValueText(g, style.valueText, textArea);
    }

    // Disabled, the alpha is scaled to 40%: 200 becomes 80.
    const auto base = enabled ? st.fillColour
                              : st.fillColour.withAlpha(static_cast<juce::uint8>(
                                    juce::jmin(255, juce::roundToInt(st.fillColour.getAlpha() * 0.4f))));
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setColour(base.brighter(0.4f));
    drawIcons(g, W, H);

    if (style.drawValueBar)
    {
        const auto clip = g.getClipBounds();
        // Cut at the thumb's truncated x, so the part of the icons left of the thumb is painted
        // darker over the lighter pass.
        g.reduceClipRegion(clip.getX(), clip.getY(), static_cast<int>(sliderPos) - clip.getX(), clip.getHeight());
        g.setColour(base.darker(0.4f));
        drawIcons(g, W, H);
    }
}

void LinearSliderLookAndFeel::drawIcons(juce::Graphics& g, float width, float height)
{
    // Up to 0.8 of the height, in proportion, 5 pixels in from each end, centred vertically.
    const auto iconArea = [width, height](const juce::Image& icon, bool atRight)
    {
        // The icon keeps its own height unless that exceeds 0.8 of the slider's, and its width
        // stays in proportion. For example, a 32 x 16 icon with H 30 gives 16 x 32, and at the
        // right x = W - 37.
        const float h = juce::jmin(static_cast<float>(icon.getHeight()), 0.8f * height);
        const float w =
            h > 0.0f ? static_cast<float>(icon.getWidth()) / static_cast<float>(icon.getHeight()) * h : 0.0f;
        const float x = atRight ? width - w - iconMargin : iconMargin;
        // Rounded outward to whole pixels, so the box never cuts the icon.
        return juce::Rectangle<float>(x, 0.5f * height - 0.5f * h, w, h).getSmallestIntegerContainer();
    };

    if (style.leftIcon.isValid())
        DrawHelpers::drawImageWithin(g, style.leftIcon, iconArea(style.leftIcon, false),
                                     juce::RectanglePlacement::centred);
    if (style.rightIcon.isValid())
        DrawHelpers::drawImageWithin(g, style.rightIcon, iconArea(style.rightIcon, true),
                                     juce::RectanglePlacement::centred);
}

juce::Slider::SliderLayout LinearSliderLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // For example, width 100 and thumbWidth 2 give x 2 and width 96; a slider narrower than two
    // thumbs gives width 0.
    layout.sliderBounds = {style.thumbWidth, 0,
                           juce::jmax(0, juce::jmax(0, slider.getWidth() - style.thumbWidth) - style.thumbWidth),
                           slider.getHeight()};
    return layout;
}

} // namespace tavrin
