#pragma once

// The flat horizontal bar: a rounded box; a value bar that grows out of a zero point which may sit
// anywhere on the track; a one-line thumb; the value text on the bar's far side, drawn again in a
// contrasting colour where the bar covers it; an icon at either end if given. The track is inset by the thumb width on
// both sides. Message thread.

#include "framework/binding/ValueConverter.h"
#include "framework/ui/DrawHelperLookAndFeel.h"

#include <memory>
#include <string>

namespace tavrin
{

struct LinearSliderStyle
{
    LinearSliderStyle() = default;
    LinearSliderStyle(juce::String text, bool textOnOppositeSide, float zeroAt, juce::Image left, juce::Image right)
        : valueText(std::move(text)),
          textOppositeBar(textOnOppositeSide),
          zeroProportion(zeroAt),
          leftIcon(std::move(left)),
          rightIcon(std::move(right))
    {
    }

    juce::String valueText;       // rebuilt at each paint when a converter is set
    bool textOppositeBar = false; // false: the text is centred over the whole track
    float zeroProportion = 0.0f;  // where the bar starts, as a proportion of the track (clamped 0..1)
    bool drawValueBar = true;
    int thumbWidth = 2;
    juce::Image leftIcon;
    juce::Image rightIcon;
};

class LinearSliderLookAndFeel : public DrawHelperLookAndFeel
{
public:
    using Converter = ValueConverter<std::string, double>;

    LinearSliderLookAndFeel(const DrawHelpers::ConfigurationStack& stack, LinearSliderStyle style,
                            std::unique_ptr<Converter> valueConverter);

    LinearSliderStyle getStyle() const { return style; }

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle sliderStyle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

private:
    void drawIcons(juce::Graphics& g, float width, float height);

    LinearSliderStyle style;
    std::unique_ptr<Converter> valueConverter;
};

} // namespace tavrin
