#pragma once

// The pixels of a native X window as the server shows them, child windows included (a hosted
// plug-in's editor is such a child). JUCE 7.0.5's own snapshot of a native window frees its image
// through an uninitialised shared-memory flag, so the window is read here with Xlib directly, on a
// connection of its own. Any thread; the window must be mapped.

#include <juce_graphics/juce_graphics.h>

namespace melvora::render
{
// An RGB image of the window's size; invalid when there is no display or the window cannot be read.
juce::Image readWindowPixels(void* nativeWindow);
} // namespace melvora::render
