#pragma once

// A button that is only a picture: drawn as it is at rest, under a faint white silhouette of itself
// while the pointer is over it and a faint black one while it is pressed. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::melvora
{

class SimpleImageButton : public juce::Button
{
public:
    SimpleImageButton(const juce::Image& picture, juce::RectanglePlacement placement, const juce::String& name);

protected:
    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Image image;
    juce::RectanglePlacement placement;
};

} // namespace tavrin::melvora
