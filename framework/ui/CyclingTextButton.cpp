/*
 * Keeps the index of the shown text; clicks, setTexts and selectText all go through select, which
 * notifies listeners only on a real change.
 */
#include "framework/ui/CyclingTextButton.h"

namespace tavrin
{

void CyclingTextButton::setTexts(const juce::StringArray& newTexts)
{
    texts = newTexts;
    // Reset so select(0) counts as a change; with no texts the index stays -1 and the button stays
    // blank.
    currentIndex = -1;
    setButtonText({});
    select(0);
}

void CyclingTextButton::showNext()
{
    select(currentIndex + 1 < texts.size() ? currentIndex + 1 : 0);
}

void CyclingTextButton::select(int index)
{
    if (!juce::isPositiveAndBelow(index, texts.size()) || index == currentIndex)
        return;

    currentIndex = index;
    setButtonText(texts[index]);

    for (int i = listeners.size(); --i >= 0;)
        listeners[i]->textChanged(*this);
}

void CyclingTextButton::selectText(const juce::String& text)
{
    // No match gives -1, which select ignores.
    select(texts.indexOf(text, false));
}

int CyclingTextButton::getWidthToFitTexts()
{
    constexpr int padding = 16;
    if (texts.isEmpty())
        return padding;

    const auto font = getLookAndFeel().getTextButtonFont(*this, getHeight());
    float widest = 0.0f;
    for (const auto& text : texts)
        widest = juce::jmax(widest, font.getStringWidthFloat(text));

    return padding + static_cast<int>(widest);
}

} // namespace tavrin
