#pragma once

// Writes what a test painted as a PNG beside the test executable, so that a person can look at it.

#include <juce_graphics/juce_graphics.h>

namespace tavrin::test
{

inline void writePaintedSheet(const juce::Image& image, const juce::String& fileName)
{
    const auto sheet = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(fileName);
    sheet.deleteFile();
    if (auto stream = sheet.createOutputStream())
        juce::PNGImageFormat().writeImageToStream(image, *stream);
}

} // namespace tavrin::test
