/*
 * Recolours the visible fills and strokes of a drawable's shapes with one plain colour, collecting
 * the root and the shapes found below it.
 */
#include "framework/layout/DrawableShapeColour.h"

#include "framework/layout/ComponentSelector.h"

namespace tavrin
{

void setDrawableShapeColour(juce::Drawable* root, const juce::Colour& colour)
{
    if (root == nullptr)
        return;

    juce::Array<juce::Component*> shapes;
    // findAll searches only below the root, so a root that is itself a shape is added by hand.
    if (dynamic_cast<juce::DrawableShape*>(root) != nullptr)
        shapes.add(root);
    shapes.addArray(ComponentSelector::findAll({"**", ComponentSelector::typeStep<juce::DrawableShape>()}, root));
    shapes.addArray(ComponentSelector::findAll({"**", ComponentSelector::typeStep<juce::DrawablePath>()}, root));

    for (auto* component : shapes)
    {
        // The cast skips any component that is not a shape before its fills are read.
        auto* shape = dynamic_cast<juce::DrawableShape*>(component);
        if (shape == nullptr)
            continue;
        if (!shape->getFill().isInvisible())
            shape->setFill(juce::FillType(colour));
        if (!shape->getStrokeFill().isInvisible())
            shape->setStrokeFill(juce::FillType(colour));
    }
}

} // namespace tavrin
