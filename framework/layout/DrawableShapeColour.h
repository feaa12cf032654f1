#pragma once

// Recolours a drawable: every visible fill and stroke fill of the shapes in it becomes a plain fill
// of one colour; invisible ones (fully transparent, or gradients of transparent colours only) stay.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

// The root itself when it is a shape, then the shapes below it whose type is exactly
// juce::DrawableShape, then the juce::DrawablePath objects below it.
void setDrawableShapeColour(juce::Drawable* root, const juce::Colour& colour);

} // namespace tavrin
