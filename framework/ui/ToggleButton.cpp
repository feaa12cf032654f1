/*
 * A Button that toggles on click and hands all painting to a plain function pointer, plus the
 * colour lookup its painters use. The captions live in the component's properties instead of
 * members, so a painter needs nothing but the button and any component can carry them.
 */
#include "framework/ui/ToggleButton.h"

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
        // Ids are tried in order and, for each id, the component's own colour before its
        // look-and-feel's.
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
    : juce::Button(onText),
      paintRoutine(routine)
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
    // A null routine paints nothing.
    if (paintRoutine != nullptr)
        paintRoutine(g, *this, shouldDrawButtonAsDown);
}

} // namespace Components

} // namespace tavrin
