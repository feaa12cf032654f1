#pragma once

// A text button that shows one of a list of texts and moves to the next (wrapping) when clicked.
// Listeners are told of each change, last-registered first. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class CyclingTextButton : public juce::TextButton
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void textChanged(CyclingTextButton& button) = 0;
    };

    // Replaces the texts and shows the first one.
    void setTexts(const juce::StringArray& newTexts);

    void showNext();
    // Ignored for an index outside the texts or the one shown.
    void select(int index);
    // Exact, case-sensitive match; ignored when no text matches.
    void selectText(const juce::String& text);

    juce::String getCurrentText() const { return texts[currentIndex]; }
    int getCurrentIndex() const { return currentIndex; }

    // Wide enough for the widest text in the look-and-feel's button font, plus 16 pixels.
    int getWidthToFitTexts();

    void addListener(Listener* listener) { listeners.addIfNotAlreadyThere(listener); }
    void removeListener(Listener* listener) { listeners.removeFirstMatchingValue(listener); }

protected:
    void clicked() override { showNext(); }

private:
    juce::StringArray texts;
    int currentIndex = -1;
    juce::Array<Listener*> listeners;
};

} // namespace tavrin
