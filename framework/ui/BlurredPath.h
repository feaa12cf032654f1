#pragma once

// A drawable that paints the blurred shadow of a path, and addBlurredPaths, which puts one behind a
// drawable for every path drawn below it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class BlurredPath : public juce::Drawable
{
public:
    // The shadow is drawn for the path moved to the origin, whole pixels.
    BlurredPath(const juce::Path& path, const juce::DropShadow& shadow);
    BlurredPath(const juce::Path& source, const juce::Path& outlineOfShadow, const juce::DropShadow& look);

    void paint(juce::Graphics& g) override;
    std::unique_ptr<juce::Drawable> createCopy() const override;
    juce::Path getOutlineAsPath() const override { return path; }
    juce::Rectangle<float> getDrawableBounds() const override { return path.getBounds(); }

private:
    juce::Path path;
    juce::Path shadowPath;
    juce::DropShadow shadow;
};

// Adds, behind everything in drawable, a BlurredPath for each juce::DrawablePath below it (found
// once, before adding). Nothing for a fully transparent shadow.
void addBlurredPaths(juce::Component& drawable, const juce::DropShadow& shadow);

} // namespace tavrin
