#pragma once

// Decodes PNG data embedded in the module, in place (the bytes are not copied). A null image when
// the data is not a readable PNG. Message thread or any thread that may create images.

#include <juce_graphics/juce_graphics.h>

namespace tavrin
{

juce::Image loadEmbeddedPng(const void* data, size_t sizeInBytes);

} // namespace tavrin
