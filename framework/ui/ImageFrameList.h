#pragma once

// An ordered list of images (frames, null ones allowed) with the union of the sizes of the non-empty
// ones, and a loader that cuts the embedded learn-key sprite sheet (62 frames stacked vertically)
// into frames. Message thread.

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace tavrin
{

class ImageFrameList
{
public:
    static constexpr int spriteSheetFrames = 62;

    void addFrame(const juce::Image& image);

    // Null outside 0 .. count - 1.
    juce::Image getFrame(int index) const;

    // Advances to the following frame (wrapping) and returns it; a null image for an empty list.
    juce::Image nextFrame();

    int getNumFrames() const { return frames.size(); }
    juce::Rectangle<int> getBounds() const { return bounds; }
    juce::Rectangle<float> getBoundsHalved() const { return bounds.toFloat() * 0.5f; }

    // Frame 0 stretched into the area; nothing when there is no frame.
    void drawFirstFrame(juce::Graphics& g, juce::Rectangle<float> area) const;

    // Frames 1 .. end - 1, a null image for each index past the last frame.
    std::unique_ptr<ImageFrameList> subList(int end) const;

    // The embedded sheet's 62 frames; 62 null frames when it cannot be decoded.
    static std::unique_ptr<ImageFrameList> fromSpriteSheet();

    // The same cutting for any sheet, for the given number of frames stacked from the top.
    static std::unique_ptr<ImageFrameList> cutSpriteSheet(const juce::Image& sheet, int frameCount);

private:
    juce::Array<juce::Image> frames;
    int currentIndex = 0;
    juce::Rectangle<int> bounds;
};

} // namespace tavrin
