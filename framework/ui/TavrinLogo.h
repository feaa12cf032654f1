#pragma once

// Shows a drawable (the maker's logo) centred and scaled to fit, keeping its proportions; a size
// without area leaves its placement as it was. Owns the drawable. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tavrin
{

class TavrinLogo : public juce::Component
{
public:
    explicit TavrinLogo(std::unique_ptr<juce::Drawable> logo);

    juce::Drawable* getDrawable() const { return drawable.get(); }

    void resized() override;

private:
    std::unique_ptr<juce::Drawable> drawable;
};

} // namespace tavrin
