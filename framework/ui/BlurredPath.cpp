#include "framework/ui/BlurredPath.h"

#include "framework/layout/ComponentSelector.h"
#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"

#include <cmath>

namespace tavrin
{

namespace
{
juce::Path movedToOrigin(const juce::Path& path)
{
    const auto topLeft = path.getBounds().getTopLeft();
    auto moved = path;
    moved.applyTransform(juce::AffineTransform::translation(-std::round(topLeft.x), -std::round(topLeft.y)));
    return moved;
}
} // namespace

BlurredPath::BlurredPath(const juce::Path& sourcePath, const juce::DropShadow& shadowToDraw)
    : BlurredPath(sourcePath, movedToOrigin(sourcePath), shadowToDraw)
{
}

BlurredPath::BlurredPath(const juce::Path& sourcePath, const juce::Path& pathOfShadow, const juce::DropShadow& shadowToDraw)
    : path(sourcePath), shadowPath(pathOfShadow), shadow(shadowToDraw)
{
}

void BlurredPath::paint(juce::Graphics& g)
{
    shadow.drawForPath(g, shadowPath);
}

std::unique_ptr<juce::Drawable> BlurredPath::createCopy() const
{
    return std::make_unique<BlurredPath>(path, shadowPath, shadow);
}

void addBlurredPaths(juce::Component& drawable, const juce::DropShadow& shadow)
{
    if (shadow.colour.getAlpha() == 0)
        return;

    const auto paths =
        ComponentSelector::findAll({"**", ComponentSelector::typeStep<juce::DrawablePath>()}, &drawable);

    for (auto* found : paths)
    {
        auto* source = dynamic_cast<juce::DrawablePath*>(found);
        if (source == nullptr)
            continue;
        auto blurred = std::make_unique<BlurredPath>(source->getPath(), shadow);
        blurred->setVisible(true);
        drawable.addChildComponent(blurred.get(), 0);
        // The drawable it decorates owns it, and deletes it after itself.
        ComponentOwnedObjectDeleteHelper<juce::Component>::attach(drawable, std::move(blurred));
    }
}

} // namespace tavrin
