#include "framework/ui/ToggleButton.h"

#include "framework/ui/DrawHelpers.h"
#include "framework/ui/Palette.h"

namespace tavrin
{

juce::Colour findFirstSpecifiedColour(const juce::WeakReference<juce::Component>& component,
                                      const juce::Array<int>& colourIds, juce::Colour fallback)
{
    auto* c = component.get();
    if (c == nullptr)
        return fallback;

    for (int id : colourIds)
    {
        if (c->isColourSpecified(id))
            return c->findColour(id, false);

        auto& lookAndFeel = c->getLookAndFeel();
        if (lookAndFeel.isColourSpecified(id))
            return lookAndFeel.findColour(id);
    }

    return fallback;
}

namespace Components
{

ToggleButton::ToggleButton(PaintRoutine routine, const juce::String& onText, const juce::String& offText)
    : juce::Button(onText), paintRoutine(routine)
{
    setClickingTogglesState(true);
    setTexts(*this, onText, offText);
}

void ToggleButton::setTexts(juce::Component& component, const juce::String& onText, const juce::String& offText)
{
    component.getProperties().set(tvr::OnTextId, onText);
    component.getProperties().set(tvr::OffTextId, offText);
}

void ToggleButton::paintButton(juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    if (paintRoutine != nullptr)
        paintRoutine(g, *this, shouldDrawButtonAsDown);
}

} // namespace Components

void paintToggleSwitch(juce::Graphics& g, juce::Button& button, bool)
{
    namespace Id = ToggleSwitchColourIds;
    const bool isOn = button.getToggleState();
    const float brightness = button.isEnabled() ? 1.0f : 0.5f;
    const juce::WeakReference<juce::Component> self(&button);

    const auto colour = [&](int onId, int offId, int familyId, juce::uint32 fallback)
    {
        const auto ids = isOn ? juce::Array<int>{onId, familyId} : juce::Array<int>{offId, onId, familyId};
        return findFirstSpecifiedColour(self, ids, juce::Colour(fallback)).withMultipliedBrightness(brightness);
    };

    const auto& properties = button.getProperties();
    const auto onText = properties[tvr::OnTextId].toString();
    const auto offText = properties[tvr::OffTextId].toString();
    const float W = static_cast<float>(button.getWidth());
    const float H = static_cast<float>(button.getHeight());

    float x0 = 0.0f, w0 = W;

    if (onText.isNotEmpty() || offText.isNotEmpty())
    {
        const auto name = properties[tvr::FontNameId].toString();
        const auto style = properties[tvr::FontTypefaceNameId].toString();
        g.setFont(juce::Font(name.isNotEmpty() ? name : juce::Font::getDefaultSansSerifFontName(),
                             style.isNotEmpty() ? style : juce::String("Regular"), H * 0.8f));
        g.setColour(colour(Id::captionOn, Id::captionOff, Id::familyCaption, 0xffa5d2ff));

        // A quarter of the width each, rounded half to even.
        const float q = static_cast<float>(std::nearbyint(W * 0.25f));

        if (offText.isNotEmpty())
        {
            const juce::Rectangle<float> area(x0, 0.0f, juce::jmin(q, w0), H);
            x0 += area.getWidth();
            w0 -= area.getWidth();
            g.fillPath(DrawHelpers::createTextPath(offText, g.getCurrentFont(), area, juce::Justification::centredRight));
        }

        if (onText.isNotEmpty())
        {
            const juce::Rectangle<float> area(x0 + w0 - juce::jmin(q, w0), 0.0f, juce::jmin(q, w0), H);
            w0 -= area.getWidth();
            g.fillPath(DrawHelpers::createTextPath(onText, g.getCurrentFont(), area, juce::Justification::centredLeft));
        }
    }

    const float dx = w0 * 0.1f, dy = H * 0.2f;
    const juce::Rectangle<float> track(x0 + dx, dy, juce::jmax(w0 - 2.0f * dx, 0.0f), juce::jmax(H - 2.0f * dy, 0.0f));
    const int radius = static_cast<int>(properties[tvr::roundedOutlineCornerRadiusInPx]);
    const int shadow = static_cast<int>(properties[tvr::ShadowWidthInPxId]);

    DrawHelpers::drawRoundedRectangle(g, track, static_cast<float>(radius), 1.0f,
                                      colour(Id::trackFillOn, Id::trackFillOff, Id::familyTrackFill, 0x00ffffff),
                                      colour(Id::trackOutlineOn, Id::trackOutlineOff, Id::familyTrackOutline, 0xff9c9c9c),
                                      static_cast<float>(shadow),
                                      colour(Id::trackShadowOn, Id::trackShadowOff, Id::familyTrackShadow, 0xff171817));

    const auto inner = track.reduced(2.0f).withWidth(juce::jmax(track.getWidth() - 4.0f, 0.0f))
                           .withHeight(juce::jmax(track.getHeight() - 4.0f, 0.0f));
    const float knobWidth = juce::jmin(static_cast<float>(juce::roundToInt(inner.getWidth() * 0.4f)), inner.getWidth());
    const juce::Rectangle<float> knob(isOn ? inner.getRight() - knobWidth : inner.getX(), inner.getY(), knobWidth,
                                      inner.getHeight());

    // The knob's fill and outline are one colour, so no outline is stroked. A radius below 2 would
    // give the knob a negative corner size; it gets square corners instead.
    const auto knobColour = findFirstSpecifiedColour(self, isOn ? juce::Array<int>{Id::knobOn} : juce::Array<int>{Id::knobOff, Id::knobOn},
                                                     juce::Colours::white)
                                .withMultipliedBrightness(brightness);
    DrawHelpers::drawRoundedRectangle(g, knob, juce::jmax(0.0f, static_cast<float>(radius) - 2.0f), 1.0f, knobColour,
                                      knobColour, 0.0f, juce::Colour(0x00ffffff));
}

} // namespace tavrin
