/*
 * Keeps frames in order, tracks their common bounds, cycles through them and cuts vertical sprite
 * sheets into frames of equal height.
 */
#include "framework/ui/ImageFrameList.h"

#include "framework/ui/EmbeddedPng.h"

#include <UiArtwork.h>

namespace tavrin
{

void ImageFrameList::addFrame(const juce::Image& image)
{
    frames.add(image);

    // Image bounds start at the origin, so the union is the largest width by the largest height:
    // 40×20 and 30×50 give 40×50. Empty frames are kept but add nothing.
    if (image.getWidth() > 0 && image.getHeight() > 0)
        bounds = bounds.isEmpty() ? image.getBounds() : bounds.getUnion(image.getBounds());
}

juce::Image ImageFrameList::getFrame(int index) const
{
    return juce::isPositiveAndBelow(index, frames.size()) ? frames.getReference(index) : juce::Image();
}

juce::Image ImageFrameList::nextFrame()
{
    if (frames.isEmpty())
        return {};

    // Advances before returning, so with three frames successive calls return 1, 2, 0.
    currentIndex = (currentIndex + 1) % frames.size();
    return frames.getReference(currentIndex);
}

void ImageFrameList::drawFirstFrame(juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto first = getFrame(0);

    if (first.isNull() || g.isClipEmpty())
        return;

    // stretchToFit fills the area without keeping the aspect ratio.
    const auto transform = juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit(first.getBounds().toFloat(), area);
    g.drawImageTransformed(first, transform);
}

std::unique_ptr<ImageFrameList> ImageFrameList::subList(int end) const
{
    auto list = std::make_unique<ImageFrameList>();

    // Starts at 1, leaving out frame 0; an end of 1 or less gives an empty list.
    for (int i = 1; i < end; ++i)
        list->addFrame(getFrame(i));

    return list;
}

std::unique_ptr<ImageFrameList> ImageFrameList::fromSpriteSheet()
{
    return cutSpriteSheet(loadEmbeddedPng(UiArtwork::LearnKeySprites_png, UiArtwork::LearnKeySprites_pngSize),
                          spriteSheetFrames);
}

std::unique_ptr<ImageFrameList> ImageFrameList::cutSpriteSheet(const juce::Image& sheet, int frameCount)
{
    auto list = std::make_unique<ImageFrameList>();
    // A 620 px sheet with 62 frames gives 10 px per frame. A frame count of zero or less gives no
    // frames.
    const int frameHeight = frameCount > 0 ? juce::roundToInt(sheet.getHeight() / static_cast<double>(frameCount)) : 0;

    for (int i = 0; i < frameCount; ++i)
        list->addFrame(sheet.isValid() ? sheet.getClippedImage({0, i * frameHeight, sheet.getWidth(), frameHeight})
                                       : juce::Image());

    return list;
}

} // namespace tavrin
