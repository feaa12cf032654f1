/*
 * Wraps the bytes in a non-copying memory stream and decodes them as PNG; null or empty data gives
 * a null image.
 */
#include "framework/ui/EmbeddedPng.h"

namespace tavrin
{

juce::Image loadEmbeddedPng(const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0)
        return {};

    juce::MemoryInputStream stream(data, sizeInBytes, false);
    return juce::PNGImageFormat().decodeImage(stream);
}

} // namespace tavrin
